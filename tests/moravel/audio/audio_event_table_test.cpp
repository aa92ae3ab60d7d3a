/*
 * Checks audio event tables all the way from JSON text to mixed sound. The fixture writes short
 * tones and a table file into a scratch folder, and the tests load the table through the global
 * manager. They then look at the reports, the warnings printed to standard output, the sound
 * cache, the shared audio state or the mixed output. Playing an event may draw from std::rand, so
 * tests that depend on a pick or a range seed it first. The manager outlives each test, so what a
 * test changes in it has to be undone. The two tests at the end build a table directly, without
 * the manager.
 */
#include "moravel/audio/implementation/mvi_audio_event_table.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_error_report.h"
#include "support/audio_files.h"
#include "support/audio_loopback.h"
#include "support/audio_reports.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

using Moravel::Audio::AudioController;
using Moravel::Audio::AudioHandle;
using Moravel::Audio::theAudioManager;
using mvImplementation::AudioEventSource;
using mvImplementation::AudioEventTable;
using VantorraTest::Append;
using VantorraTest::AudioReportRecorder;
using VantorraTest::CountOccurrences;
using VantorraTest::kFramesPerStep;
using VantorraTest::kLoopbackRate;
using VantorraTest::LoopbackAudio;
using VantorraTest::MakeOgg;
using VantorraTest::PcmWav;
using VantorraTest::ReportFrom;
using VantorraTest::Rms;
using VantorraTest::ScratchFolder;
using VantorraTest::SineWave;
using VantorraTest::StandardOutputCapture;
using VantorraTest::ToneLevel;
using VantorraTest::WriteFile;

namespace
{

// The sources of one event of a loaded table, copied under the audio lock.
std::vector<AudioEventSource> SourcesOf(const std::string& table, const std::string& event)
{
    // Held until the return value has been built, so the table can't change during the copy. The
    // caller gets its own vector and needs no lock to read it.
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    const auto& tables = mvImplementation::theAudioState->mEventTables;
    auto found = tables.find(table);
    // An unknown table or event gives an empty vector, since at() below would throw for a missing
    // key. Callers that index the result must have loaded the event first.
    if (found == tables.end() || found->second->GetEvents().count(event) == 0)
    {
        return {};
    }
    return found->second->GetEvents().at(event);
}

// Tells whether the sound cache holds a file. The path must be spelled exactly as the loader
// joined it, root path included, because that text is the cache key.
bool IsCached(const std::string& path)
{
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    return mvImplementation::theAudioState->mSoundCache.GetResourceHandle(path) !=
           AudioHandle::InvalidHandle();
}

// Gives each test a loopback output to listen to and a scratch folder with three sound files,
// which tables name relative to that folder.
class AudioEventTableTest : public ::testing::Test
{
protected:
    // Each file has its own frequency, so a test can tell from the mix which one is sounding: 500
    // Hz for a.wav, 900 Hz for b.wav and 1300 Hz for c.wav.
    void SetUp() override
    {
        WriteTone("a.wav", 500.0);
        WriteTone("b.wav", 900.0);
        WriteTone("c.wav", 1300.0);
    }

    // The music volume belongs to the global manager, so a test that mutes it would otherwise
    // silence music events in the tests that follow.
    void TearDown() override { theAudioManager.SetMusicVolume(1.0f); }

    void WriteTone(const std::string& name, double frequency)
    {
        WriteFile(mFolder.File(name),
                  PcmWav(SineWave(frequency, 0.5, kLoopbackRate, 1, 0.5), kLoopbackRate, 1));
    }

    // Writes a table whose "root_path" is the scratch folder unless the text sets its own.
    std::string WriteTable(const std::string& name, const std::string& events, const std::string& head = "")
    {
        const std::string path = mFolder.File(name);
        std::ofstream out(path);
        // A head given by the caller replaces both the version and the root path, so it must bring
        // its own version, root path and trailing comma where the test wants them.
        out << "{ " << (head.empty() ? "\"version\": 2, \"root_path\": \"" + mFolder.Path() + "\"," : head)
            << " \"audio_events\": [" << events << "] }";
        // The stream is closed as the function returns, so the text is on disk before the caller
        // loads the path.
        return path;
    }

    LoopbackAudio mAudio;
    ScratchFolder mFolder;
};

// Plays one event many times and checks that each volume and pitch falls inside the range in the
// table, and that the volumes really spread out.
TEST_F(AudioEventTableTest, EventsPlayWithVolumeAndPitchInsideTheirRanges)
{
    const std::string table = WriteTable("table.json", R"({ "name": "hit", "source": "a.wav",
        "volume": 0.5, "min_volume": 0.2, "max_volume": 0.8, "min_pitch": 0.5, "max_pitch": 1.5 })");
    StandardOutputCapture capture;
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", table));
    EXPECT_EQ(CountOccurrences(capture.Finish(), "mvDataWarning"), 0);
    EXPECT_TRUE(theAudioManager.HasEvent("game", "hit"));
    EXPECT_FALSE(theAudioManager.HasEvent("game", "miss"));
    EXPECT_FALSE(theAudioManager.HasEvent("other", "hit"));

    // A fixed seed makes the twenty draws the same on each run with the same C library, so the
    // spread check below doesn't fail by chance.
    std::srand(11);
    // The start values lie outside the range of 0.2 to 0.8 on the far sides, so the first play
    // replaces both of them.
    float lowestVolume = 1.0f;
    float highestVolume = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        const AudioController hit = theAudioManager.PlayEvent("game", "hit");
        // Channel 0 means that nothing was started, as the test for unknown events shows.
        ASSERT_NE(hit.GetChannel(), 0u);
        EXPECT_GE(hit.GetVolume(), 0.2f);
        EXPECT_LE(hit.GetVolume(), 0.8f);
        EXPECT_GE(hit.GetPitch(), 0.5f);
        EXPECT_LE(hit.GetPitch(), 1.5f);
        lowestVolume = std::min(lowestVolume, hit.GetVolume());
        highestVolume = std::max(highestVolume, hit.GetVolume());
    }
    EXPECT_GT(highestVolume - lowestVolume, 0.1f); // really drawn, not fixed
    EXPECT_GT(Rms(mAudio.Step()), 0.05);
    theAudioManager.UnloadEventTable("game");
}

// Covers an event with no range and one whose volume range is only 0.01 wide. Both have a single
// source, so neither the pick nor the range should use up a random number.
TEST_F(AudioEventTableTest, NarrowRangesUseThePlainValuesWithoutARandomDraw)
{
    const std::string table =
        WriteTable("table.json", R"({ "name": "plain", "source": "a.wav", "volume": 0.4, "pitch": 1.2 },
        { "name": "narrow", "source": "a.wav", "volume": 0.6, "min_volume": 0.5, "max_volume": 0.51 })");
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", table));
    std::srand(3);
    // Remembers the first number after seeding. With the same seed set again, the next std::rand
    // after the two plays gives this number only if the plays drew nothing.
    const int firstDraw = std::rand();
    std::srand(3);
    const AudioController plain = theAudioManager.PlayEvent("game", "plain");
    const AudioController narrow = theAudioManager.PlayEvent("game", "narrow");
    EXPECT_EQ(std::rand(), firstDraw);
    EXPECT_FLOAT_EQ(plain.GetVolume(), 0.4f);
    EXPECT_FLOAT_EQ(plain.GetPitch(), 1.2f);
    // The plain volume of 0.6 is expected as written, even though the range in the table ends at
    // 0.51.
    EXPECT_FLOAT_EQ(narrow.GetVolume(), 0.6f);
    theAudioManager.UnloadEventTable("game");
}

// Fixes the way a source is picked: the same seed must give the same sequence of sources, one draw
// for each play.
TEST_F(AudioEventTableTest, AnEventWithSeveralSourcesPicksRandNumberModuloTheirCount)
{
    const std::string table =
        WriteTable("table.json", R"({ "name": "step", "source": ["a.wav", "b.wav", "c.wav"] })");
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", table));
    const std::vector<AudioEventSource> sources = SourcesOf("game", "step");
    ASSERT_EQ(sources.size(), 3u);
    std::srand(7);
    // The picks are worked out beforehand from the same seed. The sequences stay in step only
    // because this event has no volume or pitch range, which would take further draws between the
    // picks.
    std::vector<int> expected;
    for (int i = 0; i < 9; ++i)
    {
        expected.push_back(std::rand() % 3);
    }
    std::srand(7);
    for (int pick : expected)
    {
        EXPECT_EQ(theAudioManager.PlayEvent("game", "step").GetHandle(), sources[pick].mHandle);
    }
    theAudioManager.UnloadEventTable("game");
}

// Covers versions below and above 2 as well as a table without one. Each gives exactly one warning
// and still loads.
TEST_F(AudioEventTableTest, AnOlderOrMissingVersionIsAWarningAndTheTableLoads)
{
    for (const std::string& head :
         {std::string("\"version\": 1,"), std::string("\"version\": 3,"), std::string()})
    {
        SCOPED_TRACE(head);
        // The source is a full path because none of these heads names the scratch folder as root.
        // For the missing version an empty root path is passed instead of an empty head, since
        // WriteTable would answer an empty head by writing version 2.
        const std::string table =
            WriteTable("old.json", R"({ "name": "hit", "source": ")" + mFolder.File("a.wav") + "\" }",
                       head.empty() ? "\"root_path\": \"\"," : head);
        StandardOutputCapture capture;
        EXPECT_TRUE(theAudioManager.LoadEventTable("old", table));
        EXPECT_EQ(CountOccurrences(capture.Finish(), "mvDataWarning: EventTable file: \"" + table +
                                                         "\" is older or newer than version: 2"),
                  1);
        EXPECT_TRUE(theAudioManager.HasEvent("old", "hit"));
        theAudioManager.UnloadEventTable("old");
    }
}

// The cached path shows what the loader made of the root: backslashes become '/', and one '/'
// stands between folder and file whether or not the root ended in one. An empty root adds nothing,
// not even a '/'.
TEST_F(AudioEventTableTest, TheRootPathIsNormalisedBeforeItPrefixesEveryFile)
{
    std::string backslashed = mFolder.Path();
    for (char& c : backslashed)
    {
        c = c == '/' ? '\\' : c;
    }
    struct Case
    {
        std::string rootPath;
        std::string file;
    };
    const Case cases[] = {
        {backslashed + "\\", "a.wav"},   // folders separated by backslashes
        {mFolder.Path(), "b.wav"},       // a '/' is added
        {mFolder.Path() + "/", "c.wav"}, // already ends in '/'
        {"", mFolder.File("a.wav")},     // no prefix
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rootPath);
        // A backslash starts an escape in JSON, so each one is doubled here for the parser to read
        // back a single one.
        std::string jsonRoot;
        for (char ch : c.rootPath)
        {
            jsonRoot += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        }
        const std::string table =
            WriteTable("rooted.json", "{ \"name\": \"hit\", \"source\": \"" + c.file + "\" }",
                       "\"version\": 2, \"root_path\": \"" + jsonRoot + "\",");
        ASSERT_TRUE(theAudioManager.LoadEventTable("rooted", table));
        const std::string expected = c.rootPath.empty() ? c.file : mFolder.Path() + "/" + c.file;
        EXPECT_TRUE(IsCached(expected)) << expected;
        theAudioManager.UnloadEventTable("rooted");
    }
}

// Sources of events that share a name are gathered in the order of the file, here a.wav, then
// b.wav and c.wav, even with another event between them.
TEST_F(AudioEventTableTest, EventsWithTheSameNameJoinAndAnEmptySourceListMakesNoEvent)
{
    const std::string table = WriteTable("table.json", R"({ "name": "step", "source": "a.wav" },
        { "name": "silent", "source": [] },
        { "name": "step", "source": ["b.wav", { "file": "c.wav", "volume": 0.25 }] })");
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", table));
    const std::vector<AudioEventSource> sources = SourcesOf("game", "step");
    ASSERT_EQ(sources.size(), 3u);
    // Taken only after SourcesOf has returned and released the same mutex. It guards the direct
    // reads of the cache and the tables until the test ends.
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    auto& cache = mvImplementation::theAudioState->mSoundCache;
    EXPECT_EQ(sources[0].mHandle, cache.GetResourceHandle(mFolder.File("a.wav")));
    EXPECT_EQ(sources[1].mHandle, cache.GetResourceHandle(mFolder.File("b.wav")));
    EXPECT_EQ(sources[2].mHandle, cache.GetResourceHandle(mFolder.File("c.wav")));
    EXPECT_FLOAT_EQ(sources[2].mVolume, 0.25f);
    EXPECT_FALSE(mvImplementation::theAudioState->mEventTables.at("game")->HasEvent("silent"));
}

// A known table without the event and an unknown table give different reports, so a misspelled
// table name can be told from a missing event.
TEST_F(AudioEventTableTest, PlayingAnUnknownEventOrTableIsReported)
{
    ASSERT_TRUE(theAudioManager.LoadEventTable(
        "game", WriteTable("table.json", R"({ "name": "silent", "source": [] })")));
    EXPECT_EQ(ReportFrom([] { theAudioManager.PlayEvent("game", "silent"); }),
              "mvExternalError: AudioEvent with name \"silent\" does not exist in table.");
    EXPECT_EQ(ReportFrom([] { theAudioManager.PlayEvent("gmae", "silent"); }),
              "mvExternalError: No audio table with name \"gmae\" exists, was it loaded or misspelled?");
    // With the recorder in place the call runs on after its report, so the result can be checked
    // too: the missing event ends as an invalid handle, which is reported in turn, and the
    // controller has channel 0.
    AudioReportRecorder reports;
    EXPECT_EQ(theAudioManager.PlayEvent("game", "silent").GetChannel(), 0u);
    EXPECT_EQ(reports.Count("Attempting to play an invalid audio handle."), 1);
    theAudioManager.UnloadEventTable("game");
}

// Both tables must share one cached sound for a.wav, and it may only go when the last table that
// names it is unloaded.
TEST_F(AudioEventTableTest, OneFileNamedByTwoTablesIsLoadedOnceAndOutlivesOneOfThem)
{
    const std::string first = WriteTable("first.json", R"({ "name": "hit", "source": "a.wav" })");
    const std::string second =
        WriteTable("second.json", R"({ "name": "bump", "source": ["a.wav", "b.wav"] })");
    ASSERT_TRUE(theAudioManager.LoadEventTable("first", first));
    ASSERT_TRUE(theAudioManager.LoadEventTable("second", second));
    EXPECT_EQ(SourcesOf("first", "hit")[0].mHandle, SourcesOf("second", "bump")[0].mHandle);

    theAudioManager.UnloadEventTable("first");
    EXPECT_TRUE(IsCached(mFolder.File("a.wav")));
    std::srand(1);
    // Either source may be picked here. Both are audible, so the level check holds for a.wav and
    // b.wav alike.
    theAudioManager.PlayEvent("second", "bump");
    EXPECT_GT(Rms(mAudio.Step()), 0.05);

    // The last table's unloading stops the sounds and empties the cache.
    theAudioManager.UnloadEventTable("second");
    EXPECT_FALSE(IsCached(mFolder.File("a.wav")));
    EXPECT_FALSE(IsCached(mFolder.File("b.wav")));
    EXPECT_LT(Rms(mAudio.Step()), 1e-3);
}

// Settings that can't apply are warned about once each, but the table still loads. The event's own
// looping wins over the file's, and the file's music flag is dropped, while its pitch is accepted.
TEST_F(AudioEventTableTest, UnsupportedSettingsAreWarnedAboutAndTheEventsValuesApply)
{
    const std::string table = WriteTable("table.json", R"({ "name": "engine", "looping": true, "volume": 0.5,
        "start_loop": 1000, "end_loop": 2000,
        "source": [{ "file": "a.wav", "looping": false, "music": true, "pitch": "1.25" }] })");
    StandardOutputCapture capture;
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", table));
    const std::string output = capture.Finish();
    EXPECT_EQ(CountOccurrences(
                  output, "mvDataWarning: Loop points are only available on streaming audio. Table: \"game\" "
                          "for event: \"engine\""),
              1);
    for (const char* flag : {"looping", "music"})
    {
        EXPECT_EQ(CountOccurrences(output,
                                   std::string("mvDataWarning: EventTable \"game\" for Event \"engine\" has "
                                               "unsupported usage. \"") +
                                       flag + "\" is not supported as a per file option."),
                  1)
            << flag;
    }
    const std::vector<AudioEventSource> sources = SourcesOf("game", "engine");
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_TRUE(sources[0].mLooping);
    EXPECT_FALSE(sources[0].mMusic);
    EXPECT_FLOAT_EQ(sources[0].mVolume, 0.5f);
    EXPECT_FLOAT_EQ(sources[0].mPitch, 1.25f); // a number written as text is converted
    // The loop points are kept as written although the event doesn't stream, which is what the
    // warning is about.
    EXPECT_EQ(sources[0].mStartLoop, 1000u);
    EXPECT_EQ(sources[0].mEndLoop, 2000u);
    theAudioManager.UnloadEventTable("game");
}

// Loop points are stored unsigned, so -5 has no valid value and must be reported rather than
// wrapped round to a huge position.
TEST_F(AudioEventTableTest, LoopValuesOutsideTheUnsignedRangeAreReported)
{
    const std::string table =
        WriteTable("table.json", R"({ "name": "engine", "streaming": true, "start_loop": -5,
        "source": "a.wav" })");
    AudioReportRecorder reports;
    theAudioManager.LoadEventTable("game", table);
    EXPECT_GE(
        reports.Count("mvDataError: \"start_loop\" Out of Range on Table: \"game\" for event: \"engine\""),
        1);
    theAudioManager.UnloadEventTable("game");
}

// Plays a music event at 500 Hz and an ordinary one at 900 Hz together, then mutes the music. Only
// the 500 Hz tone may vanish from the mix.
TEST_F(AudioEventTableTest, MusicEventsFollowTheMusicVolume)
{
    const std::string table =
        WriteTable("table.json", R"({ "name": "theme", "music": true, "looping": true, "source": "a.wav" },
        { "name": "click", "looping": true, "source": "b.wav" })");
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", table));
    theAudioManager.PlayEvent("game", "theme");
    theAudioManager.PlayEvent("game", "click");
    theAudioManager.SetMusicVolume(0.0f);
    // This block is thrown away, and the levels are measured in the next one, well after the
    // volume change.
    mAudio.Step();
    const std::vector<float> mix = mAudio.Step();
    EXPECT_LT(ToneLevel(mix, 500.0, 0, kFramesPerStep), 0.01);
    EXPECT_GT(ToneLevel(mix, 900.0, 0, kFramesPerStep), 0.2);
    theAudioManager.UnloadEventTable("game");
}

// The sound is a 600 Hz lead-in, then 1500 Hz, then silence, and the loop points enclose the 1500
// Hz part. A missed end point would let the silence through, and a missed start point would bring
// back the 600 Hz tone.
TEST_F(AudioEventTableTest, AStreamingEventLoopsBetweenItsLoopPoints)
{
    std::vector<std::int16_t> sound = SineWave(600.0, 0.5, kLoopbackRate, 1, 0.5);
    Append(sound, SineWave(1500.0, 0.5, kLoopbackRate, 1, 0.5));
    Append(sound, std::vector<std::int16_t>(kLoopbackRate, 0));
    MakeOgg(mFolder, "music", sound, kLoopbackRate, 1);
    const std::string table =
        WriteTable("table.json", R"({ "name": "music", "streaming": true, "looping": true,
        "music": true, "start_loop": 22050, "end_loop": 44100, "source": "music.ogg" })");
    StandardOutputCapture capture;
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", table));
    EXPECT_EQ(CountOccurrences(capture.Finish(), "mvDataWarning"), 0);
    const AudioController music = theAudioManager.PlayEvent("game", "music");
    const std::vector<float> mix = mAudio.Run(3.0);
    // The first six blocks are left out because they hold the lead-in, which plays once before the
    // loop is reached.
    for (int block = 6; block < 30; ++block)
    {
        EXPECT_GT(ToneLevel(mix, 1500.0, static_cast<std::size_t>(block) * kFramesPerStep, kFramesPerStep),
                  0.2)
            << block;
    }
    EXPECT_FALSE(music.IsComplete());
    theAudioManager.UnloadEventTable("game");
}

// A name in use is refused whatever the file holds. The first table keeps its events, and the
// second leaves no sound in the cache.
TEST_F(AudioEventTableTest, LoadingATableNameTwiceIsReportedAndKeepsTheFirst)
{
    const std::string first = WriteTable("first.json", R"({ "name": "hit", "source": "a.wav" })");
    const std::string second = WriteTable("second.json", R"({ "name": "bump", "source": "b.wav" })");
    ASSERT_TRUE(theAudioManager.LoadEventTable("game", first));
    EXPECT_EQ(ReportFrom([&] { theAudioManager.LoadEventTable("game", second); }),
              "EventTable \"game\" has already been loaded.");
    AudioReportRecorder reports;
    EXPECT_FALSE(theAudioManager.LoadEventTable("game", second));
    EXPECT_TRUE(theAudioManager.HasEvent("game", "hit"));
    EXPECT_FALSE(theAudioManager.HasEvent("game", "bump"));
    EXPECT_FALSE(IsCached(mFolder.File("b.wav")));
    theAudioManager.UnloadEventTable("game");
}

// In the first two cases a valid event precedes the faulty one, so a.wav may already be loaded
// when the fault is found. It must be out of the cache again afterwards.
TEST_F(AudioEventTableTest, StructuralErrorsLeaveNoTableAndReleaseItsSounds)
{
    struct Case
    {
        std::string name;
        std::string text; // whole file
        std::string report;
    };
    const std::string root = "\"version\": 2, \"root_path\": \"" + mFolder.Path() + "\"";
    const Case cases[] = {
        {"no name",
         "{" + root + R"(, "audio_events": [{ "name": "hit", "source": "a.wav" }, { "source": "b.wav" }] })",
         "mvDataError: Expected each audio_event object to have a \"name\". Table: \""},
        {"no source",
         "{" + root + R"(, "audio_events": [{ "name": "hit", "source": "a.wav" }, { "name": "bump" }] })",
         "mvDataError: Expected each audio_event object to have a \"source\". Table: \""},
        {"no events", "{" + root + R"(, "events": [] })",
         "mvDataError: Expected event table to have an array named: audio_events."},
        {"events not an array", "{" + root + R"(, "audio_events": "a.wav" })",
         "mvDataError: Expected event table to have an array named: audio_events."},
        {"not a structure", R"([1, 2, 3])",
         "mvDataError: Expected event table data to be a structure of information."},
        {"not JSON", R"({ "audio_events": [ )",
         "mvDataError: Expected event table data to be a structure of information."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = mFolder.File("broken.json");
        // The temporary stream is closed at the end of this statement, so the whole text is
        // written before the load. Each case overwrites the file of the one before.
        std::ofstream(path) << c.text;
        // rfind with position 0 finds the text only at the very start, so this tests for a prefix.
        // The table's name and the rest of the message may follow.
        EXPECT_EQ(ReportFrom([&] { theAudioManager.LoadEventTable("broken", path); }).rfind(c.report, 0), 0u);
        EXPECT_FALSE(IsCached(mFolder.File("a.wav")));
        AudioReportRecorder reports;
        // The second load under the same name must fail with the same report. Had the first
        // attempt left a table behind, the name would be refused as already loaded instead.
        EXPECT_FALSE(theAudioManager.LoadEventTable("broken", path));
        EXPECT_EQ(reports.Count(c.report), 1);
        EXPECT_FALSE(theAudioManager.HasEvent("broken", "hit"));
        EXPECT_FALSE(IsCached(mFolder.File("a.wav")));
    }
}

// One load gives two reports: the file can't be read, and the data that results from it is no
// structure.
TEST_F(AudioEventTableTest, AMissingTableFileIsReported)
{
    AudioReportRecorder reports;
    EXPECT_FALSE(theAudioManager.LoadEventTable("game", mFolder.File("none.json")));
    EXPECT_EQ(reports.Count("Was unable to load json file"), 1);
    EXPECT_EQ(reports.Count("mvDataError: Expected event table data to be a structure of information."), 1);
}

// A missing sound is milder than a structural error: the table loads, and the event keeps the
// sources that did load, here one out of two.
TEST_F(AudioEventTableTest, ASourceFileThatFailsToLoadIsReportedAndSkipped)
{
    const std::string table =
        WriteTable("table.json", R"({ "name": "hit", "source": ["missing.wav", "a.wav"] })");
    AudioReportRecorder reports;
    EXPECT_TRUE(theAudioManager.LoadEventTable("game", table));
    EXPECT_EQ(reports.Count("mvDataError: Expected to load audio file: \"" + mFolder.File("missing.wav") +
                            "\" on Table: \"game\" for event: \"hit\""),
              1);
    EXPECT_EQ(SourcesOf("game", "hit").size(), 1u);
    EXPECT_FALSE(IsCached(mFolder.File("missing.wav")));
    theAudioManager.UnloadEventTable("game");
}

// The manager is destroyed as the process ends, after main, when the error report and the log may be gone
// already (they were first used after the manager was made). A table still loaded then (the audio thread
// never closed it: the process ended some other way) is let go without a report, and the process ends with
// its own status.
TEST_F(AudioEventTableTest, ATableStillLoadedWhenTheProcessEndsIsLetGoWithoutAReport)
{
    const std::string table = WriteTable("table.json", R"({ "name": "hit", "source": "a.wav" })");
    // The block runs in a child process, so the table it loads never reaches the manager of the
    // test process.
    EXPECT_EXIT(
        {
            if (!theAudioManager.LoadEventTable("game", table))
            {
                // Ends the child at once without running static destructors, so a failed load
                // shows up as status 8 and can't be taken for the expected 5.
                std::_Exit(8);
            }
            Moravel::Core::Error::ReportError(__FILE__, __LINE__, "a report before the end");
            std::exit(5);
        },
        ::testing::ExitedWithCode(5), "");
}

TEST_F(AudioEventTableTest, UnloadingAnUnknownTableIsReported)
{
    EXPECT_EQ(ReportFrom([] { theAudioManager.UnloadEventTable("nothing"); }),
              "mvExternalError: EventTable \"nothing\" is not loaded.");
}

// Works on a bare table with made-up handles, as the setters don't need a loaded sound. Two
// sources under one name show that each setter changes the last one added and leaves the first at
// its defaults.
TEST(AudioEventTableSetters, ActOnTheLastSourceOfAnEvent)
{
    AudioEventTable table;
    const AudioHandle first(1);
    const AudioHandle second(2);
    table.AddEvent("hit", first);
    table.AddEvent("hit", second);
    table.SetLooping("hit", true);
    table.SetMusic("hit", true);
    table.SetStreaming("hit", true);
    table.SetVolume("hit", 0.9f, 0.2f, 0.6f); // kept inside the range
    table.SetPitch("hit", 3.0f, -1.0f, 4.0f); // a negative bound stands for the pitch
    const std::vector<AudioEventSource>& sources = table.GetEvents().at("hit");
    EXPECT_FALSE(sources[0].mLooping);
    EXPECT_FLOAT_EQ(sources[0].mVolume, 1.0f);
    EXPECT_EQ(sources[1].mHandle, second);
    EXPECT_TRUE(sources[1].mLooping && sources[1].mMusic && sources[1].mStreaming);
    EXPECT_FLOAT_EQ(sources[1].mVolume, 0.6f);
    EXPECT_FLOAT_EQ(sources[1].mMinimumVolume, 0.2f);
    EXPECT_FLOAT_EQ(sources[1].mMaximumVolume, 0.6f);
    EXPECT_FLOAT_EQ(sources[1].mPitch, 3.0f);
    EXPECT_FLOAT_EQ(sources[1].mMinimumPitch, 3.0f);
    EXPECT_FLOAT_EQ(sources[1].mMaximumPitch, 4.0f);

    // With both bounds negative there is no range to hold the volume to, so 0.1 stays 0.1.
    table.SetVolume("hit", 0.1f, -1.0f, -1.0f);
    EXPECT_FLOAT_EQ(table.GetEvents().at("hit")[1].mVolume, 0.1f);
    // With only a minimum given, the minimum wins: 0.1 is raised to 0.3.
    table.SetVolume("hit", 0.1f, 0.3f, -1.0f);
    EXPECT_FLOAT_EQ(table.GetEvents().at("hit")[1].mVolume, 0.3f);

    EXPECT_EQ(ReportFrom([&] { table.SetLooping("miss", true); }),
              "mvExternalError: AudioEvent with name \"miss\" does not exist in table.");
    EXPECT_EQ(ReportFrom([&] { table.GetEvent("miss"); }),
              "mvExternalError: AudioEvent with name \"miss\" does not exist in table.");
    // Removes the event with both of its sources. It also leaves the table empty before it is
    // destroyed, since destroying it with events inside is itself reported.
    table.RemoveEvent("hit");
    EXPECT_FALSE(table.HasEvent("hit"));
}

// A table doesn't release its sounds on destruction. Its owner has to empty it first, and a table
// that still has events then reports the omission once.
TEST(AudioEventTableSetters, ATableDestroyedWithEventsReportsTheMissedCleanUp)
{
    // Declared outside the inner block so that it is still recording when the table is destroyed
    // at the closing brace.
    AudioReportRecorder reports;
    {
        AudioEventTable table;
        table.AddEvent("hit", AudioHandle(3));
    }
    EXPECT_EQ(reports.Count("mvInternalError: This should have already been cleaned up by AudioManager."), 1);
}

} // namespace
