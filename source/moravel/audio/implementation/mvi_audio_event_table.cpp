/*
 * Keeps, for each event name, the list of sources it may play, and hands out one of them on
 * request. Filling it depends on order: AddEvent or AddSource appends a source, and the setters
 * then change the last one appended, so they must run before the next source is added under that
 * name. GetEvent reads the result. RemoveEvent or ForgetEvents has to empty the table before it is
 * destroyed, or the destructor reports an error.
 */
#include "moravel/audio/implementation/mvi_audio_event_table.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_random_numbers.h"

using Moravel::Core::Error::ReportError;

namespace mvImplementation
{
namespace
{

// GetEvent returns a reference, so its failure result must outlive the call; one shared constant
// with default fields serves every failure.
const AudioEventSource& NoSource()
{
    static const AudioEventSource none;
    return none;
}

void ReportUnknownEvent(const std::string& eventName)
{
    ReportError(__FILE__, __LINE__, "mvExternalError: AudioEvent with name \"%s\" does not exist in table.",
                eventName.c_str());
}

} // namespace

AudioEventTable::AudioEventTable() = default;

AudioEventTable::~AudioEventTable()
{
    if (!mEvents.empty())
    {
        try
        {
            ReportError(__FILE__, __LINE__,
                        "mvInternalError: This should have already been cleaned up by AudioManager.");
        }
        catch (const std::exception&)
        {
            // Throw-on-error mode: a destructor must not let the report escape.
        }
    }
}

void AudioEventTable::AddEvent(const std::string& eventName, const Moravel::Audio::AudioHandle& handle)
{
    // Fields other than the handle keep their defaults until a setter changes them. Adding under a
    // name already in the table gives that event one more source to choose from.
    AudioEventSource source;
    source.mHandle = handle;
    mEvents[eventName].push_back(source);
}

void AudioEventTable::AddSource(const std::string& eventName, const AudioEventSource& source)
{
    mEvents[eventName].push_back(source);
}

// The pointer holds only until the event gains a source or is removed, because push_back may move
// the vector's elements.
AudioEventSource* AudioEventTable::FindLastSource(const std::string& eventName)
{
    auto found = mEvents.find(eventName);
    if (found == mEvents.end() || found->second.empty())
    {
        ReportUnknownEvent(eventName);
        return nullptr;
    }
    return &found->second.back();
}

void AudioEventTable::SetLooping(const std::string& eventName, bool looping)
{
    if (AudioEventSource* source = FindLastSource(eventName))
    {
        source->mLooping = looping;
    }
}

void AudioEventTable::SetMusic(const std::string& eventName, bool music)
{
    if (AudioEventSource* source = FindLastSource(eventName))
    {
        source->mMusic = music;
    }
}

void AudioEventTable::SetStreaming(const std::string& eventName, bool streaming)
{
    if (AudioEventSource* source = FindLastSource(eventName))
    {
        source->mStreaming = streaming;
    }
}

void AudioEventTable::SetVolume(const std::string& eventName, float volume, float minimumVolume,
                                float maximumVolume)
{
    AudioEventSource* source = FindLastSource(eventName);
    if (source == nullptr)
    {
        return;
    }
    // The range is settled first because the volume is then held to it. Volume 0.5 with minimum -1
    // and maximum 0.8 gives the range 0.5 to 0.8 and stays 0.5; volume 0.9 with the range 0.2 to
    // 0.6 becomes 0.6.
    source->mMinimumVolume = minimumVolume < 0.0f ? volume : minimumVolume;
    source->mMaximumVolume = maximumVolume < 0.0f ? volume : maximumVolume;
    if (volume < source->mMinimumVolume)
    {
        source->mVolume = source->mMinimumVolume;
    }
    else if (volume > source->mMaximumVolume)
    {
        source->mVolume = source->mMaximumVolume;
    }
    else
    {
        source->mVolume = volume;
    }
}

void AudioEventTable::SetPitch(const std::string& eventName, float pitch, float minimumPitch,
                               float maximumPitch)
{
    AudioEventSource* source = FindLastSource(eventName);
    if (source == nullptr)
    {
        return;
    }
    source->mPitch = pitch;
    source->mMinimumPitch = minimumPitch < 0.0f ? pitch : minimumPitch;
    source->mMaximumPitch = maximumPitch < 0.0f ? pitch : maximumPitch;
}

bool AudioEventTable::HasEvent(const std::string& eventName) const
{
    auto found = mEvents.find(eventName);
    return found != mEvents.end() && !found->second.empty();
}

const AudioEventSource& AudioEventTable::GetEvent(const std::string& eventName) const
{
    auto found = mEvents.find(eventName);
    if (found == mEvents.end())
    {
        ReportUnknownEvent(eventName);
        return NoSource();
    }
    const std::vector<AudioEventSource>& sources = found->second;
    if (sources.empty())
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: AudioEvent with name \"%s\" does not contain any audio handles.",
                    eventName.c_str());
        return NoSource();
    }
    if (sources.size() == 1)
    {
        return sources.front();
    }
    // The remainder is always a valid index, as the list is not empty here: a random 7 with three
    // sources gives 7 % 3 = 1, the second source.
    const std::size_t pick = static_cast<std::size_t>(Moravel::Math::RandomNumber()) % sources.size();
    return sources[pick];
}

void AudioEventTable::RemoveEvent(const std::string& eventName)
{
    // An unknown name changes nothing. No sound reference is released here, only the entries go.
    mEvents.erase(eventName);
}

} // namespace mvImplementation
