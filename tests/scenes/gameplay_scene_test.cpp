// The race scene with its real parts: the Bullet world, the racetrack loading the game's track files, the
// player's car, the ghost, the track table and the profile in a user-data folder of the test's own. Races
// are driven with the recorded inputs that finish each track (tests/fixtures/replays), one fixed step at a
// time as the framework drives the scene.

#include "corsaline/corsaline_core.h"
#include "entities/racecar_entity.h"
#include "entities/water_entity.h"
#include "fennick/pending_posts.h"
#include "game/input_bindings.h"
#include "game/pad_identity.h"
#include "game/player_profile.h"
#include "game/race_result.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/game/implementation/mvi_game_application_handler.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "renderer/camera_shake.h"
#include "scenes/gameplay_interface_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/recorded_run.h"
#include "scenes/scene_fixture.h"
#include "scenes/world_shaders.h"
#include "support/data_fixtures.h"
#include "support/environment_variable_scope.h"
#include "support/fake_joysticks.h"
#include "support/virtual_gamepads.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"
#include "support/vector_checks.h"
#include "user_interface/text_fitting.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <vector>

namespace
{

using Moravel::Core::uint32;
using Vantorra::GameplayScene;
using Vantorra::TrackManager::GetBestTime;
using VantorraTest::ExpectVector;

// ---- The rules, as tables ----

TEST(GameplayRaceRules, FinishTimeIsClockPlusPenaltyPlusTheCrossingPartOfTheLastStep)
{
    struct Row
    {
        uint32 race;
        uint32 penalty;
        float fraction;
        uint32 subStep;
        uint32 finish;
        uint32 shown;
    };
    const Row rows[] = {
        {41230, 2000, 0.3f, 3, 43233, 41233}, {10000, 0, 0.0f, 0, 10000, 10000}, {10000, 0, 0.999f, 9, 10009, 10009},
        {10000, 0, 1.0f, 10, 10010, 10010},   {5550, 4000, 0.55f, 5, 9555, 5555}, {0, 0, 0.5f, 5, 5, 5},
    };
    for (const Row& row : rows)
    {
        const uint32 subStep = Vantorra::FinishSubStepMilliseconds(row.fraction);
        EXPECT_EQ(row.subStep, subStep) << row.fraction;
        EXPECT_EQ(row.finish, Vantorra::ComputeFinishTime(row.race, row.penalty, subStep)) << row.race;
        // The HUD never shows the penalty.
        EXPECT_EQ(row.shown, Vantorra::ComputeDisplayedRaceTime(row.race, subStep)) << row.race;
    }
}

TEST(GameplayRaceRules, GhostsAreWrittenOnNewBestsAndReloadedByMode)
{
    struct Row
    {
        const char* what;
        uint32 best;
        uint32 bestPerfect;
        uint32 finish;
        bool perfectRun;
        bool perfectMode;
        uint32 raceGhost;
        bool writeNormal;
        bool reloadNormal;
        bool writePerfect;
        bool reloadPerfect;
    };
    const Row rows[] = {
        {"first finish", 0, 0, 9000, false, false, 0, true, true, false, false},
        {"first finish, perfect run", 0, 0, 9000, true, false, 0, true, true, true, true},
        {"equal to the best", 9000, 0, 9000, false, false, 0, false, false, false, false},
        {"slower", 9000, 0, 9500, false, false, 0, false, false, false, false},
        {"new best in perfect mode keeps the playback", 9000, 0, 8000, false, true, 0, true, false, false, false},
        {"new perfect best in perfect mode", 8000, 9000, 8500, true, true, 0, false, false, true, true},
        {"perfect run equal to the perfect best", 8000, 8500, 8500, true, true, 0, false, false, false, false},
        {"faster race ghost stays", 9000, 0, 8000, false, false, 7000, true, false, false, false},
        {"slower race ghost is replaced", 9000, 0, 8000, false, false, 8500, true, true, false, false},
        // Only a finish below the race ghost's time replaces it.
        {"race ghost of the same time stays", 9000, 0, 8000, false, false, 8000, true, false, false, false},
        {"perfect best as fast as the race ghost", 0, 0, 8000, true, false, 8000, true, false, true, false},
        {"perfect best behind a faster race ghost", 0, 0, 8000, true, false, 7000, true, false, true, false},
    };
    for (const Row& row : rows)
    {
        const Vantorra::GhostDecision decision = Vantorra::DecideGhosts(row.best, row.bestPerfect, row.finish,
                                                                         row.perfectRun, row.perfectMode, row.raceGhost);
        EXPECT_EQ(row.writeNormal, decision.writeNormal) << row.what;
        EXPECT_EQ(row.reloadNormal, decision.reloadFromNormal) << row.what;
        EXPECT_EQ(row.writePerfect, decision.writePerfect) << row.what;
        EXPECT_EQ(row.reloadPerfect, decision.reloadFromPerfect) << row.what;
    }
}

// ---- The scene ----

class GameplaySceneTest : public VantorraTest::GameScenesTest
{
protected:
    void SetUp() override
    {
        Vantorra::ResetUserSettingsToDefaults();
        Vantorra::TrackManager::DestroyTracks();
        Fennick::PendingPosts::Reset();
        Fennick::PendingPosts::SetGhostsFolder(Vantorra::GetGhostsFolder());
        Vantorra::TrackManager::CreateTracks();
        // The engine's half of the window's graphics contexts, and the world shaders, as start-up makes them.
        gvnImplementation::CreateEngineGraphicsContexts();
        Vantorra::CreateWorldShaders();
        Galvanor::Graphics::LoadInternalShaders();
        GameScenesTest::SetUp();
        mScene = Vantorra::SceneManager::GetScene<GameplayScene>(Vantorra::kGameplayScene);
        ASSERT_NE(nullptr, mScene);
    }

    void TearDown() override
    {
        GameScenesTest::TearDown();
        // The race binds its colour table for the world shaders; the next suite's drawing starts without it.
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), 9);
        Vantorra::DestroyWorldShaders();
        gvnImplementation::DestroyEngineGraphicsContexts();
        Vantorra::TrackManager::DestroyTracks();
        Fennick::PendingPosts::Reset();
        Fennick::PendingPosts::SetGhostsFolder("");
    }

    void OpenRace(int track, bool perfectMode = false)
    {
        mScene->SetTrackNumber(track);
        mScene->SetPerfectRunSelected(perfectMode);
        Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);
        ASSERT_EQ(mScene, ChangeScene());
        ASSERT_TRUE(mScene->HasRacecar());
    }

    // Carries out a pending scene change in one frame of 5 ms (the 3D scenes take no empty frame), too short
    // for a fixed step.
    static Moravel::Game::GameScene* ChangeScene()
    {
        Moravel::Game::GameScene::RunFrame(0.005f);
        return Moravel::Game::GameScene::GetCurrentScene();
    }

    Vantorra::RacecarEntity& Car() { return mScene->GetRacecar(); }
    Physics::PhysicalRacecarInterface& PhysicalCar() { return mScene->GetPhysicalWorld().GetRacecar(0); }

    // The recorded inputs that finish the track take the wheel from the next step.
    void DriveReplay(const std::string& trackStem)
    {
        ASSERT_TRUE(VantorraTest::DriveRecordedRun(PhysicalCar(), trackStem));
    }

    // A throttle the test holds.
    Corsaline::ProgramaticRacecarController& DriveByHand()
    {
        Corsaline::ProgramaticRacecarController* driver = new Corsaline::ProgramaticRacecarController();
        std::unique_ptr<Corsaline::RacecarControllerInterface> controller(driver);
        PhysicalCar().SwapRacecarController(controller);
        return *driver;
    }

    // Steps until the car has finished; false when it did not within the limit.
    bool RaceToFinish(int stepLimit = 6000)
    {
        for (int step = 0; step < stepLimit && !Car().mIsFinished; ++step)
        {
            Step(*mScene);
        }
        return Car().mIsFinished;
    }

    // One frame of the scene's update with the keyboard as it is now, then the keyboard rolls over.
    void Frame()
    {
        mvImplementation::UpdateInputActions(0.016f);
        mScene->OnUpdate(0.016f);
        Moravel::Application::Input::UpdateInputState();
    }

    void TapKey(Moravel::Application::Key key)
    {
        Moravel::Application::Input::SetKeyDown(key);
        Frame();
        Moravel::Application::Input::SetKeyUp(key);
        Frame();
    }

    void Teleport(float x, float y, float z)
    {
        Moravel::Math::Matrix4 transform = PhysicalCar().GetTransform();
        transform.m[12] = x;
        transform.m[13] = y;
        transform.m[14] = z;
        PhysicalCar().SetTransform(transform);
    }

    // The attempt was restarted: the clock is back at zero and the car waits at the start.
    bool IsFreshAttempt()
    {
        return !Car().mIsStarted && !Car().mIsFinished && Car().mRaceTime.IsZero() && 3 == Car().mShells &&
               mScene->IsRaceArmed();
    }

    std::string GhostFile(const char* ending) const
    {
        return Vantorra::GetGhostsFolder() + "demo_steady_state_driving" + ending;
    }

    VantorraTest::ScratchFolder mScratch;
    GameplayScene* mScene = nullptr;

private:
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
};

// The race's title is centred at the top; in a 4:3 window the longest name would run into the trophy
// rows at the right, so it shrinks there and keeps its size where there is room.
TEST_F(GameplaySceneTest, TheTrackTitleKeepsClearOfTheTrophyRows)
{
    OpenRace(1);
    const struct
    {
        int width;
        int height;
        bool shrinks;
    } windows[] = {{1280, 720, false}, {1920, 1080, false}, {1024, 768, true}};
    for (const auto& window : windows)
    {
        mvImplementation::SetScreenSize(window.width, window.height);
        Frame();
        const MoravelExpress::Graphics::ShadowedText& title = mScene->GetTrackDisplay().mTitle;
        const Vantorra::Interface::TextBox ink = Vantorra::Interface::GetInkBox(title);
        EXPECT_LT(ink.right, mScene->GetTrophiesDisplay().GetLeftEdge()) << window.width;
        EXPECT_GT(ink.left, 0.0f) << window.width;
        EXPECT_EQ(window.shrinks, title.GetScale().x < 1.0f) << window.width;
    }
    mvImplementation::SetScreenSize(1280, 720);
}

TEST_F(GameplaySceneTest, OpeningLoadsTheTrackTheCarAndTheDisplays)
{
    OpenRace(1);
    EXPECT_EQ("1. Steady State Driving", mScene->GetTrackDisplay().mTitle.GetText());
    EXPECT_FALSE(mScene->GetTrackDisplay().IsHidden());
    EXPECT_FALSE(mScene->GetTrophiesDisplay().IsHidden());
    EXPECT_EQ("0:16.000", mScene->GetTrophiesDisplay().GetGoldTime().GetText());
    EXPECT_EQ("0:25.000", mScene->GetTrophiesDisplay().GetBronzeTime().GetText());
    EXPECT_TRUE(IsFreshAttempt());
    EXPECT_FALSE(mScene->IsPaused());
    // The car stands where the track starts; no ghost of a first race.
    const Moravel::Math::Matrix4 start = mScene->GetPhysicalWorld().GetRacecar(0).GetTransform();
    EXPECT_TRUE(mScene->GetGhost().GetPlaybackSamples().empty());
    EXPECT_GT(start.m[13], Vantorra::GameplayScene::kFallHeight);
    EXPECT_FALSE(mScene->GetInterfaceScene().IsVisible());
}

// The sea is shown with the race and kept under the chase camera; it goes with the race.
TEST_F(GameplaySceneTest, TheWaterFollowsTheRaceCameraWhileTheRaceIsOpen)
{
    const Vantorra::WaterEntity& water = mScene->GetWater();
    EXPECT_FALSE(water.IsVisible());
    OpenRace(1);
    const std::list<Ostrel::Game::Entity*> entities = mScene->GetEntityManager().GetAllEntities();
    EXPECT_NE(entities.end(), std::find(entities.begin(), entities.end(), &water));
    EXPECT_TRUE(water.IsVisible());

    Steps(*mScene, 100);
    Frame();
    Vantorra::WaterEntity expected(Vantorra::theWaterEffectShader);
    // The first call brings the new plane down to the water height, the second meets the view there.
    expected.FollowCamera(mScene->GetCamera());
    expected.FollowCamera(mScene->GetCamera());
    for (int i = 12; i < 15; ++i)
    {
        EXPECT_FLOAT_EQ(expected.GetTransform().m[i], water.GetTransform().m[i]) << "translation " << i;
    }

    Vantorra::SceneManager::ChangeToScene(Vantorra::kTitleScene);
    ChangeScene();
    EXPECT_FALSE(water.IsVisible());
}

TEST_F(GameplaySceneTest, AFinishRecordsTheTimeWritesTheGhostSavesTheProfileAndShowsTheResult)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    // A penalty counts in the finish time and not on the clock the HUD shows.
    for (int step = 0; step < 400 && !Car().mIsStarted; ++step)
    {
        Step(*mScene);
    }
    ASSERT_TRUE(Car().mIsStarted);
    Car().mPenaltyTime = 2000;
    ASSERT_TRUE(RaceToFinish());
    // Queued for the leaderboards with the ghost's final path (the first frame's update hands the front post
    // over, and without the store service drops it).
    const std::vector<Fennick::PendingPost> posts = Fennick::PendingPosts::GetPendingPosts();
    ASSERT_EQ(Car().mIsPerfectRun ? 2u : 1u, posts.size());
    EXPECT_EQ("0.4.8_demo_track_1", posts[0].leaderboardName);
    EXPECT_EQ(GhostFile(".rec"), posts[0].ghostFile);
    Frame();

    const uint32 race = Car().mRaceTime.GetMilliseconds();
    const uint32 subStep = Car().mSubStepTime.GetMilliseconds();
    EXPECT_LT(subStep, 11u);
    const uint32 finish = race + Car().mPenaltyTime.GetMilliseconds() + subStep;
    EXPECT_EQ(finish, mScene->GetLastFinishTime());
    EXPECT_EQ(finish, GetBestTime(1));
    EXPECT_EQ(Corsaline::Core::TimeToString(race + subStep), mScene->GetRaceTimeText().GetText());
    EXPECT_TRUE(mScene->GetPenaltyText().IsVisible());
    EXPECT_EQ("0:02.000", mScene->GetPenaltyText().GetText());

    EXPECT_TRUE(Vantorra::TrackManager::IsTrackUnlocked(2));
    EXPECT_TRUE(Vantorra::TrackManager::IsTrackCompleted(1));
    EXPECT_TRUE(VantorraTest::FileExists(GhostFile(".rec")));
    EXPECT_FALSE(VantorraTest::FileExists(Vantorra::GetStagedGhostPath(GhostFile(".rec"), finish)));
    // The next attempt races this run.
    EXPECT_EQ(mScene->GetGhost().GetRecordedSamples().size(), mScene->GetGhost().GetPlaybackSamples().size());
    EXPECT_FALSE(mScene->GetGhost().GetPlaybackSamples().empty());

    EXPECT_TRUE(mScene->GetInterfaceScene().IsVisible());
    EXPECT_TRUE(mScene->GetInterfaceScene().IsFinishShown());
    EXPECT_EQ(6u, mScene->GetInterfaceScene().GetFinishList().GetGraphics().size()) << "saved: no line says not";
    EXPECT_FALSE(mScene->IsRaceArmed());
    EXPECT_EQ(2000u, mScene->GetMusicTimer().GetMilliseconds());
    EXPECT_FALSE(mScene->GetTrackDisplay().IsHidden());

    // The profile on disk holds the result: a new run of the program reads it back.
    Vantorra::TrackManager::DestroyTracks();
    Vantorra::TrackManager::CreateTracks();
    EXPECT_EQ(finish, GetBestTime(1));
    EXPECT_TRUE(Vantorra::TrackManager::IsTrackUnlocked(2));
}

TEST_F(GameplaySceneTest, ARunThatDoesNotBeatTheBestWritesNoGhost)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    const uint32 best = GetBestTime(1);
    // Stands for the ghost of that best; a later ghost write would replace it.
    ASSERT_TRUE(Moravel::Core::WriteFileContents(GhostFile(".rec"), std::string("earlier")));

    mScene->Restart();
    EXPECT_TRUE(IsFreshAttempt());
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    EXPECT_EQ(best, mScene->GetLastFinishTime()) << "the replay drives the same race";
    EXPECT_EQ(best, GetBestTime(1));
    EXPECT_EQ("earlier", VantorraTest::ReadTextFile(GhostFile(".rec")));
}

TEST_F(GameplaySceneTest, PerfectModeRacesThePerfectGhostAndKeepsItAfterAnOrdinaryBest)
{
    OpenRace(1, true);
    DriveReplay("demo_steady_state_driving");
    for (int step = 0; step < 400 && !Car().mIsStarted; ++step)
    {
        Step(*mScene);
    }
    // A run that takes damage: a new best, but no perfect run.
    Car().mIsPerfectRun = false;
    ASSERT_TRUE(RaceToFinish());
    EXPECT_TRUE(VantorraTest::FileExists(GhostFile(".rec")));
    EXPECT_FALSE(VantorraTest::FileExists(GhostFile("_p.rec")));
    EXPECT_TRUE(mScene->GetGhost().GetPlaybackSamples().empty()) << "perfect mode keeps its playback";
    const size_t normalSamples = mScene->GetGhost().GetRecordedSamples().size();

    // The same run without damage: not a new best, but the first perfect one, raced from now on.
    mScene->Restart();
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    ASSERT_TRUE(Car().mIsPerfectRun);
    EXPECT_TRUE(VantorraTest::FileExists(GhostFile("_p.rec")));
    EXPECT_EQ(mScene->GetGhost().GetRecordedSamples().size(), mScene->GetGhost().GetPlaybackSamples().size());

    // Each mode opens with its own ghost; a damaged perfect ghost leaves the playback empty.
    OpenRace(1, false);
    EXPECT_EQ(normalSamples, mScene->GetGhost().GetPlaybackSamples().size());
    ASSERT_TRUE(Moravel::Core::WriteFileContents(GhostFile("_p.rec"), std::string("not a ghost")));
    OpenRace(1, true);
    EXPECT_TRUE(mScene->GetGhost().GetPlaybackSamples().empty());
}

TEST_F(GameplaySceneTest, ARaceGhostIsRacedOnlyOnItsTrack)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    const std::string downloaded = mScratch.File("downloaded.rec");
    ASSERT_TRUE(mScene->GetGhost().SaveToFile(downloaded));
    const size_t samples = mScene->GetGhost().GetRecordedSamples().size();
    ASSERT_EQ(0, std::remove(GhostFile(".rec").c_str()));

    mScene->SetRaceGhost(downloaded, 1000, 1);
    EXPECT_TRUE(mScene->HasRaceGhost());
    OpenRace(1);
    EXPECT_EQ(samples, mScene->GetGhost().GetPlaybackSamples().size());
    mScene->SetRaceGhost(downloaded, 1000, 2);
    OpenRace(1);
    EXPECT_TRUE(mScene->GetGhost().GetPlaybackSamples().empty());
    mScene->ClearRaceGhost();
    EXPECT_FALSE(mScene->HasRaceGhost());
}

TEST_F(GameplaySceneTest, FallingBelowTheTrackRestartsTheAttempt)
{
    OpenRace(1);
    Corsaline::ProgramaticRacecarController& driver = DriveByHand();
    driver.SetThrottle(1.0f);
    Step(*mScene);
    ASSERT_TRUE(Car().mIsStarted);
    Steps(*mScene, 50);
    ASSERT_FALSE(Car().mRaceTime.IsZero());
    driver.SetThrottle(0.0f);

    const Moravel::Math::Matrix4 start = PhysicalCar().GetTransform();
    Teleport(start.m[12], -4.0f, start.m[14]);
    Step(*mScene);
    EXPECT_TRUE(Car().mIsStarted) << "above -5 the race goes on";
    Teleport(start.m[12], -6.0f, start.m[14]);
    Step(*mScene);
    EXPECT_TRUE(IsFreshAttempt());
    EXPECT_GT(PhysicalCar().GetTransform().m[13], -5.0f);
}

TEST_F(GameplaySceneTest, LosingTheLastShellRestartsAfterTheWreckDelay)
{
    OpenRace(1);
    Corsaline::ProgramaticRacecarController& driver = DriveByHand();
    driver.SetThrottle(1.0f);
    Step(*mScene);
    ASSERT_TRUE(Car().mIsStarted);
    driver.SetThrottle(0.0f);
    Car().mShells = 0;
    // 2500 ms are 250 steps: the 250th restarts.
    Steps(*mScene, 249);
    EXPECT_TRUE(Car().mIsStarted);
    EXPECT_EQ(10u, mScene->GetWreckTimer().GetMilliseconds());
    Step(*mScene);
    EXPECT_TRUE(IsFreshAttempt());
    EXPECT_EQ(2500u, mScene->GetWreckTimer().GetMilliseconds());
}

TEST_F(GameplaySceneTest, TheResetButtonRestartsAlsoAfterTheFinishWhileFallingDoesNot)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    Teleport(0.0f, -20.0f, 0.0f);
    Steps(*mScene, 5);
    EXPECT_TRUE(Car().mIsFinished) << "after the finish only the reset button or the overlay restart";

    Car().mIsResetRequested = true;
    Step(*mScene);
    EXPECT_TRUE(IsFreshAttempt());
    EXPECT_FALSE(mScene->GetInterfaceScene().IsVisible());
}

TEST_F(GameplaySceneTest, EscapeTogglesThePauseOverlayAndThePauseStopsTheRace)
{
    OpenRace(1);
    Corsaline::ProgramaticRacecarController& driver = DriveByHand();
    driver.SetThrottle(1.0f);
    Steps(*mScene, 20);
    ASSERT_TRUE(Car().mIsStarted);

    TapKey(Moravel::Application::Key::Escape);
    ASSERT_TRUE(mScene->IsPaused());
    EXPECT_TRUE(mScene->GetInterfaceScene().IsVisible());
    EXPECT_FALSE(mScene->GetInterfaceScene().IsFinishShown());
    const uint32 clock = Car().mRaceTime.GetMilliseconds();
    const Moravel::Math::Matrix4 parked = PhysicalCar().GetTransform();
    Steps(*mScene, 30);
    EXPECT_EQ(clock, Car().mRaceTime.GetMilliseconds());
    EXPECT_EQ(parked.m[14], PhysicalCar().GetTransform().m[14]);

    TapKey(Moravel::Application::Key::Escape);
    EXPECT_FALSE(mScene->IsPaused());
    EXPECT_FALSE(mScene->GetInterfaceScene().IsVisible());
    Steps(*mScene, 30);
    EXPECT_EQ(clock + 300, Car().mRaceTime.GetMilliseconds());

    // Resume and Restart leave the pause as well.
    TapKey(Moravel::Application::Key::Escape);
    ASSERT_TRUE(mScene->IsPaused());
    mScene->Restart();
    EXPECT_FALSE(mScene->IsPaused());
    EXPECT_TRUE(IsFreshAttempt());
}

// Leaving the window (its focus lost, or the window minimised or hidden) pauses a race under way as Escape
// does: the pause overlay shows and the race stands still, and the player goes on with Escape or Continue.
// Leaving again while paused changes nothing; a window left before the race opened or during the finish
// overlay pauses nothing.
TEST_F(GameplaySceneTest, LeavingTheWindowPausesARaceUnderWayAsEscapeDoes)
{
    mvImplementation::GameApplicationHandler& application = mvImplementation::GetGameApplicationHandler();
    const struct
    {
        const char* name;
        void (mvImplementation::GameApplicationHandler::*leave)();
        void (mvImplementation::GameApplicationHandler::*back)();
    } ways[] = {{"the focus lost", &mvImplementation::GameApplicationHandler::OnFocusLost,
                 &mvImplementation::GameApplicationHandler::OnFocusGained},
                {"the window hidden", &mvImplementation::GameApplicationHandler::OnWindowHidden,
                 &mvImplementation::GameApplicationHandler::OnWindowShown}};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        (application.*way.leave)();
        (application.*way.back)();
        OpenRace(1);
        Frame();
        EXPECT_FALSE(mScene->IsPaused()) << "left before the race opened";
        Corsaline::ProgramaticRacecarController& driver = DriveByHand();
        driver.SetThrottle(1.0f);
        Steps(*mScene, 20);
        ASSERT_TRUE(Car().mIsStarted);

        (application.*way.leave)();
        Frame();
        ASSERT_TRUE(mScene->IsPaused());
        EXPECT_TRUE(mScene->GetInterfaceScene().IsVisible());
        EXPECT_FALSE(mScene->GetInterfaceScene().IsFinishShown());
        const uint32 clock = Car().mRaceTime.GetMilliseconds();
        Steps(*mScene, 30);
        EXPECT_EQ(clock, Car().mRaceTime.GetMilliseconds());
        (application.*way.back)();
        Frame();
        EXPECT_TRUE(mScene->IsPaused()) << "coming back does not resume; the player does";
        (application.*way.leave)();
        Frame();
        EXPECT_TRUE(mScene->IsPaused()) << "leaving again while paused";

        TapKey(Moravel::Application::Key::Escape);
        EXPECT_FALSE(mScene->IsPaused());
        Steps(*mScene, 30);
        EXPECT_EQ(clock + 300, Car().mRaceTime.GetMilliseconds());
        (application.*way.back)();
    }

    // On the finish overlay leaving the window keeps the result shown.
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    application.OnFocusLost();
    Frame();
    EXPECT_FALSE(mScene->IsPaused());
    EXPECT_TRUE(mScene->GetInterfaceScene().IsFinishShown());
    application.OnFocusGained();
}

TEST_F(GameplaySceneTest, EscapeOnTheFinishOverlayLeavesForTheLevelSelect)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    ASSERT_TRUE(mScene->GetInterfaceScene().IsFinishShown());
    TapKey(Moravel::Application::Key::Escape);
    EXPECT_FALSE(mScene->IsPaused());
    EXPECT_EQ(Scene(Vantorra::kWorldIslandScene), ChangeScene());
    EXPECT_FALSE(mScene->HasRacecar());
}

TEST_F(GameplaySceneTest, NextLevelOpensTheNextTrackAndAfterTheLastTheVictoryScene)
{
    OpenRace(3);
    mScene->GoToNextTrack();
    EXPECT_EQ(mScene, ChangeScene());
    EXPECT_EQ(4, mScene->GetTrackNumber());
    EXPECT_TRUE(mScene->HasRacecar());

    OpenRace(10);
    mScene->GoToNextTrack();
    EXPECT_EQ(Scene(Vantorra::kGameVictoryScene), ChangeScene());
    EXPECT_FALSE(mScene->HasRacecar());
}

TEST_F(GameplaySceneTest, TheFirstCompletionOfTheLastTrackRollsTheCreditsThenTheOverlayShows)
{
    OpenRace(10);
    DriveReplay("demo_the_hot_box");
    ASSERT_TRUE(RaceToFinish());
    EXPECT_TRUE(Vantorra::TrackManager::IsEverythingUnlocked());
    EXPECT_FALSE(mScene->GetInterfaceScene().IsFinishShown());
    EXPECT_EQ(Scene(Vantorra::kCreditsScene), ChangeScene());

    // Every later finish shows the overlay (the shortest track keeps this quick).
    OpenRace(3);
    DriveReplay("demo_slaboom");
    ASSERT_TRUE(RaceToFinish());
    EXPECT_TRUE(mScene->GetInterfaceScene().IsFinishShown());
}

// A game killed between a new best's ghost and the profile that records it: the next start keeps the old best
// with its own ghost and drops the new run's. Killed after the profile but before the ghost took its place:
// the next start puts the ghost of the recorded best in place, and the race plays it.
TEST_F(GameplaySceneTest, AKillAroundTheProfileSaveLeavesTheGhostOfTheRecordedBest)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    const uint32 oldBest = GetBestTime(1);
    const Vantorra::BestGhostPaths paths = Vantorra::GetBestGhostPaths(1);
    const std::string oldGhost = VantorraTest::ReadTextFile(paths.normal);
    ASSERT_FALSE(oldGhost.empty());

    Corsaline::Ghost faster("data/meshes/racecar/ghost_racecar.msh", 3);
    for (int step = 0; step < 40; ++step)
    {
        faster.RecordSample(Moravel::Math::Matrix4());
    }
    const uint32 newBest = oldBest - 500;
    const Vantorra::GhostDecision decision = Vantorra::DecideGhosts(oldBest, 0, newBest, false, false, 0);
    ASSERT_TRUE(decision.writeNormal);
    // Ghosts waiting for their profile.
    const auto staged = []
    {
        std::vector<std::string> names = VantorraTest::FolderEntries(Vantorra::GetGhostsFolder());
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name)
                                   { return name.size() < 4 || name.compare(name.size() - 4, 4, ".new") != 0; }),
                    names.end());
        return names;
    };
    const auto nextStart = []
    {
        Vantorra::TrackManager::DestroyTracks();
        Vantorra::TrackManager::CreateTracks();
        Vantorra::SettleStagedGhosts();
    };

    // Killed before the profile.
    ASSERT_TRUE(Vantorra::StageBestGhosts(faster, decision, paths, newBest));
    nextStart();
    EXPECT_EQ(oldBest, GetBestTime(1));
    EXPECT_EQ(oldGhost, VantorraTest::ReadTextFile(paths.normal));
    EXPECT_TRUE(staged().empty());

    // Killed after the profile.
    ASSERT_TRUE(Vantorra::StageBestGhosts(faster, decision, paths, newBest));
    Vantorra::TrackManager::RecordRaceResult(1, newBest, false, paths.normal, paths.perfect);
    ASSERT_TRUE(Vantorra::TrackManager::SaveProfile());
    nextStart();
    EXPECT_EQ(newBest, GetBestTime(1));
    EXPECT_TRUE(staged().empty());
    OpenRace(1);
    EXPECT_EQ(10u, mScene->GetGhost().GetPlaybackSamples().size()) << "the faster run's ghost";
}

// The profile cannot be saved (a file stands where the saves folder should be): the finish overlay says so,
// the result stays in the table with its ghost waiting beside the old one, and the next save point that
// succeeds (here, shut-down's) keeps both.
TEST_F(GameplaySceneTest, AResultThatCannotBeSavedIsShownAsSuchAndSavedAtTheNextSavePoint)
{
    const std::string saves = Vantorra::GetSavesFolder();
    std::filesystem::remove_all(saves);
    ASSERT_TRUE(Moravel::Core::WriteFileContents(saves.substr(0, saves.size() - 1), "in the way"));
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    ASSERT_TRUE(RaceToFinish());
    const uint32 finish = mScene->GetLastFinishTime();
    EXPECT_EQ(finish, GetBestTime(1));

    const Vantorra::GameplayInterfaceScene& overlay = mScene->GetInterfaceScene();
    ASSERT_TRUE(overlay.IsFinishShown());
    const std::vector<Moravel::Graphics::Graphic*>& graphics = overlay.GetFinishList().GetGraphics();
    ASSERT_EQ(7u, graphics.size());
    const auto* line = dynamic_cast<const MoravelExpress::Graphics::ShadowedText*>(graphics[2]);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ("Progress not saved!", line->GetText()) << "the first line under the title";

    // The ghost waits; the race already plays it.
    const std::string staged = Vantorra::GetStagedGhostPath(GhostFile(".rec"), finish);
    EXPECT_TRUE(VantorraTest::FileExists(staged));
    EXPECT_FALSE(VantorraTest::FileExists(GhostFile(".rec")));
    EXPECT_FALSE(mScene->GetGhost().GetPlaybackSamples().empty());

    std::filesystem::remove(saves.substr(0, saves.size() - 1));
    ASSERT_TRUE(Vantorra::SaveProgress());
    EXPECT_FALSE(VantorraTest::FileExists(staged));
    EXPECT_TRUE(VantorraTest::FileExists(GhostFile(".rec")));
    Vantorra::TrackManager::DestroyTracks();
    Vantorra::TrackManager::CreateTracks();
    EXPECT_EQ(finish, GetBestTime(1));
}

TEST_F(GameplaySceneTest, TheHudFollowsTheSettingAndTheShells)
{
    OpenRace(1);
    Vantorra::GetUserSettings().show_hud = true;
    Frame();
    EXPECT_TRUE(mScene->GetRaceTimeText().IsVisible());
    EXPECT_TRUE(mScene->GetTimerIcon().IsVisible());
    EXPECT_FALSE(mScene->GetPenaltyText().IsVisible());
    EXPECT_EQ("0:00.000", mScene->GetRaceTimeText().GetText());
    // Two spare shells show as two icons; the third icon is never shown.
    EXPECT_TRUE(mScene->GetLifeIcon(0).IsVisible());
    EXPECT_TRUE(mScene->GetLifeIcon(1).IsVisible());
    EXPECT_FALSE(mScene->GetLifeIcon(2).IsVisible());
    // A lost shell turns the second icon empty; a restored one full again.
    const Moravel::Graphics::Sprite full("data/interface/life_full_icon.png", 0, 0, 0, 0);
    const Moravel::Graphics::Sprite empty("data/interface/life_empty_icon.png", 0, 0, 0, 0);
    ASSERT_NE(full.GetSpriteFrame().GetTexture(), empty.GetSpriteFrame().GetTexture());
    const auto picture = [this](size_t icon) { return mScene->GetLifeIcon(icon).GetSpriteFrame().GetTexture(); };
    EXPECT_EQ(full.GetSpriteFrame().GetTexture(), picture(0));
    EXPECT_EQ(full.GetSpriteFrame().GetTexture(), picture(1));
    for (const int shells : {2, 3})
    {
        Car().mShells = static_cast<Moravel::Core::uint8>(shells);
        Frame();
        EXPECT_EQ(full.GetSpriteFrame().GetTexture(), picture(0)) << shells;
        EXPECT_EQ((3 == shells ? full : empty).GetSpriteFrame().GetTexture(), picture(1)) << shells;
        EXPECT_TRUE(mScene->GetLifeIcon(1).IsVisible()) << shells;
    }

    Car().mUpsideDownTime = 3500;
    Frame();
    EXPECT_TRUE(mScene->GetCountdownText().IsVisible());
    EXPECT_EQ("2", mScene->GetCountdownText().GetText());
    Car().mUpsideDownTime = 1990;
    Frame();
    EXPECT_FALSE(mScene->GetCountdownText().IsVisible());

    Vantorra::GetUserSettings().show_hud = false;
    Frame();
    EXPECT_FALSE(mScene->GetRaceTimeText().IsVisible());
    EXPECT_FALSE(mScene->GetTimerIcon().IsVisible());
    EXPECT_FALSE(mScene->GetLifeIcon(0).IsVisible());
    EXPECT_FALSE(mScene->GetCountdownText().IsVisible());
    EXPECT_TRUE(mScene->GetTrackDisplay().IsVisible());
}

TEST_F(GameplaySceneTest, GraphicsSettingsFollowTheUserSettings)
{
    OpenRace(1);
    Vantorra::GetUserSettings().show_particles = false;
    mScene->ApplyGraphicsSettings(false);
    EXPECT_FALSE(mScene->AreParticlesEnabled());
    Vantorra::GetUserSettings().show_particles = true;
    mScene->ApplyGraphicsSettings(false);
    EXPECT_TRUE(mScene->AreParticlesEnabled());
    EXPECT_TRUE(mScene->GetSettingsSnapshot().show_particles);
    EXPECT_FALSE(mScene->IsAmbientOcclusionEnabled());
}

void ExpectSameView(const Galvanor::Graphics::Camera& expected, const Galvanor::Graphics::Camera& actual)
{
    ExpectVector(expected.GetPosition(), actual.GetPosition(), 1e-3f, "position");
    ExpectVector(expected.GetForward(), actual.GetForward(), 1e-3f, "forward");
    EXPECT_FLOAT_EQ(expected.GetFieldOfView(), actual.GetFieldOfView());
    EXPECT_FLOAT_EQ(expected.GetNearPlane(), actual.GetNearPlane());
    EXPECT_FLOAT_EQ(expected.GetFarPlane(), actual.GetFarPlane());
}

// The race shows the chase camera; a development camera shows only once a tool picks it, driven by the
// camcontrol_ bindings as they are then, and every opening goes back to the chase camera.
TEST_F(GameplaySceneTest, TheDevelopmentCamerasShowOnlyWhenChosenAndOpeningGoesBackToTheChaseCamera)
{
    using Moravel::Application::Key;
    using Moravel::Math::Normalized;
    using Moravel::Math::Vector3;
    namespace Input = Moravel::Application::Input;
    Vantorra::UserSettings& settings = Vantorra::GetUserSettings();
    // The sticks unbound (the axis of a gamepad that is not there reads as pushed all the way); the trigger
    // that raises the dome and the drone's lock-on button on keys.
    settings.camcontrol_x1 = settings.camcontrol_y1 = settings.camcontrol_x2 = settings.camcontrol_y2 = "";
    settings.camcontrol_t1 = "";
    settings.camcontrol_t2 = "PageUp";
    settings.camcontrol_leftbumper = "End";
    Input::OnMouseMove(0, 0);

    OpenRace(1);
    EXPECT_EQ(GameplayScene::kChaseCameraMode, mScene->GetCameraMode());
    Frame();
    ExpectSameView(mScene->GetChaseCamera(), mScene->GetCamera());
    EXPECT_FLOAT_EQ(2.0f, mScene->GetCamera().GetNearPlane());

    // The dome: angle 0, 2 m above and 4 m behind the car, looking at it; a trigger raises it 10 m a second.
    const Vector3 car(Car().GetTransform().m[12], Car().GetTransform().m[13], Car().GetTransform().m[14]);
    mScene->SetCameraMode(GameplayScene::kDomeCameraMode);
    Frame();
    ExpectVector(Vector3(car.x, car.y + 2.0f, car.z + 4.0f), mScene->GetCamera().GetPosition(), 1e-3f,
                 "dome");
    ExpectVector(Normalized(Vector3(0.0f, -2.0f, -4.0f)), mScene->GetCamera().GetForward(), 1e-3f,
                 "dome view");
    EXPECT_FLOAT_EQ(0.1f, mScene->GetCamera().GetNearPlane());
    EXPECT_FLOAT_EQ(15000.0f, mScene->GetCamera().GetFarPlane());
    Input::SetKeyDown(Key::PageUp);
    Frame();
    Input::SetKeyUp(Key::PageUp);
    EXPECT_NEAR(car.y + 2.0f + 10.0f * 0.016f, mScene->GetCamera().GetPosition().y, 1e-3f);

    // The drone takes off where the view is and locks onto the car with button 2.
    const Vector3 view = mScene->GetCamera().GetPosition();
    mScene->SetCameraMode(GameplayScene::kDroneCameraMode);
    Frame();
    ExpectVector(view, mScene->GetCamera().GetPosition(), 1e-3f, "drone");
    TapKey(Key::End);
    ExpectVector(Normalized(Vector3(car.x - view.x, car.y - view.y, car.z - view.z)),
                 mScene->GetCamera().GetForward(), 1e-3f, "drone locked on");

    // Free flight, with Space already held (its first press would warp the pointer, which needs a window):
    // W flies along the view at 2.5 m a second, with Shift at 50.
    Input::SetKeyDown(Key::Space);
    Frame();
    mScene->SetCameraMode(GameplayScene::kFlyingCameraMode);
    Input::SetKeyDown(Key::W);
    for (const float speed : {2.5f, 50.0f})
    {
        if (speed > 2.5f)
        {
            Input::SetKeyDown(Key::Shift);
        }
        const Vector3 start = mScene->GetCamera().GetPosition();
        const Vector3 forward = mScene->GetCamera().GetForward();
        Frame();
        const float distance = speed * 0.016f;
        ExpectVector(Vector3(start.x + forward.x * distance, start.y + forward.y * distance,
                             start.z + forward.z * distance),
                     mScene->GetCamera().GetPosition(), 1e-3f, speed > 2.5f ? "fast flight" : "flight");
    }
    ClearInput();

    EXPECT_NE("<no report>", VantorraTest::FirstReportOf([&] { mScene->SetCameraMode(4); }));
    EXPECT_EQ(GameplayScene::kFlyingCameraMode, mScene->GetCameraMode());

    OpenRace(1);
    EXPECT_EQ(GameplayScene::kChaseCameraMode, mScene->GetCameraMode());
    Frame();
    ExpectSameView(mScene->GetChaseCamera(), mScene->GetCamera());
}

// The development cameras' gamepad controller bound from the default camcontrol_ settings to a gamepad: six
// axes (the second stick's vertical one inverted) and eight buttons; the lock binding drives nothing.
TEST_F(GameplaySceneTest, TheCameraControllerIsBoundFromTheCamcontrolSettings)
{
    using Moravel::System::Unstable::InputDeviceManager;
    VantorraTest::FakeJoysticks pads({0}, 14, 6);
    // Sticks centred, triggers released.
    const Moravel::Core::int16 rest[] = {0, 0, 0, 0, -32767, -32767};
    for (Moravel::Core::uint8 axis = 0; axis < 6; ++axis)
    {
        pads.Axis(0, axis, rest[axis]);
    }
    InputDeviceManager::UpdateDevices();
    OpenRace(1);
    mScene->ApplyCameraControllerBindings();
    const Galvanor::Express::GamepadControllerInterface& controller = mScene->GetCameraController();
    auto padFrame = [&]
    {
        InputDeviceManager::UpdateDevices();
        Frame();
    };
    padFrame();
    for (int axis = 0; axis < 6; ++axis)
    {
        EXPECT_FLOAT_EQ(0.0f, controller.GetAxis(axis, -1.0f)) << "at rest, axis " << axis;
    }

    struct AxisCase
    {
        Moravel::Core::uint8 axis;
        Moravel::Core::int16 value;
        float expected;
    };
    // A stick half way reads 0.4898 of its half (0.75 of the travel, past the centre's dead zone).
    const AxisCase axes[] = {{0, 16384, 0.4898f},  {1, -16384, -0.4898f}, {2, 16384, 0.4898f},
                             {3, 16384, -0.4898f}, {4, 32767, 1.0f},      {5, 32767, 1.0f}};
    for (const AxisCase& test : axes)
    {
        pads.Axis(0, test.axis, test.value);
        padFrame();
        for (int axis = 0; axis < 6; ++axis)
        {
            EXPECT_NEAR(axis == test.axis ? test.expected : 0.0f, controller.GetAxis(axis, -1.0f), 1e-3f)
                << "axis " << int(test.axis) << " moved, axis " << axis << " read";
        }
        pads.Axis(0, test.axis, rest[test.axis]);
        padFrame();
    }

    // Gamepad buttons 6 to 13 are the controller's buttons 0 to 7; button 5 is the unused lock.
    for (Moravel::Core::uint8 padButton = 5; padButton < 14; ++padButton)
    {
        pads.Button(0, padButton, true);
        padFrame();
        for (int button = 0; button < 8; ++button)
        {
            EXPECT_EQ(button == padButton - 6, controller.IsButtonDown(button))
                << "gamepad button " << int(padButton) << ", controller button " << button;
        }
        pads.Button(0, padButton, false);
        padFrame();
    }
}

TEST_F(GameplaySceneTest, ClosingEmptiesTheEntitiesBeforeTheWorldGoes)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    Steps(*mScene, 300);
    Vantorra::SceneManager::ChangeToScene(Vantorra::kTitleScene);
    ChangeScene();
    EXPECT_FALSE(mScene->HasRacecar());
    EXPECT_FALSE(mScene->GetPhysicalWorld().IsWorldCreated());
    EXPECT_TRUE(mScene->GetEntityManager().GetAllEntities().empty());
}

// ---- The race picture ----

// The 3D picture of a frame as the player sees it under the interface: the scene's tone-mapped target read
// back, rows from the top.
struct ScenePicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const { return &rgba[4 * (static_cast<size_t>(y) * width + x)]; }
};

int LargestChannelDifference(const std::uint8_t* a, const std::uint8_t* b)
{
    int largest = 0;
    for (int channel = 0; channel < 3; ++channel)
    {
        largest = std::max(largest, std::abs(static_cast<int>(a[channel]) - static_cast<int>(b[channel])));
    }
    return largest;
}

// Per pixel, whether the two pictures differ there by more than the tolerance in some channel.
std::vector<bool> ChangedPixels(const ScenePicture& a, const ScenePicture& b, int tolerance)
{
    std::vector<bool> changed(static_cast<size_t>(a.width) * a.height, false);
    for (int y = 0; y < a.height; ++y)
    {
        for (int x = 0; x < a.width; ++x)
        {
            changed[static_cast<size_t>(y) * a.width + x] =
                LargestChannelDifference(a.At(x, y), b.At(x, y)) > tolerance;
        }
    }
    return changed;
}

double Share(const std::vector<bool>& pixels)
{
    return pixels.empty()
               ? 0.0
               : static_cast<double>(std::count(pixels.begin(), pixels.end(), true)) / pixels.size();
}

class RacePictureTest : public GameplaySceneTest
{
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 270;
    // A frame this short runs no fixed step: the car and the camera stay where they are.
    static constexpr float kNoStep = 0.001f;

    void SetUp() override
    {
        GameplaySceneTest::SetUp();
        // A small window keeps the software renderer quick; the race keeps its 16:9 view.
        mvImplementation::SetScreenSize(kWidth, kHeight);
        // The shake is the program's: one left running by an earlier test's explosion would move the view
        // from frame to frame.
        Vantorra::theCameraShake.Shake(0, -1.0f);
        // The pictures are read from the scene's final target, which a race frame without an overlay
        // otherwise leaves alone (it resolves straight onto the window).
        mScene->SetFinalTargetKept(true);
    }

    void TearDown() override
    {
        mScene->SetFinalTargetKept(false);
        GameplaySceneTest::TearDown();
    }

    // One frame of the realtime loop: the fixed steps its time holds, the update and the drawing.
    static void DrawFrame(float deltaTime)
    {
        Moravel::Game::GameScene::RunFrame(deltaTime);
        Moravel::Application::Input::UpdateInputState();
    }

    ScenePicture Picture()
    {
        Moravel::Graphics::RenderTarget* target = mScene->GetPerspectiveSceneTarget();
        ScenePicture picture;
        if (nullptr == target)
        {
            ADD_FAILURE() << "no scene picture";
            return picture;
        }
        picture.width = target->GetWidth();
        picture.height = target->GetHeight();
        std::vector<std::uint8_t> bottomUp(4u * picture.width * picture.height);
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target->GetOpenGLFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        const size_t row = 4u * picture.width;
        picture.rgba.resize(bottomUp.size());
        for (int y = 0; y < picture.height; ++y)
        {
            std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (picture.height - 1 - y)), row,
                        picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
        }
        return picture;
    }

    // The pixels of the picture just drawn that show the sea: those that change when the water is taken away
    // and the same moment is drawn again.
    std::vector<bool> Sea(const ScenePicture& withWater)
    {
        mScene->GetWater().SetVisible(false);
        DrawFrame(kNoStep);
        const std::vector<bool> sea = ChangedPixels(withWater, Picture(), 24);
        mScene->GetWater().SetVisible(true);
        return sea;
    }
};

// The opening frame draws the water where it belongs, under the road: the next frame, with the car and the
// camera where they were, shows the same picture. On the second race the water comes from the first track.
TEST_F(RacePictureTest, TheFirstFrameOfARaceShowsTheWholeTrack)
{
    for (int track : {1, 8})
    {
        OpenRace(track);
        const ScenePicture first = Picture();
        DrawFrame(kNoStep);
        EXPECT_LT(Share(ChangedPixels(first, Picture(), 24)), 0.005) << "track " << track;
    }
}

// Driving lowers the chase camera's view, so it sees the sea at flatter angles than at the start. At two
// moments 50 ms apart (3 s and 10 s into track 1) the sea seen in both changes only here and there, as a
// calm sea seen from a gliding camera does; broken into streaks it changed over large patches.
TEST_F(RacePictureTest, TheSeaChangesLittleBetweenNearbyMomentsOfTheMovingChaseCamera)
{
    OpenRace(1);
    DriveReplay("demo_steady_state_driving");
    int stepsDone = 0;
    for (int seconds : {3, 10})
    {
        // The last five steps run in the frame that draws the first moment.
        Steps(*mScene, seconds * 100 - 5 - stepsDone);
        DrawFrame(0.05f);
        const ScenePicture before = Picture();
        const std::vector<bool> seaBefore = Sea(before);
        DrawFrame(0.05f - kNoStep);
        const ScenePicture after = Picture();
        const std::vector<bool> seaAfter = Sea(after);
        stepsDone = seconds * 100 + 5;

        const std::vector<bool> changed = ChangedPixels(before, after, 8);
        size_t sea = 0;
        size_t seaChanged = 0;
        for (size_t i = 0; i < changed.size(); ++i)
        {
            if (seaBefore[i] && seaAfter[i])
            {
                ++sea;
                seaChanged += changed[i] ? 1 : 0;
            }
        }
        ASSERT_GT(sea, changed.size() / 4) << seconds << " s: the sea fills much of the view";
        EXPECT_LT(static_cast<double>(seaChanged) / sea, 0.02) << seconds << " s";
    }
}

// The start gate stands over the road ahead of the car: at the start its crossbeam is above the chase
// camera's view (none of its blue, 0x2A7AD4, shows); driving off, the car passes under it and the crossbeam
// shows its blue.
TEST_F(RacePictureTest, TheStartGateStandsAboveTheViewAndShowsItsBlueOnTheWay)
{
    const std::uint8_t blue[3] = {0x2A, 0x7A, 0xD4};
    // Pixels of the crossbeam's blue in a picture.
    const auto bluePixels = [&blue](const ScenePicture& picture)
    {
        int count = 0;
        for (int y = 0; y < picture.height; ++y)
        {
            for (int x = 0; x < picture.width; ++x)
            {
                count += LargestChannelDifference(picture.At(x, y), blue) <= 16 ? 1 : 0;
            }
        }
        return count;
    };
    OpenRace(1);
    EXPECT_LT(bluePixels(Picture()), kWidth * kHeight / 1000) << "the crossbeam above the view";

    DriveReplay("demo_steady_state_driving");
    Steps(*mScene, 90);
    DrawFrame(kNoStep);
    EXPECT_GT(bluePixels(Picture()), kWidth * kHeight / 100) << "the crossbeam in its colour";
}

#if VANTORRA_SDL_GAMEPADS
// A pad pulled out mid-race pauses the race, lets go of everything it held (no phantom throttle) and logs
// one line; plugged back in, it drives again once the player resumes (with the pad's Start).
TEST_F(GameplaySceneTest, APadPulledOutMidRacePausesAndLetsGo)
{
    namespace Pads = Moravel::System::Unstable;
    VantorraTest::VirtualGamepads pads;
    int pad = pads.AttachStandard("Racing pad");
    pads.Update();
    OpenRace(1);
    const auto padFrame = [this, &pads] {
        pads.Update();
        Frame();
        Step(*mScene);
    };
    const Corsaline::RacecarControllerInterface& controller = PhysicalCar().GetRacecarController();
    pads.Axis(pad, Pads::PadRightTrigger, 32767);
    pads.Axis(pad, Pads::PadLeftX, 32767);
    for (int frame = 0; frame < 10; ++frame)
    {
        padFrame();
    }
    ASSERT_EQ(255, controller.GetThrottleValue());
    ASSERT_GT(controller.GetSteeringValue(), 60000);
    ASSERT_TRUE(Car().mIsStarted);
    const float before = Car().GetTransform().m[12];

    VantorraTest::StandardOutputCapture capture;
    pads.Detach(pad);
    for (int frame = 0; frame < 30; ++frame)
    {
        padFrame();
    }
    const std::string log = capture.Finish();
    EXPECT_TRUE(mScene->IsPaused());
    EXPECT_TRUE(mScene->GetInterfaceScene().IsVisible());
    size_t lines = 0;
    for (size_t at = log.find("was pulled out"); at != std::string::npos; at = log.find("was pulled out", at + 1))
    {
        ++lines;
    }
    EXPECT_EQ(1u, lines) << log;
    // The race stands still, and nothing the pad held is still held.
    EXPECT_EQ(before, Car().GetTransform().m[12]);
    EXPECT_EQ(0, controller.GetThrottleValue());
    EXPECT_EQ(32767, controller.GetSteeringValue());

    // Back in: the race stays paused until the player resumes, then the pad drives.
    pad = pads.AttachStandard("Racing pad");
    pads.Axis(pad, Pads::PadRightTrigger, -32768);
    padFrame();
    EXPECT_TRUE(mScene->IsPaused());
    pads.Button(pad, Pads::PadStart, true);
    padFrame();
    pads.Button(pad, Pads::PadStart, false);
    padFrame();
    ASSERT_FALSE(mScene->IsPaused());
    pads.Axis(pad, Pads::PadRightTrigger, 32767);
    for (int frame = 0; frame < 5; ++frame)
    {
        padFrame();
    }
    EXPECT_EQ(255, PhysicalCar().GetRacecarController().GetThrottleValue());
}

// Pads the mapping database does not know, however few their buttons: the second button pauses the race
// and resumes it; one whose raw defaults find no throttle is told so on screen, with where to bind it; one
// that has them drives on them.
TEST_F(GameplaySceneTest, AnUnknownPadPausesWithItsBackButtonAndIsToldWhenItCannotDrive)
{
    const struct
    {
        VantorraTest::RawPadLayout layout;
        bool drives;
    } rows[] = {
        {{"Two-button pad", 2, 2, 0}, false},
        {{"Four-button pad", 2, 4, 1}, false},
        {VantorraTest::kXpadLayout, true},
    };
    VantorraTest::VirtualGamepads pads;
    OpenRace(1);
    const auto padFrame = [this, &pads]
    {
        pads.Update();
        Frame();
        Step(*mScene);
    };
    padFrame();
    EXPECT_FALSE(mScene->GetBindingHintText().IsVisible()) << "no pad";
    for (const auto& row : rows)
    {
        // Plugged in during the race: the bindings and the hint follow.
        const int pad = pads.AttachRaw(row.layout);
        const auto tap = [&](int button)
        {
            pads.Button(pad, button, true);
            padFrame();
            pads.Button(pad, button, false);
            padFrame();
        };
        padFrame();
        const std::string hint = mScene->GetBindingHintText().GetText();
        EXPECT_EQ(!row.drives, mScene->GetBindingHintText().IsVisible()) << row.layout.name;
        if (!row.drives)
        {
            EXPECT_EQ(std::string("Gamepad 1 (") + row.layout.name +
                          ") has no throttle binding: pause, then Settings > Controls to bind it.",
                      hint);
        }
        // The first stick steers on every one of them.
        pads.Axis(pad, 0, -32767);
        padFrame();
        padFrame();
        EXPECT_LT(PhysicalCar().GetRacecarController().GetSteeringValue(), 30000) << row.layout.name;
        pads.Axis(pad, 0, 0);
        if (row.drives)
        {
            pads.Button(pad, 5, true);
            for (int frame = 0; frame < 60; ++frame)
            {
                padFrame();
            }
            EXPECT_EQ(255, PhysicalCar().GetRacecarController().GetThrottleValue()) << row.layout.name;
            pads.Button(pad, 5, false);
            padFrame();
        }
        tap(1);
        EXPECT_TRUE(mScene->IsPaused()) << row.layout.name;
        EXPECT_TRUE(mScene->GetInterfaceScene().IsVisible()) << row.layout.name;
        tap(1);
        EXPECT_FALSE(mScene->IsPaused()) << row.layout.name;
        // Pulled out, the race pauses; Escape goes on.
        pads.Detach(pad);
        padFrame();
        TapKey(Moravel::Application::Key::Escape);
        ASSERT_FALSE(mScene->IsPaused());
    }

    // A back button bound to driving (button 6 the brake, as on pads with L2 there) drives and does not
    // pause; the others still do.
    Vantorra::GetUserSettings().control_brake_pad = "j0_6";
    const int pad = pads.AttachRaw(VantorraTest::kPlayStationLayout);
    const auto tap = [&](int button)
    {
        pads.Button(pad, button, true);
        padFrame();
        pads.Button(pad, button, false);
        padFrame();
    };
    padFrame();
    tap(6);
    EXPECT_FALSE(mScene->IsPaused()) << "the brake";
    tap(11);
    EXPECT_TRUE(mScene->IsPaused()) << "button 11";
    tap(11);
    EXPECT_FALSE(mScene->IsPaused());
    Vantorra::ResetUserSettingsToDefaults();
}

// A binding made on a pad the mapping database does not know belongs to that pad: made while it was the
// second pad, it still drives when the pad is plugged in alone (in the first slot). A binding of the older
// form names the slot and keeps reading the slot.
TEST_F(GameplaySceneTest, AnUnknownPadsBindingFollowsThePadToAnotherSlot)
{
    namespace Pads = Moravel::System::Unstable;
    const VantorraTest::RawPadLayout layout = {"Two-button pad", 2, 2, 0};
    VantorraTest::VirtualGamepads pads;
    OpenRace(1);
    const auto padFrame = [this, &pads]
    {
        pads.Update();
        Frame();
        Step(*mScene);
    };
    for (const bool owned : {true, false})
    {
        const int standard = pads.AttachStandard("Racing pad");
        int pad = pads.AttachRaw(layout);
        pads.Update();
        ASSERT_EQ(2u, Pads::InputDeviceManager::GetConnectedCount());
        const std::string identity = Vantorra::GetPadIdentity(1);
        ASSERT_FALSE(identity.empty());
        // Bound while the pad is the second one; the race makes its bindings as the pads come.
        Vantorra::GetUserSettings().control_throttle_pad =
            owned ? Vantorra::WithPadOwner("j1_0", identity) : std::string("j1_0");
        padFrame();
        const auto throttleOf = [&](int button)
        {
            pads.Button(pad, button, true);
            for (int frame = 0; frame < 60; ++frame)
            {
                padFrame();
            }
            const int value = PhysicalCar().GetRacecarController().GetThrottleValue();
            pads.Button(pad, button, false);
            padFrame();
            return value;
        };
        EXPECT_EQ(255, throttleOf(0)) << "second slot, owned " << owned;
        EXPECT_FALSE(mScene->GetBindingHintText().IsVisible()) << mScene->GetBindingHintText().GetText();

        // Both pulled out, the unknown one plugged in alone: it takes the first slot.
        pads.Detach(standard);
        pads.Detach(pad);
        padFrame();
        pad = pads.AttachRaw(layout);
        padFrame();
        ASSERT_EQ(identity, Vantorra::GetPadIdentity(0));
        TapKey(Moravel::Application::Key::Escape);
        ASSERT_FALSE(mScene->IsPaused());
        EXPECT_EQ(owned ? 255 : 0, throttleOf(0)) << "alone, owned " << owned;
        EXPECT_EQ(!owned, mScene->GetBindingHintText().IsVisible()) << owned;
        pads.Detach(pad);
        padFrame();
        TapKey(Moravel::Application::Key::Escape);
        ASSERT_FALSE(mScene->IsPaused());
    }
    Vantorra::ResetUserSettingsToDefaults();
}
#endif

} // namespace
