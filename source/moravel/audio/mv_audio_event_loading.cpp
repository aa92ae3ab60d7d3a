// Loading, unloading and querying of event tables: the audio manager's side of the
// event table file. Loading releases the audio lock around each sound file it loads.

#include "moravel/audio/implementation/mvi_audio_event_table.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"

#include <limits>
#include <memory>
#include <mutex>

using Moravel::Core::DynamicStructure;
using Moravel::Core::LogInternal;
using Moravel::Core::uint32;
using Moravel::Core::Error::ReportError;
using mvImplementation::AudioEventSource;
using mvImplementation::AudioEventTable;
using mvImplementation::AudioMutex;
using mvImplementation::theAudioState;

namespace Moravel
{
namespace Audio
{
namespace
{

// A table with another version, or with none, causes a warning but is still loaded.
constexpr Core::int64 kEventTableVersion = 2;

// What the messages need to name the place of a problem. The three references point at
// LoadEventTable's parameters and its local rootPath, so a context must not outlive that call.
// eventName is its own copy, overwritten for each event, and is also the key under which sources
// are added to the table.
struct EventContext
{
    const std::string& tableName;
    const std::string& jsonFile;
    const std::string& rootPath;
    std::string eventName;
};

// Backslashes become '/', and a non-empty prefix ends with exactly one added '/'.
std::string NormalizeRootPath(const DynamicStructure& value)
{
    // Without a "root_path" string the prefix is empty, and file names are used as they are
    // written in the table.
    if (!value.IsString())
    {
        return std::string();
    }
    std::string path = value.GetString(true);
    for (char& c : path)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    // The prefix is put directly in front of file names: audio\sfx becomes audio/sfx/, and hit.wav
    // then gives audio/sfx/hit.wav. An empty prefix must stay empty, or a relative name would turn
    // into a path from the root.
    if (!path.empty() && path.back() != '/')
    {
        path += '/';
    }
    return path;
}

uint32 ReadLoopValue(const DynamicStructure& owner, const char* key, uint32 fallback,
                     const EventContext& context)
{
    // Names the key, table and event, so an out-of-range value can be found in the file. The
    // accepted range is the whole of uint32, 0 to 4294967295.
    const std::string message = "mvDataError: \"" + std::string(key) + "\" Out of Range on Table: \"" +
                                context.tableName + "\" for event: \"" + context.eventName + "\"";
    return owner.GetMember(key).GetIntegerInRangeWithDefault<uint32>(
        message, fallback, 0, std::numeric_limits<uint32>::max(), true);
}

void WarnAboutLoopPoints(const AudioEventSource& record, const EventContext& context)
{
    // Equal start and end mean that no loop range was set. A start of 0 and an end of 48000 on an
    // event that does not stream causes the warning, but the record keeps its values.
    if (record.mEndLoop != record.mStartLoop && !record.mStreaming)
    {
        LogInternal(2,
                    "mvDataWarning: Loop points are only available on streaming audio. Table: \"%s\" for "
                    "event: \"%s\"\n",
                    context.tableName.c_str(), context.eventName.c_str());
    }
}

// The event's own values; "defaults" carries the values a missing member keeps.
AudioEventSource ReadSourceValues(const DynamicStructure& owner, const AudioEventSource& defaults,
                                  const EventContext& context)
{
    // Starting from a copy carries over what is not read below, such as the looping, music and
    // streaming flags. With an event volume of 0.5, a source that sets only "pitch" keeps 0.5.
    AudioEventSource record = defaults;
    record.mVolume = owner.GetMember("volume").GetFloatWithDefault(defaults.mVolume, true);
    record.mMinimumVolume = owner.GetMember("min_volume").GetFloatWithDefault(defaults.mMinimumVolume, true);
    record.mMaximumVolume = owner.GetMember("max_volume").GetFloatWithDefault(defaults.mMaximumVolume, true);
    record.mPitch = owner.GetMember("pitch").GetFloatWithDefault(defaults.mPitch, true);
    record.mMinimumPitch = owner.GetMember("min_pitch").GetFloatWithDefault(defaults.mMinimumPitch, true);
    record.mMaximumPitch = owner.GetMember("max_pitch").GetFloatWithDefault(defaults.mMaximumPitch, true);
    record.mStartLoop = ReadLoopValue(owner, "start_loop", defaults.mStartLoop, context);
    record.mEndLoop = ReadLoopValue(owner, "end_loop", defaults.mEndLoop, context);
    return record;
}

AudioEventSource ReadEventRecord(const DynamicStructure& event, const EventContext& context)
{
    // The event is the first level of values: what it leaves out comes from AudioEventSource's own
    // initial values. The three flags are read only here, because they hold for the whole event,
    // and they must be set before ReadSourceValues copies the defaults.
    AudioEventSource defaults;
    defaults.mLooping = event.GetMember("looping").GetBooleanWithDefault(false, true);
    defaults.mMusic = event.GetMember("music").GetBooleanWithDefault(false, true);
    defaults.mStreaming = event.GetMember("streaming").GetBooleanWithDefault(false, true);
    AudioEventSource record = ReadSourceValues(event, defaults, context);
    WarnAboutLoopPoints(record, context);
    return record;
}

// A source structure: "file" and per-file overrides of the event's values.
AudioEventSource ReadSourceStructure(const DynamicStructure& source, const AudioEventSource& eventRecord,
                                     const EventContext& context, std::string& file)
{
    const char* tableName = context.tableName.c_str();
    const char* eventName = context.eventName.c_str();
    if (!source.GetMember("file").IsString())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvDataError: EventTable \"%s\" for Event \"%s\" expected source to contain a member \"file\"",
            tableName, eventName);
    }
    file = source.GetMember("file").GetString(true);
    // These keys have no effect inside a source. The warning is their only result, and the event's
    // own flags stay in the record.
    for (const char* flag : {"looping", "music", "streaming"})
    {
        if (!source.GetMember(flag).IsNil())
        {
            LogInternal(2,
                        "mvDataWarning: EventTable \"%s\" for Event \"%s\" has unsupported usage. \"%s\" is "
                        "not supported as a per file option.\n",
                        tableName, eventName, flag);
        }
    }
    AudioEventSource record = ReadSourceValues(source, eventRecord, context);
    // Warns only when the source names a loop point itself. Inherited points were already looked
    // at in ReadEventRecord, and would otherwise repeat the warning for each source structure.
    if (!source.GetMember("start_loop").IsNil() || !source.GetMember("end_loop").IsNil())
    {
        WarnAboutLoopPoints(record, context);
    }
    return record;
}

// Gives back the sound references a table holds, event by event in name order and
// each event's sources from last to first.
void ReleaseTableSources(AudioEventTable& table)
{
    // The caller must hold the audio lock. The first event is fetched anew each round, because
    // removing it ends the life of the iterator.
    while (!table.GetEvents().empty())
    {
        const auto event = table.GetEvents().begin();
        // A copy, since the key inside the map entry goes away with the entry that RemoveEvent
        // takes out.
        const std::string eventName = event->first;
        for (auto source = event->second.rbegin(); source != event->second.rend(); ++source)
        {
            // One release for each entry, so a handle that stands in the table twice is given back
            // twice.
            mvImplementation::ReleaseSoundReference(source->mHandle);
        }
        table.RemoveEvent(eventName);
    }
}

// Loads one source's file with the lock released (the sound cache takes it itself)
// and adds the source to the table.
void LoadEventSourceFile(AudioManager& manager, mvImplementation::AudioUniqueLock& lock,
                         const std::string& filePath, AudioEventSource record, AudioEventTable& table,
                         const EventContext& context)
{
    // Other threads can use the audio state from here until the lock is taken again. The table
    // being filled is not in theAudioState yet, so they cannot reach it. If loading throws, the
    // lock stays released, and LoadEventTable's catch block has to allow for that.
    lock.unlock();
    const AudioHandle handle = manager.CreateSoundFromFile(filePath, record.mStreaming);
    lock.lock();
    // A file that does not load costs only its own source: when the report returns, the remaining
    // sources and events are still read, and the table can still load successfully.
    if (handle == AudioHandle::InvalidHandle())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected to load audio file: \"%s\" on Table: \"%s\" for event: \"%s\"",
                    filePath.c_str(), context.tableName.c_str(), context.eventName.c_str());
        return;
    }
    record.mHandle = handle;
    table.AddSource(context.eventName, record);
}

// Reads every event into the table; false after a structural error in the file.
bool LoadEvents(AudioManager& manager, mvImplementation::AudioUniqueLock& lock, const DynamicStructure& events,
                AudioEventTable& table, EventContext& context)
{
    for (const DynamicStructure& event : events.GetArray())
    {
        if (event.GetMember("name").IsNil())
        {
            ReportError(__FILE__, __LINE__,
                        "mvDataError: Expected each audio_event object to have a \"name\". Table: \"%s\"",
                        context.jsonFile.c_str());
            // Sources of earlier events are already in the table at this point; LoadEventTable
            // gives them back when it sees false.
            return false;
        }
        context.eventName = event.GetMember("name").GetString(true);
        const AudioEventSource record = ReadEventRecord(event, context);

        // The JSON reader turns an empty list into Nil: "source": [] is an event without
        // sources, while a missing "source" is an error.
        const DynamicStructure& source = event.GetMember("source");
        if (source.IsNil() && event.HasMember("source"))
        {
            continue;
        }
        if (source.IsNil())
        {
            ReportError(__FILE__, __LINE__,
                        "mvDataError: Expected each audio_event object to have a \"source\". Table: \"%s\" "
                        "for event: \"%s\"",
                        context.jsonFile.c_str(), context.eventName.c_str());
            return false;
        }
        // A single source is written as a plain file name and takes the event's values unchanged.
        if (!source.IsArray())
        {
            LoadEventSourceFile(manager, lock, context.rootPath + source.GetString(true), record, table,
                                context);
            continue;
        }
        // Names and structures can be mixed in one list. Each element starts from the event's
        // record, so the overrides of one source do not reach the next.
        for (const DynamicStructure& element : source.GetArray())
        {
            if (element.IsStructure())
            {
                std::string file;
                const AudioEventSource override = ReadSourceStructure(element, record, context, file);
                LoadEventSourceFile(manager, lock, context.rootPath + file, override, table, context);
            }
            else
            {
                LoadEventSourceFile(manager, lock, context.rootPath + element.GetString(true), record, table,
                                    context);
            }
        }
    }
    return true;
}

} // namespace

bool AudioManager::LoadEventTable(const std::string& tableName, const std::string& jsonFile)
{
    // Held while the JSON file is read and checked; it is first released in LoadEventSourceFile,
    // around the loading of a sound.
    mvImplementation::AudioUniqueLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return false;
    }
    // Tests the name before any sound is loaded. It cannot rule out a table of the same name
    // appearing later, during the unlocked loads, which is why the slot is looked at again at the
    // end.
    if (theAudioState->mEventTables.count(tableName) != 0)
    {
        ReportError(__FILE__, __LINE__, "EventTable \"%s\" has already been loaded.", tableName.c_str());
        return false;
    }

    const DynamicStructure data = Core::LoadJsonFile(jsonFile);
    if (data.IsNil() || !data.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected event table data to be a structure of information. Table: \"%s\"",
                    jsonFile.c_str());
        return false;
    }
    const std::string rootPath = NormalizeRootPath(data.GetMember("root_path"));
    // This and events below are references, with data as the owner of the parsed file, so data has
    // to live until LoadEvents is done.
    const DynamicStructure& version = data.GetMember("version");
    if (version.IsNil() || version.GetIntegerWithDefault(0, true) != kEventTableVersion)
    {
        LogInternal(2, "mvDataWarning: EventTable file: \"%s\" is older or newer than version: %d\n",
                    jsonFile.c_str(), static_cast<int>(kEventTableVersion));
    }
    const DynamicStructure& events = data.GetMember("audio_events");
    if (events.IsNil() || !events.IsArray())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected event table to have an array named: audio_events. Table: \"%s\"",
                    jsonFile.c_str());
        return false;
    }

    // Filled apart from theAudioState and moved in only when complete, so HasEvent on another
    // thread does not see a half-loaded table.
    auto table = std::make_unique<AudioEventTable>();
    EventContext context{tableName, jsonFile, rootPath, std::string()};
    bool loaded = false;
    // Reports can throw, and the table's sound references have to be given back on that way out
    // too.
    try
    {
        loaded = LoadEvents(*this, lock, events, *table, context);
    }
    catch (...)
    {
        // Throw-on-error mode: give back what the table holds before the report leaves.
        if (!lock.owns_lock())
        {
            // A throw from loading a sound arrives with the lock released, one from a report in
            // LoadEvents with it held. Only the first case may lock here, as the lock must not be
            // taken twice.
            lock.lock();
        }
        ReleaseTableSources(*table);
        throw;
    }
    if (!loaded)
    {
        // A false result arrives with the lock held, because LoadEventSourceFile takes it back
        // before it returns.
        ReleaseTableSources(*table);
        return false;
    }

    // Another thread may have stored a table of this name while the lock was released.
    std::unique_ptr<AudioEventTable>& slot = theAudioState->mEventTables[tableName];
    // Usually the slot was just created and this is null. If two threads load the same name at
    // once, both can pass the first test; the one that finishes last keeps its table, and the
    // other's is released here.
    std::unique_ptr<AudioEventTable> replaced = std::move(slot);
    slot = std::move(table);
    if (replaced)
    {
        // The new table already holds its own references, so a sound used by both tables is not
        // given up in between.
        ReleaseTableSources(*replaced);
    }
    return true;
}

void AudioManager::UnloadEventTable(const std::string& tableName)
{
    mvImplementation::AudioLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return;
    }
    auto found = theAudioState->mEventTables.find(tableName);
    if (found == theAudioState->mEventTables.end())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: EventTable \"%s\" is not loaded.",
                    tableName.c_str());
        return;
    }
    // The handles are read from the table itself, so they must be given back before the entry is
    // erased.
    ReleaseTableSources(*found->second);
    theAudioState->mEventTables.erase(found);
}

bool AudioManager::HasEvent(const std::string& tableName, const std::string& eventName)
{
    mvImplementation::AudioLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return false;
    }
    auto found = theAudioState->mEventTables.find(tableName);
    // An unknown table and an unknown event both give false without a report, unlike
    // UnloadEventTable, which reports a table that is not loaded.
    return found != theAudioState->mEventTables.end() && found->second->HasEvent(eventName);
}

} // namespace Audio
} // namespace Moravel
