// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "moravel/application/mv_message_window.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_fatal_error.h"
#include "moravel/game/implementation/mvi_game_application_handler.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "support/audio_files.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/message_window_player.h"
#include "support/report_recorder.h"
#include "support/watchdog.h"
#include "support/x11_test_display.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Moravel::Application::ApplicationHandlerInterface;
using Moravel::Application::RealtimeApplication;
using Moravel::Game::GameApplication;
using Moravel::Game::GameScene;

// One window per process: every test runs its application in a child process of its own, which
// ends with exit status 0 when every check inside it held. Failed checks are printed to stderr.
namespace
{

using Calls = std::vector<std::string>;

bool sChildOk = true;

void Check(bool condition, const std::string& what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what.c_str());
        sChildOk = false;
    }
}

[[noreturn]] void EndChild() { std::_Exit(sChildOk ? 0 : 1); }

// A child that hangs says so and ends after the hang limit, which fails its test before the
// test runner's own time limit.
void LimitChildTime()
{
    VantorraTest::EndChildAfterHangLimit();
}

// Receives the forwarded hooks and notes them; realtime updates are only counted.
class JournalHandler : public ApplicationHandlerInterface
{
public:
    explicit JournalHandler(Calls& journal) : mJournal(journal) {}

    int updates = 0;

    bool allowClose = true;

    void OnWindowOpen() override { mJournal.push_back("OnWindowOpen"); }
    void OnWindowClose() override { mJournal.push_back("OnWindowClose"); }
    bool OnCloseRequested() override
    {
        mJournal.push_back("OnCloseRequested");
        return allowClose;
    }
    void OnFocusGained() override { mJournal.push_back("OnFocusGained"); }
    void OnFocusLost() override { mJournal.push_back("OnFocusLost"); }
    void OnWindowHidden() override { mJournal.push_back("OnWindowHidden"); }
    void OnWindowShown() override { mJournal.push_back("OnWindowShown"); }
    void OnRealtimeUpdate() override { ++updates; }
    void OnCreateGraphicsContext() override { mJournal.push_back("OnCreateGraphicsContext"); }
    void OnDestroyGraphicsContext() override { mJournal.push_back("OnDestroyGraphicsContext"); }
    void SetApplication(RealtimeApplication* application) override
    {
        mJournal.push_back(application != nullptr ? "SetApplication(app)" : "SetApplication(null)");
    }

private:
    Calls& mJournal;
};

// Marks the application for close in its third fixed step and notes what follows.
class ClosingScene : public GameScene
{
public:
    explicit ClosingScene(Calls& journal) : mJournal(journal) {}

    void OnOpen() override
    {
        GameScene::OnOpen();
        mJournal.push_back("scene.OnOpen");
    }
    void OnSimulate() override
    {
        GameScene::OnSimulate();
        if (++mSteps == 3)
        {
            mJournal.push_back("scene.MarkForClose");
            GameApplication::MarkForClose();
        }
    }
    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        if (mSteps >= 3)
        {
            mJournal.push_back("scene.OnUpdate");
        }
    }
    void OnRender() override
    {
        GameScene::OnRender();
        if (mSteps >= 3)
        {
            mJournal.push_back("scene.OnRender");
        }
    }
    void OnClose() override
    {
        GameScene::OnClose();
        mJournal.push_back("scene.OnClose");
    }

private:
    Calls& mJournal;
    int mSteps = 0;
};

class GameApplicationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (nullptr == std::getenv("DISPLAY"))
        {
            GTEST_SKIP() << "needs an X display (run under scripts/lib/with-x-server.sh)";
        }
    }
};

void RunLogoThenSceneChild()
{
    LimitChildTime();
    VantorraTest::ScratchFolder folder;
    Moravel::Core::DebugLogger::OpenLogFile(folder.File("log.txt"));
    Calls journal;
    JournalHandler attached(journal);
    ClosingScene scene(journal);
    {
        GameApplication application(0, 0, 0, 0, false, &attached);
        Check(Moravel::Graphics::ScreenWidth() == 1280 && Moravel::Graphics::ScreenHeight() == 720,
              "the default window is 1280 x 720");
        Check(!(mvImplementation::theJingleHandle == Moravel::Audio::AudioHandle::InvalidHandle()),
              "the audio thread runs while the window is open");
        Check(GameApplication::IsWindowFocused(), "focused once open");
        application.RunGame(scene);
        Check(GameApplication::GetFramesPerSecond() > 0, "frames were counted over the logo's 2.5 s");
        Check(GameScene::GetCurrentScene() == nullptr, "the closed scene is no longer current");
    }
    const Calls expected{"SetApplication(app)", "OnCreateGraphicsContext", "OnWindowOpen",
                         "scene.OnOpen",        "scene.MarkForClose",      "scene.OnUpdate",
                         "scene.OnRender",      "scene.OnClose",           "OnWindowClose",
                         "OnDestroyGraphicsContext", "SetApplication(null)"};
    // The logo alone takes at least 50 passes (2.5 s at most 50 ms of steps a pass).
    Check(attached.updates > 50, "passes forwarded: " + std::to_string(attached.updates));
    Check(journal == expected, "hook order: " + testing::PrintToString(journal));
    Moravel::Core::DebugLogger::CloseLogFile();
    const std::string log = VantorraTest::ReadTextFile(folder.File("log.txt"));
    Check(log.find("mvInfo: GameApplication marked for close, closing application window.") !=
              std::string::npos,
          "the closing line is logged");
    EndChild();
}

TEST_F(GameApplicationTest, RunsTheLogoThenTheFirstSceneAndClosesInOrder)
{
    EXPECT_EXIT(
        RunLogoThenSceneChild(),
        testing::ExitedWithCode(0), "");
}

void SecondApplicationChild()
{
    LimitChildTime();
    GameApplication first(0, 320, 200, 0, false, nullptr);
    Check(Moravel::Graphics::ScreenWidth() == 320, "the given width is used");
    const std::string report =
        VantorraTest::FirstReportOf([] { GameApplication second(0, 320, 200, 0, false, nullptr); });
    Check(report == "mvInternalError: GameApplication has already been set.", "report: " + report);
    EndChild();
}

TEST_F(GameApplicationTest, ASecondApplicationIsReported)
{
    EXPECT_EXIT(
        SecondApplicationChild(),
        testing::ExitedWithCode(0), "");
}

// Notes the frame time each update of the scene is given.
class FrameTimeScene : public GameScene
{
public:
    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        frameTimes.push_back(deltaTime);
    }
    std::vector<float> frameTimes;
};

// Drives loop passes by hand, so the time between them is the test's to choose.
void StalledFrameChild()
{
    LimitChildTime();
    FrameTimeScene scene;
    GameApplication application(0, 320, 200, 0, false, nullptr);
    GameScene::ChangeToScene(scene);
    mvImplementation::GameApplicationHandler& handler = mvImplementation::GetGameApplicationHandler();
    const auto pass = [&handler] { handler.OnRealtimeUpdate(); };

    // Opening the window and setting up the diagnostics are no part of the passes timed here.
    handler.mFrameClock.Restart();
    pass();
    pass();
    Check(GameApplication::GetFramesPerSecond() == 0, "two quick passes make no full second");

    // A stall of 2.2 s: the scene sees 0.1 s, the count sees all of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    pass();
    Check(scene.frameTimes.size() == 3 && scene.frameTimes.back() == 0.1f,
          "the stalled frame reaches the scene as 0.1 s: " + testing::PrintToString(scene.frameTimes));
    Check(GameApplication::GetFramesPerSecond() == 3,
          "the second is full at the stalled pass: " + std::to_string(GameApplication::GetFramesPerSecond()));

    // Only one second was taken off, so the next quick pass completes another and counts itself alone.
    pass();
    Check(scene.frameTimes.back() < 0.1f, "a quick pass keeps its own time");
    Check(GameApplication::GetFramesPerSecond() == 1,
          "the stall reports on the following pass: " +
              std::to_string(GameApplication::GetFramesPerSecond()));
    EndChild();
}

TEST_F(GameApplicationTest, AStalledFrameIsClampedForTheSceneButCountsInFullForFramesPerSecond)
{
    EXPECT_EXIT(StalledFrameChild(), testing::ExitedWithCode(0), "");
}

// The handler's hooks are called here as the platform calls them. Each loss of the focus and each hiding of
// the window counts as the player leaving the window; coming back does not.
void FocusAndCloseChild()
{
    LimitChildTime();
    Calls journal;
    JournalHandler attached(journal);
    GameApplication application(0, 320, 200, 0, false, &attached);
    mvImplementation::GameApplicationHandler& handler = mvImplementation::GetGameApplicationHandler();
    journal.clear();

    const Moravel::Core::uint32 leaves = GameApplication::GetWindowLeaveCount();
    handler.OnFocusLost();
    Check(!GameApplication::IsWindowFocused(), "focus lost");
    Check(leaves + 1 == GameApplication::GetWindowLeaveCount(), "a loss of focus leaves the window");
    handler.OnFocusGained();
    Check(GameApplication::IsWindowFocused(), "focus gained");
    Check(GameApplication::IsWindowShown(), "shown from the start");
    handler.OnWindowHidden();
    Check(!GameApplication::IsWindowShown(), "hidden");
    Check(leaves + 2 == GameApplication::GetWindowLeaveCount(), "a hiding leaves the window");
    handler.OnWindowShown();
    Check(GameApplication::IsWindowShown(), "shown again");
    Check(leaves + 2 == GameApplication::GetWindowLeaveCount(), "coming back is no leaving");

    attached.allowClose = false;
    Check(!handler.OnCloseRequested(), "the platform is never told to close the window itself");
    Check(!mvImplementation::IsGameApplicationMarkedForClose(),
          "a close the attached handler refuses is ignored");
    attached.allowClose = true;
    Check(!handler.OnCloseRequested(), "the frame closes the window, not the platform");
    Check(mvImplementation::IsGameApplicationMarkedForClose(),
          "a close the attached handler allows is marked");

    const Calls expected{"OnFocusLost",   "OnFocusGained",    "OnWindowHidden",
                         "OnWindowShown", "OnCloseRequested", "OnCloseRequested"};
    Check(journal == expected, "forwarded hooks: " + testing::PrintToString(journal));
    EndChild();
}

TEST_F(GameApplicationTest, FocusVisibilityAndCloseRequestsAreForwardedToTheAttachedHandler)
{
    EXPECT_EXIT(FocusAndCloseChild(), testing::ExitedWithCode(0), "");
}

void CloseWithoutAttachedHandlerChild()
{
    LimitChildTime();
    GameApplication application(0, 320, 200, 0, false, nullptr);
    Check(!mvImplementation::GetGameApplicationHandler().OnCloseRequested(),
          "the platform never closes by itself");
    Check(mvImplementation::IsGameApplicationMarkedForClose(),
          "without an attached handler every close is marked");
    EndChild();
}

TEST_F(GameApplicationTest, WithoutAnAttachedHandlerACloseRequestIsMarked)
{
    EXPECT_EXIT(CloseWithoutAttachedHandlerChild(), testing::ExitedWithCode(0), "");
}

// Reports an error from its update, once the logo has handed over.
class FailingScene : public GameScene
{
public:
    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        Moravel::Core::Error::ReportError("scene_file.cpp", 42, "mvError: The scene failed on purpose.");
        // Never reached: the application's handler ends the program.
        std::_Exit(3);
    }
};

TEST_F(GameApplicationTest, AnErrorInASceneEndsTheProgramAfterTheErrorBlockReachedTheLog)
{
    // The child runs this test again from the start: it takes the parent's log path.
    VantorraTest::ScratchFolder folder;
    if (nullptr == std::getenv("VANTORRA_SCENE_ERROR_LOG"))
    {
        setenv("VANTORRA_SCENE_ERROR_LOG", folder.File("log.txt").c_str(), 1);
    }
    const std::string logPath = std::getenv("VANTORRA_SCENE_ERROR_LOG");
    EXPECT_EXIT(
        {
            LimitChildTime();
            Moravel::Core::DebugLogger::OpenLogFile(logPath);
            FailingScene scene;
            GameApplication application(0, 0, 0, 0, false, nullptr);
            GameScene::ChangeToScene(scene);
            application.RunGame(scene);
            std::_Exit(4);
        },
        testing::ExitedWithCode(1), "");
    const std::string log = VantorraTest::ReadTextFile(logPath);
    unsetenv("VANTORRA_SCENE_ERROR_LOG");
    EXPECT_NE(std::string::npos, log.find("mvError: The scene failed on purpose.")) << log;
    EXPECT_NE(std::string::npos, log.find("scene_file.cpp")) << log;
    EXPECT_NE(std::string::npos, log.find("42")) << log;
}

// The report's text goes to standard error too, where a player who started the game from a terminal sees why
// the window went, also where no message window can be shown (the error block itself goes to standard output
// and the log). The program ends with status 1, not an abort signal that reads as a crash.
TEST_F(GameApplicationTest, AnErrorThatEndsTheProgramIsWrittenToStandardError)
{
    EXPECT_EXIT(
        {
            LimitChildTime();
            FailingScene scene;
            GameApplication application(0, 0, 0, 0, false, nullptr);
            GameScene::ChangeToScene(scene);
            application.RunGame(scene);
            std::_Exit(4);
        },
        testing::ExitedWithCode(1),
        "Error Condition Triggered\nmvError: The scene failed on purpose[.]\n\nscene_file[.]cpp  LINE: 42\n");
}

// Runs the game in a process of its own with message windows on (as the game turns them on) and a player at
// the window of its error: the error must wait in a window titled "Error Condition Triggered" until the
// player (or the desktop) ends it as the answer says, and the game must then end with status 1.
// The error is named in the watchdog's message.
void ExpectErrorWindowThenStatusOne(
    const std::string& error, const std::function<void()>& game,
    VantorraTest::MessageWindowAnswer answer = VantorraTest::MessageWindowAnswer::Return)
{
    VantorraTest::Watchdog watchdog("the game showing " + error + " in a message window and ending with status 1");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        Moravel::Application::EnableMessageWindows(true);
        game();
        std::_Exit(4);
    }
    watchdog.AlsoEnd(child);
    const pid_t player = VantorraTest::StartMessageWindowPlayer("Error Condition Triggered", answer, child);
    watchdog.AlsoEnd(player);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "the game ended by a signal: " << status;
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_EQ(0, VantorraTest::WaitForPlayer(player)) << "the player did not see the error's window";
}

TEST_F(GameApplicationTest, AnErrorIsShownInAMessageWindowBeforeTheProgramEnds)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            ExpectErrorWindowThenStatusOne(
                "its scene's error",
                []
                {
                    FailingScene scene;
                    GameApplication application(0, 0, 0, 0, false, nullptr);
                    GameScene::ChangeToScene(scene);
                    application.RunGame(scene);
                });
        });
}

// Where the saving a lost display calls for would leave its mark.
std::string sDisplayLostMark;

void MarkDisplayLostSaving()
{
    std::FILE* mark = std::fopen(sDisplayLostMark.c_str(), "w");
    if (mark != nullptr)
    {
        std::fclose(mark);
    }
}

// However the player or the desktop ends the error's window (closed, destroyed by another program, its
// connection killed, a signal that asks the game to end), the game ends with status 1 and saves nothing, as
// when the player closes it: not even the saving a lost display calls for is attempted after the error.
TEST_F(GameApplicationTest, TheErrorWindowEndsTheGameWithStatusOneAndNoSavingHoweverItGoes)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            using VantorraTest::MessageWindowAnswer;
            const struct
            {
                const char* name;
                MessageWindowAnswer answer;
            } rows[] = {
                {"closed", MessageWindowAnswer::CloseButton},
                {"destroyed by another program", MessageWindowAnswer::Destroyed},
                {"its connection killed", MessageWindowAnswer::Killed},
                {"SIGTERM", MessageWindowAnswer::Terminated},
                {"SIGHUP", MessageWindowAnswer::HungUp},
                {"SIGINT", MessageWindowAnswer::Interrupted},
            };
            VantorraTest::ScratchFolder folder;
            sDisplayLostMark = folder.File("display lost saving");
            for (const auto& row : rows)
            {
                SCOPED_TRACE(row.name);
                ExpectErrorWindowThenStatusOne(
                    std::string("its scene's error, the window ") + row.name,
                    []
                    {
                        FailingScene scene;
                        GameApplication application(0, 320, 200, 0, false, nullptr);
                        RealtimeApplication::SetDisplayLostAction(&MarkDisplayLostSaving);
                        GameScene::ChangeToScene(scene);
                        application.RunGame(scene);
                    },
                    row.answer);
                EXPECT_NE(0, access(sDisplayLostMark.c_str(), F_OK)) << "the display-lost saving ran";
            }
        });
}

// Reports reach the application's handler with their own file and line; a direct call has none to show, and
// shows none rather than another report's.
TEST_F(GameApplicationTest, AnErrorGivenWithoutALocationShowsNone)
{
    EXPECT_EXIT(
        {
            LimitChildTime();
            GameApplication application(0, 320, 200, 0, false, nullptr);
            Moravel::Core::Error::EnableThrowOnError();
            try
            {
                Moravel::Core::Error::ReportError("earlier.cpp", 12, "mvError: An earlier report.");
            }
            catch (const std::exception&)
            {
            }
            Moravel::Core::Error::DisableThrowOnError();
            application.OnErrorFired("mvError: Given directly.");
        },
        testing::ExitedWithCode(1),
        "Error Condition Triggered\nmvError: Given directly[.]\n\nunknown file  LINE: 0\n");
}

// What the game's process did, in memory it shares with the test's process.
struct StreamErrorRecord
{
    int frames = 0;
    // Scene updates that began with saving stopped already.
    int updatesAfterSavingStopped = 0;
    // The last frame whose save went through.
    int savedFrame = 0;
};

// Plays a looping music stream and cuts its file short while it plays, as a file replaced or damaged under
// the running game would be; from then on saves its progress every frame, as a game that keeps saving would.
// It makes no audio call after the start, so nothing but the error's hand-over stops its frames.
class StreamGoingBadScene : public GameScene
{
public:
    StreamGoingBadScene(const std::string& music, const std::string& progress, StreamErrorRecord& record)
        : mMusic(music), mProgress(progress), mRecord(record)
    {
    }

    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        if (Moravel::Core::Error::IsSavingStopped())
        {
            ++mRecord.updatesAfterSavingStopped;
        }
        const int frame = ++mRecord.frames;
        if (1 == frame)
        {
            const Moravel::Audio::AudioHandle sound =
                Moravel::Audio::theAudioManager.CreateSoundFromFile(mMusic, true);
            Moravel::Audio::theAudioManager.PlaySound(sound, true, true);
            return;
        }
        if (2 == frame && 0 != truncate(mMusic.c_str(), 0))
        {
            std::_Exit(5);
        }
        if (Moravel::Core::WriteFileContents(mProgress, std::to_string(frame)))
        {
            mRecord.savedFrame = frame;
        }
    }

private:
    std::string mMusic;
    std::string mProgress;
    StreamErrorRecord& mRecord;
};

// An error on the audio thread: the main thread shows it in the message window and ends the program with
// status 1. It runs no frame after the one in which saving stopped, so the frames' saves end with the error,
// and the error block in the log names its file from the repository.
TEST_F(GameApplicationTest, AnErrorOfTheAudioThreadIsShownByTheMainThreadAndEndsTheSaving)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VantorraTest::ScratchFolder folder;
            const std::string music =
                VantorraTest::MakeOgg(folder, "music", VantorraTest::SineWave(300.0, 3.0, 22050, 1, 0.5), 22050, 1);
            const std::string progress = folder.File("progress.txt");
            const std::string log = folder.File("log.txt");
            void* shared =
                mmap(nullptr, sizeof(StreamErrorRecord), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
            ASSERT_NE(MAP_FAILED, shared);
            StreamErrorRecord& record = *new (shared) StreamErrorRecord();

            ExpectErrorWindowThenStatusOne(
                "the audio thread's error",
                [&]
                {
                    setenv("ALSOFT_DRIVERS", "null", 0);
                    Moravel::Core::DebugLogger::OpenLogFile(log);
                    StreamGoingBadScene scene(music, progress, record);
                    GameApplication application(0, 320, 200, 0, false, nullptr);
                    GameScene::ChangeToScene(scene);
                    application.RunGame(scene);
                });
            EXPECT_LE(record.updatesAfterSavingStopped, 1) << "frames ran on after the error";
            EXPECT_GT(record.savedFrame, 1);
            EXPECT_EQ(std::to_string(record.savedFrame), VantorraTest::ReadTextFile(progress))
                << "a save went through after saving stopped";
            const std::string logged = VantorraTest::ReadTextFile(log);
            EXPECT_NE(std::string::npos,
                      logged.find("FILE: source/moravel/audio/implementation/mvi_audio_stream.cpp["))
                << logged;
            munmap(shared, sizeof(StreamErrorRecord));
        });
}

// A report of the main thread made after another thread handed its error over (here: any report, as a save
// that now fails might make) shows the first error, the cause, not the consequence.
TEST_F(GameApplicationTest, AfterAnotherThreadsErrorTheMainThreadShowsThatErrorFirst)
{
    EXPECT_EXIT(
        {
            VantorraTest::Watchdog watchdog("the main thread's report ending the program with another thread's "
                                            "error");
            GameApplication application(0, 320, 200, 0, false, nullptr);
            std::thread worker([] { Moravel::Core::Error::ReportError("worker.cpp", 7, "mvError: The cause."); });
            worker.detach();
            while (Moravel::Core::Error::GetHandedOverError().empty())
            {
                std::this_thread::yield();
            }
            Moravel::Core::Error::ReportError("main.cpp", 9, "mvError: A consequence.");
            std::_Exit(4);
        },
        testing::ExitedWithCode(1), "Error Condition Triggered\nmvError: The cause[.]\n\nworker[.]cpp  LINE: 7\n");
}

// Runs ahead of the application's handler. It holds the first report until a report of another thread has
// made its own file and line the last error; that later report then stops in here for good, so the first
// report is the one handed over.
class InterleavingHandler : public Moravel::Core::Error::ErrorHandlerInterface
{
public:
    void OnErrorFired(const std::string& message) override
    {
        if (message == kLater)
        {
            mLaterRecorded = true;
            for (;;)
            {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
        std::thread([] { Moravel::Core::Error::ReportError("later.cpp", 99, "%s", kLater); }).detach();
        while (!mLaterRecorded)
        {
            std::this_thread::yield();
        }
    }

private:
    static constexpr const char* kLater = "mvError: A later report.";
    std::atomic<bool> mLaterRecorded{false};
};

// Reports of two threads overlap: the error shown is the first report's message with its own file and line,
// never with those of the report that came after it.
TEST_F(GameApplicationTest, AnErrorIsShownWithItsOwnFileAndLineWhileAnotherThreadReports)
{
    EXPECT_EXIT(
        {
            LimitChildTime();
            InterleavingHandler interleaving;
            Moravel::Core::Error::AddErrorHandler(&interleaving);
            GameApplication application(0, 320, 200, 0, false, nullptr);
            std::thread worker(
                [] { Moravel::Core::Error::ReportError("worker.cpp", 7, "mvError: The cause."); });
            worker.detach();
            while (Moravel::Core::Error::GetHandedOverError().empty())
            {
                std::this_thread::yield();
            }
            Moravel::Core::Error::EndIfErrorHandedOver();
            std::_Exit(4);
        },
        testing::ExitedWithCode(1),
        "Error Condition Triggered\nmvError: The cause[.]\n\nworker[.]cpp  LINE: 7\n");
}

} // namespace
