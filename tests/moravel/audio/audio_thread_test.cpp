#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/implementation/mvi_openal_check.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_fatal_error.h"
#include "support/audio_files.h"
#include "support/audio_reports.h"
#include "support/audio_tone_fixture.h"
#include "support/hang_limit.h"
#include "support/time_limit.h"
#include "support/watchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using Moravel::Audio::AudioController;
using Moravel::Audio::AudioHandle;
using Moravel::Audio::theAudioManager;
using VantorraTest::AudioReportRecorder;
using VantorraTest::CountOccurrences;
using VantorraTest::FinishInTime;
using VantorraTest::kHangLimit;
using VantorraTest::MakeOgg;
using VantorraTest::PcmWav;
using VantorraTest::PlayerCount;
using VantorraTest::ScratchFolder;
using VantorraTest::SineWave;
using VantorraTest::StandardOutputCapture;
using VantorraTest::ThrowOnErrorScope;
using VantorraTest::Watchdog;
using VantorraTest::WriteFile;

namespace
{

// Polls until the condition holds; false after the hang limit.
template <typename Condition> bool WaitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kHangLimit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Starting returns once the thread has tried the device, and joining once it has ended: a thread
// that never wakes up fails the test quickly.
void StartAudioThread()
{
    FinishInTime("starting the audio thread", mvImplementation::StartAudioThread);
}

void JoinAudioThread()
{
    FinishInTime("joining the audio thread", mvImplementation::JoinAudioThread);
}

// Ends the program as the game's own ending would, saying where it ran and why.
[[noreturn]] void EndWithHandedOverError(const std::string& text)
{
    std::fprintf(stderr, "ended on the main thread=%d with: %s\n",
                 Moravel::Core::Error::IsMainThread() ? 1 : 0, text.c_str());
    std::fflush(nullptr);
    std::_Exit(7);
}

// Reacts to reports as the game's application does: an error on another thread is handed over to the main
// thread, whose own errors would end the program at once (status 6 here).
class HandingOverHandler : public Moravel::Core::Error::ErrorHandlerInterface
{
public:
    HandingOverHandler() { Moravel::Core::Error::AddErrorHandler(this); }
    ~HandingOverHandler() override { Moravel::Core::Error::RemoveErrorHandler(this); }
    void OnErrorFired(const std::string& message) override
    {
        if (!Moravel::Core::Error::IsMainThread())
        {
            Moravel::Core::Error::HandOverToMainThread(&EndWithHandedOverError, message);
        }
        std::fprintf(stderr, "the main thread reported: %s\n", message.c_str());
        std::fflush(nullptr);
        std::_Exit(6);
    }
};

// The real audio thread on OpenAL Soft's null output (ALSOFT_DRIVERS=null), which
// plays in real time without a sound card.
class AudioThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        mvImplementation::theJingleHandle = AudioHandle::InvalidHandle();
        WriteFile(mFolder.File("beep.wav"), PcmWav(SineWave(440.0, 0.1, 22050, 1, 0.5), 22050, 1));
        WriteFile(mFolder.File("hum.wav"), PcmWav(SineWave(220.0, 0.5, 22050, 1, 0.5), 22050, 1));
    }

    void TearDown() override
    {
        // Each window opening of a process creates the jingle again.
        mvImplementation::theJingleHandle = AudioHandle::InvalidHandle();
    }

    std::string WriteTable(const std::string& name, const std::string& events)
    {
        const std::string path = mFolder.File(name);
        std::ofstream(path) << "{ \"version\": 2, \"root_path\": \"" << mFolder.Path()
                            << "\", \"audio_events\": [" << events << "] }";
        return path;
    }

    ScratchFolder mFolder;
};

TEST_F(AudioThreadTest, TheThreadOpensTheDevicePlaysSoundsAndJoins)
{
    StandardOutputCapture capture;
    StartAudioThread();
    EXPECT_TRUE(mvImplementation::HasAudioContext());
    EXPECT_NE(mvImplementation::theJingleHandle, AudioHandle::InvalidHandle());

    const AudioHandle beep = theAudioManager.CreateSoundFromFile(mFolder.File("beep.wav"), false);
    const AudioController sound = theAudioManager.PlaySound(beep, false, false);
    // The jingle loops, so it plays on until the thread joins: the state waited for below lasts, however late
    // a busy machine looks at it.
    const AudioController jingle = theAudioManager.PlaySound(mvImplementation::theJingleHandle, true, false);
    EXPECT_FALSE(sound.IsComplete());
    // The audio thread notices the played-out sound and removes its player, and only its player.
    {
        Watchdog watchdog("the audio thread removing the played-out beep's player");
        EXPECT_TRUE(WaitFor([&] { return sound.IsComplete() && PlayerCount() == 1; }));
    }
    EXPECT_FALSE(jingle.IsComplete());

    JoinAudioThread();
    const std::string output = capture.Finish();
    EXPECT_EQ(CountOccurrences(output, "AudioManager opened: \""), 1);
    EXPECT_EQ(CountOccurrences(output, "Audio: The audio thread has now joined."), 1);
    EXPECT_FALSE(mvImplementation::HasAudioContext());
    EXPECT_EQ(PlayerCount(), 0u);
    EXPECT_EQ(mvImplementation::theAudioState->mDevice, nullptr);
}

// The thread waits 100 ms between updates; a stop request ends that wait instead of waiting it
// out. A stop right after a start has the whole wait still ahead: with a plain sleep every such
// stop takes the full period, however many are tried. On a busy machine a single stop may be slow
// to be scheduled, so stops are tried until one takes well under the period (on a quiet machine
// the first one does).
TEST_F(AudioThreadTest, StoppingWakesTheThreadInsteadOfWaitingOutItsPeriod)
{
    StandardOutputCapture capture;
    const auto wellUnderThePeriod = std::chrono::milliseconds(60);
    auto quickest = std::chrono::steady_clock::duration::max();
    for (int attempt = 0; attempt < 50 && quickest >= wellUnderThePeriod; ++attempt)
    {
        mvImplementation::StartAudioThread();
        const auto start = std::chrono::steady_clock::now();
        mvImplementation::JoinAudioThread();
        quickest = std::min(quickest, std::chrono::steady_clock::now() - start);
        mvImplementation::theJingleHandle = AudioHandle::InvalidHandle();
    }
    capture.Finish();
    EXPECT_LT(quickest, wellUnderThePeriod)
        << "quickest stop took " << std::chrono::duration_cast<std::chrono::milliseconds>(quickest).count()
        << " ms";
}

TEST_F(AudioThreadTest, ClosingWarnsAboutEachLoadedTableInNameOrderAndUnloadsIt)
{
    StartAudioThread();
    ASSERT_TRUE(theAudioManager.LoadEventTable(
        "zeta", WriteTable("zeta.json", R"({ "name": "z", "source": "beep.wav" })")));
    ASSERT_TRUE(theAudioManager.LoadEventTable(
        "alpha", WriteTable("alpha.json", R"({ "name": "a", "source": "hum.wav" })")));
    theAudioManager.PlayEvent("alpha", "a");
    StandardOutputCapture capture;
    JoinAudioThread();
    const std::string output = capture.Finish();
    const std::size_t alpha =
        output.find("mvWarning: EventTable \"alpha\" was not unloaded before shutdown.");
    const std::size_t zeta = output.find("mvWarning: EventTable \"zeta\" was not unloaded before shutdown.");
    ASSERT_NE(alpha, std::string::npos);
    ASSERT_NE(zeta, std::string::npos);
    EXPECT_LT(alpha, zeta);
    EXPECT_FALSE(theAudioManager.HasEvent("alpha", "a"));
    EXPECT_TRUE(mvImplementation::theAudioState->mEventTables.empty());
}

// Tables are loaded and unloaded, events played, faded and stopped from several
// threads while the audio thread updates the players. Every call takes the one
// lock; a path that took it twice would deadlock, which the time limit catches.
TEST_F(AudioThreadTest, AudioCallsFromSeveralThreadsWhileSoundsPlayAndFade)
{
    const std::string table = WriteTable(
        "table.json", R"({ "name": "beep", "source": "beep.wav", "min_pitch": 0.5, "max_pitch": 2.0 },
        { "name": "hum", "looping": true, "source": ["hum.wav", "beep.wav"], "min_volume": 0.1, "max_volume": 0.9 })");
    AudioReportRecorder reports;
    StartAudioThread();
    ASSERT_TRUE(theAudioManager.LoadEventTable("shared", table));

    auto worker = [&](int id)
    {
        for (int round = 0; round < 25; ++round)
        {
            const std::string name = "table" + std::to_string(id);
            theAudioManager.LoadEventTable(name, table);
            AudioController hum = theAudioManager.PlayEvent("shared", "hum");
            AudioController beep = theAudioManager.PlayEvent("shared", "beep");
            hum.FadeVolume(200, 0.0f);
            beep.SetVolume(0.5f);
            theAudioManager.SetEffectVolume(0.25f * (round % 4));
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            hum.IsComplete();
            hum.Stop();
            theAudioManager.UnloadEventTable(name);
        }
    };
    auto run = std::async(std::launch::async,
                          [&]
                          {
                              std::vector<std::thread> threads;
                              for (int id = 0; id < 4; ++id)
                              {
                                  threads.emplace_back(worker, id);
                              }
                              for (int round = 0; round < 25; ++round)
                              {
                                  const AudioHandle hum =
                                      theAudioManager.CreateSoundFromFile(mFolder.File("hum.wav"), false);
                                  theAudioManager.PlaySound(hum, true, true).FadeVolume(300, 0.0f);
                                  theAudioManager.PauseAllSounds();
                                  theAudioManager.ResumeAllSounds();
                                  theAudioManager.ComputeMemoryUsage();
                                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                  theAudioManager.DestroySound(hum);
                              }
                              for (std::thread& thread : threads)
                              {
                                  thread.join();
                              }
                          });
    if (run.wait_for(kHangLimit) != std::future_status::ready)
    {
        ADD_FAILURE() << "audio calls deadlocked";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    theAudioManager.UnloadEventTable("shared");
    theAudioManager.SetEffectVolume(1.0f);
    JoinAudioThread();
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
    EXPECT_TRUE(mvImplementation::theAudioState->mEventTables.empty());
}

// A looping music stream whose file is cut short while it plays: refilling its buffer fails on the audio
// thread, which reports while it holds the audio lock and then never lets go of it. The main thread keeps
// making audio calls, as a game's frames do; the call that waits for the lock ends the program with the
// audio thread's error instead of waiting for good.
TEST_F(AudioThreadTest, AnErrorOfTheAudioThreadEndsTheMainThreadsWaitForTheAudioLock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Watchdog watchdog("the main thread's wait for the audio lock ending the program with the audio "
                              "thread's error");
            StandardOutputCapture capture;
            const std::string music = MakeOgg(mFolder, "music", SineWave(300.0, 3.0, 22050, 1, 0.5), 22050, 1);
            HandingOverHandler handler;
            StartAudioThread();
            const AudioHandle sound = theAudioManager.CreateSoundFromFile(music, true);
            theAudioManager.PlaySound(sound, true, true);
            if (0 != truncate(music.c_str(), 0))
            {
                std::_Exit(8);
            }
            for (;;)
            {
                theAudioManager.SetMusicVolume(0.5f);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        },
        ::testing::ExitedWithCode(7),
        "ended on the main thread=1 with: mvInternalError: Streaming Audio, perhaps buffer size is too large[?] "
        "The file \"[^\"]*/music[.]ogg\" is damaged: [^\n]*\n");
}

// A second window opening in one process finds the jingle made already: the audio thread reports that while
// it opens the device, before it tells the waiting main thread that the device is open. The main thread's
// wait ends the program with that error.
TEST_F(AudioThreadTest, AnErrorWhileTheAudioThreadStartsEndsTheMainThreadsWaitForTheStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Watchdog watchdog("the main thread's wait for the audio thread's start ending the program with the "
                              "error");
            StandardOutputCapture capture;
            StartAudioThread();
            JoinAudioThread();
            HandingOverHandler handler;
            mvImplementation::StartAudioThread();
            std::_Exit(8);
        },
        ::testing::ExitedWithCode(7),
        "ended on the main thread=1 with: mvInternalError: AudioManager already created Jingle audio!\n");
}

// At shut-down the audio thread lets go of the audio lock before it closes the device. An error it hands over
// there, holding no lock, is picked up by no lock wait: the main thread is in the join by then, which must
// end the program with it rather than wait for good for a thread that never ends.
TEST_F(AudioThreadTest, AnErrorWhileTheDeviceClosesEndsTheMainThreadsJoin)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Watchdog watchdog("the main thread's join of the audio thread ending the program with its error");
            StandardOutputCapture capture;
            HandingOverHandler handler;
            StartAudioThread();
            mvImplementation::theDeviceClosingTestHook = []
            {
                // Held by no thread: the main thread is past its own use of the lock as well.
                const bool lockFree = mvImplementation::AudioMutex.try_lock();
                if (lockFree)
                {
                    mvImplementation::AudioMutex.unlock();
                }
                Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                                  "mvInternalError: The device did not close (lock free=%d).",
                                                  lockFree ? 1 : 0);
            };
            mvImplementation::JoinAudioThread();
            std::_Exit(8);
        },
        ::testing::ExitedWithCode(7),
        "ended on the main thread=1 with: mvInternalError: The device did not close [(]lock free=1[)][.]\n");
}

// A machine without an audio device runs silently: the start logs a warning and
// every later audio call is harmless. The child process sees no usable OpenAL
// output because it names a driver that does not exist.
TEST_F(AudioThreadTest, WithoutAnAudioDeviceTheGameRunsSilently)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeOgg(mFolder, "music", SineWave(300.0, 1.0, 22050, 1, 0.5), 22050, 1);
    const std::string table = WriteTable("table.json", R"({ "name": "beep", "source": "beep.wav" },
        { "name": "music", "streaming": true, "looping": true, "source": "music.ogg" })");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no_such_driver", 1);
            StandardOutputCapture capture;
            ThrowOnErrorScope anyReportFails;
            StartAudioThread();
            const bool silent = !mvImplementation::HasAudioContext();
            theAudioManager.LoadEventTable("game", table);
            theAudioManager.PlayEvent("game", "music").FadeVolume(500, 0.0f);
            AudioController beep = theAudioManager.PlayEvent("game", "beep");
            beep.FadeVolume(100, 0.0f);
            beep.SetPitch(1.5f);
            beep.Play(true);
            beep.Stop();
            theAudioManager.SetMusicVolume(0.2f);
            theAudioManager.PauseAllSounds();
            theAudioManager.ResumeAllSounds();
            theAudioManager.UnloadEventTable("game");
            JoinAudioThread();
            const std::string output = capture.Finish();
            std::fprintf(stderr, "silent=%d warned=%d joined=%d complete=%d\n", silent ? 1 : 0,
                         CountOccurrences(
                             output, "mvWarning: AudioManager could not create the default audio device."),
                         CountOccurrences(output, "Audio: The audio thread has now joined."),
                         beep.IsComplete() ? 1 : 0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "silent=1 warned=1 joined=1 complete=1");
}

} // namespace
