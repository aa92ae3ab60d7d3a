/*
 * Runs a race from its opening to its finish: it builds the physical world and car, steps them at
 * a fixed rate, times the run and saves its result. Fixed steps advance the race and decide
 * restarts and the finish, while frame updates handle pausing, cameras, sound and the on-screen
 * figures. Both paths share the car pointer, which is null outside a race, and the paused flag,
 * which stops the race steps but not the frame updates. OnOpen must build the world, track,
 * controller and car in that order before Restart can begin an attempt. OnClose takes them down
 * with the world last.
 */
#include "scenes/gameplay_scene.h"

#include "corsaline/corsaline_core.h"
#include "corsaline/player_racecar_controller.h"
#include "entities/racecar_entity.h"
#include "entities_2d/control_icon.h"
#include "entities_2d/interface_scene_links.h"
#include "game/driving_bindings.h"
#include "game/input_bindings.h"
#include "game/menu_navigation.h"
#include "game/player_profile.h"
#include "game/race_result.h"
#include "game/track_manager.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "renderer/blur_post_process.h"
#include "renderer/camera_shake.h"
#include "scenes/game_startup.h"
#include "scenes/gameplay_interface_scene.h"
#include "scenes/scene_manager.h"
#include "scenes/world_island_scene.h"
#include "scenes/world_shaders.h"

namespace Vantorra
{

using Moravel::Core::uint32;
using Moravel::Math::Vector3;

namespace
{

// Both planes go to the base scene's camera and to the chase camera, which UpdateCamera assigns
// over the scene camera, so the two must agree.
const float kNearPlane = 2.0f;
const float kFarPlane = 500.0f;
const uint32 kCursorMilliseconds = 2000;
const uint32 kMusicPauseMilliseconds = 2000;
const Moravel::Graphics::Color kRaceTextShadowColor(0xff202020);
const Moravel::Graphics::Color kPenaltyColor(0xffe14949);
const char* const kLifeFullIcon = "data/interface/life_full_icon.png";
const char* const kLifeEmptyIcon = "data/interface/life_empty_icon.png";
const char* const kColorTable = "data/textures/color_table.png";
// The texture is bound to this unit and the samplers of both world shaders are pointed at it, so
// one constant has to serve both.
const Moravel::Core::uint8 kColorTableUnit = 9;
// The free-flight camera's speeds in metres per second: slow for looking closely, fast with Shift.
const float kFlyingSpeed = 2.5f;
const float kFastFlyingSpeed = 50.0f;

// One colour table for every gameplay scene of the process.
Moravel::Graphics::TextureHandle theColorTableTexture = Moravel::Graphics::TextureHandle::InvalidHandle();
// Counts the updates of every gameplay scene; the world shaders animate with it.
int theFrameCounter = 0;

Moravel::Graphics::Sprite LifeSprite(const char* file)
{
    return Moravel::Graphics::Sprite(file, 0, 0, 0, 0);
}

void ShowCursor(bool show)
{
    // Does nothing when there is no application object, so a scene can also be opened and closed
    // without one.
    if (nullptr != theGameApplication)
    {
        theGameApplication->ShowMouseCursor(show);
    }
}

Vector3 TranslationOf(const Moravel::Math::Matrix4& transform)
{
    // Elements 12, 13 and 14 of the matrix hold its translation; the car's fall check, finish
    // check and camera target all start from this position.
    return Vector3(transform.m[12], transform.m[13], transform.m[14]);
}

// The engine's default shadows; only the single-pass choice follows the player's settings.
Galvanor::Graphics::ShadowSettings MakeShadowSettings(bool singlePass)
{
    Galvanor::Graphics::ShadowSettings settings;
    settings.singlePass = singlePass;
    return settings;
}

} // namespace

// Only what lasts across races is set up here: cameras, HUD graphics, shaders and the shared
// colour table. The world, the track and the car wait for OnOpen, so mRacecar starts as null and
// the methods that may run before then test it.
GameplayScene::GameplayScene()
    : Galvanor::Game::GameScene(Moravel::Graphics::ScreenAspectRatio() * kWorldVerticalFieldOfView, false,
                                kNearPlane, kFarPlane),
      mInterfaceScene(new GameplayInterfaceScene()), mSettings(GetUserSettings()),
      mChaseCamera(1.0471976f, 13.0f), mWater(theWaterEffectShader), mRacecar(nullptr),
      mGhost("data/meshes/racecar/ghost_racecar.msh", 3), mRaceGhostTime(0), mRaceGhostTrack(0),
      mLifeIcons{LifeSprite(kLifeFullIcon), LifeSprite(kLifeFullIcon), LifeSprite(kLifeFullIcon)},
      mTimerIcon("game_icons_sheet", "icon_timer"), mCountdownText("", "", kRaceTextShadowColor, 60.0f),
      mRaceTimeText("", "data/courier-prime-bold-italic.ttf", kRaceTextShadowColor, 35.0f),
      mPenaltyText("", "", kRaceTextShadowColor, 25.0f), mBindingHintText("", "", kRaceTextShadowColor, 25.0f),
      mPauseAction(Moravel::Application::Key::Escape),
      mPadDisconnections(Moravel::System::Unstable::InputDeviceManager::GetDisconnectionCount()),
      mCursorTimer(kCursorMilliseconds), mMusicTimer(0), mWreckTimer(kWreckMilliseconds), mTrackNumber(1),
      mPerfectRunSelected(false), mPaused(false), mRaceArmed(false), mLastFinishTime(0),
      mDomeCamera(-2.0f, 5.0f, 1.0f, 5.0f), mCameraMode(kChaseCameraMode)
{
    mDomeCamera.SetOrbitValues(0.0f, 2.0f, 4.0f);
    mDroneCamera.SetFlightSettings(250.0f, 0.7853982f, 0.8f, 5.0f);
    mChaseCamera.SetAngles(1.1344640f, 0.9599311f);
    mChaseCamera.SetDistances(10.0f, 15.0f);
    mChaseCamera.SetSpeedRange(0.0f, 8.9408f);
    mChaseCamera.SetNearAndFar(kNearPlane, kFarPlane);
    AddMenuBackButtons(mBackAction);
    mCountdownText.SetVisible(false);

    AddGraphic(mTimerIcon);
    AddGraphic(mCountdownText);
    AddGraphic(mRaceTimeText);
    AddGraphic(mPenaltyText);
    AddGraphic(mBindingHintText);
    for (Moravel::Graphics::Sprite& icon : mLifeIcons)
    {
        AddGraphic(icon);
    }
    AddGraphic(*mInterfaceScene);

    // The handle belongs to the whole process, so the first scene loads the texture, later scenes
    // find it valid and the destructor leaves it alone.
    if (!theColorTableTexture.IsValid())
    {
        theColorTableTexture = Moravel::Graphics::theTextureManager.CreateTextureFromFile(kColorTable, true);
    }
    mWater.SetVisible(false);
    DisableAmbientOcclusion();
    SetHighDetailShader(theHighDetailShader);
    SetLowDetailShader(theLowDetailShader);
}

// Repeats the teardown of OnClose for a scene destroyed while still open. After a normal close the
// car is null and the world is gone, so these steps find nothing left to free.
GameplayScene::~GameplayScene()
{
    // The entities hold bodies of the world: they go first.
    mEntityManager.RemoveAllEntities();
    delete mRacecar;
    mRacecar = nullptr;
    if (mPhysicalWorld.IsWorldCreated())
    {
        mPhysicalWorld.DestroyWorld();
    }
    // The base class outlives the members of this one, so the interface scene leaves the base's
    // graphics before its owner deletes it.
    RemoveGraphic(mInterfaceScene.get());
}

// Keeps a chosen ghost for later; LoadPlaybackGhost uses it at the next OnOpen, and only when
// trackNumber is the track being raced. A timeMs of 0 means there is no time to beat, as
// SaveAndReloadGhost reads it.
void GameplayScene::SetRaceGhost(const std::string& ghostFile, uint32 timeMs, int trackNumber)
{
    mRaceGhostFile = ghostFile;
    mRaceGhostTime = timeMs;
    mRaceGhostTrack = trackNumber;
}

void GameplayScene::ClearRaceGhost()
{
    SetRaceGhost("", 0, 0);
}

// Valid only between OnOpen, which creates the car, and OnClose, which deletes it. The returned
// reference must not be kept past the close or the next opening.
RacecarEntity& GameplayScene::GetRacecar()
{
    if (nullptr == mRacecar)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Racecar access is invalid.");
    }
    return *mRacecar;
}

// Multiplies the factor by the screen's aspect ratio, so a wider window sees more to the sides: at
// an aspect of 1.5, a factor of 0.8 gives 1.2.
float GameplayScene::GetFieldOfView(const float& factor) const
{
    return Moravel::Graphics::ScreenAspectRatio() * factor;
}

float GameplayScene::GetFieldOfView() const
{
    return GetFieldOfView(kWorldVerticalFieldOfView);
}

// ---- Opening and closing ----

void GameplayScene::OnOpen()
{
    // The order below matters: the world must exist before the track loads into it, the world's
    // car 0 needs its controller before the bindings are applied, and the car entity must exist
    // before Restart places it at the track's start.
    Galvanor::Game::GameScene::OnOpen();
    mCameraMode = kChaseCameraMode;
    // Drops a music pause left running by the finish of an earlier race, which would otherwise end
    // in the middle of this one.
    mMusicTimer = 0;
    // Only a pad pulled out during this race pauses it.
    mPadDisconnections = Moravel::System::Unstable::InputDeviceManager::GetDisconnectionCount();
    RacecarAudio::PlayGameMusic();

    // Entities from an earlier opening are removed from all three places before this race adds its
    // own.
    mEntityManager.RemoveAllEntities();
    mInterfaceScene->RemoveAllEntities();
    RemoveAllEntities();

    mTrackDisplay.mTitle.SetText(TrackManager::GetTrackTitle(mTrackNumber));
    mTrackDisplay.Show();
    mTrophiesDisplay.SetTimes(Corsaline::Core::TimeToString(TrackManager::GetTrophyTime(mTrackNumber, TrackState::Gold)),
                              Corsaline::Core::TimeToString(TrackManager::GetTrophyTime(mTrackNumber, TrackState::Silver)),
                              Corsaline::Core::TimeToString(TrackManager::GetTrophyTime(mTrackNumber, TrackState::Bronze)));
    mTrophiesDisplay.Show();

    mPhysicalWorld.CreateWorld(Physics::CollisionMesh());
    // Unowned entities stay the property of this scene: the racetrack and the water are members,
    // and the car is deleted by hand in OnClose.
    mEntityManager.AddUnownedEntity(&mRacetrack);
    // Forced, because the comparison with mSettings would skip shadows and particles whose
    // settings have not changed since the last race.
    ApplyGraphicsSettings(true);
    ResumeFromPause();
    // Only leaving the window during this race pauses it.
    mWindowLeaves = Moravel::Game::GameApplication::GetWindowLeaveCount();

    mRacetrack.LoadTrack(TrackManager::GetTrackFilepath(mTrackNumber), mPhysicalWorld);
    LoadPlaybackGhost();

    std::unique_ptr<Corsaline::RacecarControllerInterface> controller(new Corsaline::PlayerRacecarController());
    // ApplyControlBindings looks for a player controller on car 0 and gives up without one, so the
    // swap has to come first.
    mPhysicalWorld.GetRacecar(0).SwapRacecarController(controller);
    ApplyControlBindings();

    RacecarEntity* previous = mRacecar;
    mRacecar = new RacecarEntity(&mPhysicalWorld, &mPhysicalWorld.GetRacecar(0));
    delete previous;
    mEntityManager.AddUnownedEntity(mRacecar);

    mInterfaceScene->HideOverlays();
    mEntityManager.AddUnownedEntity(&mWater);
    mLastFinishTime = 0;
    // Comes after the track, controller and car are in place, since it resets all three and points
    // the chase camera at the car.
    Restart();

    ShowCursor(false);
    GetLighting().Apply();
    mWater.SetVisible(true);
}

// A ghost chosen through SetRaceGhost wins if it belongs to this track. Otherwise the track's own
// best is followed, taken from the perfect runs when mPerfectRunSelected is set.
void GameplayScene::LoadPlaybackGhost()
{
    if (mRaceGhostTrack == mTrackNumber && !mRaceGhostFile.empty())
    {
        LoadRaceGhost(mGhost, mRaceGhostFile);
    }
    else
    {
        LoadRaceGhost(mGhost, GetGhostOfBest(mTrackNumber, mPerfectRunSelected));
    }
}

void GameplayScene::OnClose()
{
    RacecarAudio::PlayMenuMusic();
    mRacetrack.ClearTrack();
    // The car, its debris and the track objects hold bodies of the world: they go before it.
    mEntityManager.RemoveAllEntities();
    delete mRacecar;
    // Null marks the race as closed: OnSimulate, UpdateSound and the two automatic pauses test the
    // pointer and do nothing without a car.
    mRacecar = nullptr;
    mPhysicalWorld.DestroyWorld();
    mWater.SetVisible(false);
    ShowCursor(true);
    Galvanor::Game::GameScene::OnClose();
}

// ---- Attempts ----

void GameplayScene::Restart()
{
    // Finish turns the one-off sounds off, so each new attempt has to turn them on again.
    mRacecarAudio.mOneOffsEnabled = true;
    mRaceTimeText.SetText("");
    mPenaltyText.SetText("");
    Galvanor::Graphics::theParticleManager.ClearParticles();

    if (nullptr != mRacecar)
    {
        mRacecar->ResetRacecar(mRacetrack.GetStartTransform());
    }
    mRacetrack.ResetTrackObjects();
    // Lets the engine and skid sounds run again; Finish clears the flag to quiet them while the
    // finish overlay is up.
    mRaceArmed = true;
    // A restart can come from the pause overlay, and without this the new attempt would begin with
    // its steps, sounds and particles still paused.
    ResumeFromPause();

    // Refilled for each attempt, because the wreck delay may have been partly or wholly used up by
    // the last one.
    mWreckTimer = kWreckMilliseconds;
    mInterfaceScene->HideOverlays();
    // The recording starts again with the attempt, while the ghost being followed is kept and only
    // played from its beginning.
    mGhost.ClearRecording();
    mGhost.RestartPlayback();
    mTrackDisplay.Show();
    mTrophiesDisplay.Show();
    if (mPhysicalWorld.IsWorldCreated())
    {
        mPhysicalWorld.GetRacecar(0).GetRacecarController().Reset(false);
        // Follows the car's reset, so the camera starts from the new position and not from where
        // the last attempt ended.
        mChaseCamera.Reset(mPhysicalWorld.GetRacecar(0));
    }
}

// Leaves the overlay to the caller, so Resume, Restart and UpdatePauseAction can share it. Sounds,
// bindings and particles are touched only if the race was really paused, and the flag is cleared
// either way.
void GameplayScene::ResumeFromPause()
{
    if (mPaused)
    {
        mRacecarAudio.ResumeSounds();
        // The controls may have been changed in the settings screen during the pause, and this is
        // where the race takes them up.
        ApplyControlBindings();
        Galvanor::Graphics::SetParticlesPaused(false);
    }
    mPaused = false;
}

void GameplayScene::Resume()
{
    ResumeFromPause();
}

// Stops the race through mPaused, which OnSimulate reads at its next step. It does not check for
// an overlay already shown, so its callers in this scene do that first.
void GameplayScene::PauseGame()
{
    mPaused = true;
    mInterfaceScene->ShowPause();
    Galvanor::Graphics::SetParticlesPaused(true);
    mRacecarAudio.PauseSounds();
}

void GameplayScene::PauseWhenTheWindowIsLeft()
{
    const Moravel::Core::uint32 leaves = Moravel::Game::GameApplication::GetWindowLeaveCount();
    if (leaves == mWindowLeaves)
    {
        return;
    }
    // The new count is stored even when no pause follows. Leaving the window during the finish
    // overlay is therefore used up, and does not pause the next attempt.
    mWindowLeaves = leaves;
    // Not over an overlay already shown (the pause itself, the finish).
    if (!mPaused && !mInterfaceScene->IsVisible() && nullptr != mRacecar)
    {
        PauseGame();
    }
}

// Asks the gameplay scene that is already built for its track and falls back to track 1 when there
// is none; it does not build one.
int GameplayScene::FindTrackOfNextRace()
{
    const GameplayScene* race = SceneManager::FindBuiltScene<GameplayScene>(kGameplayScene);
    return nullptr != race ? race->GetTrackNumber() : 1;
}

// Advances by one track, or goes to the victory scene from the last: with 10 tracks, finishing
// track 9 opens track 10 and finishing track 10 ends the game.
void GameplayScene::GoToNextTrack()
{
    if (mTrackNumber >= TrackManager::GetNumberOfTracks())
    {
        SceneManager::ChangeToScene(kGameVictoryScene);
        return;
    }
    InterfaceSceneLinksInterface* links = GetInterfaceSceneLinks();
    if (nullptr != links)
    {
        // The menus are told of the next track as well, so their selection matches the race about
        // to open.
        links->SelectTrack(mTrackNumber + 1, false);
        links->SetInformationTrack(mTrackNumber + 1, false);
    }
    // Raised before the scene change because OnOpen loads whichever track this number names.
    ++mTrackNumber;
    SceneManager::ChangeToScene(kGameplayScene);
}

void GameplayScene::SaveGhost(const std::string& path)
{
    mGhost.SaveToFile(path);
}

// Saves the run, then follows it in later attempts only if it beats the chosen ghost or no ghost
// time is set. Against a ghost of 60000 ms, a run of 58000 is loaded and one of 60000 is not.
void GameplayScene::SaveAndReloadGhost(const std::string& path, uint32 timeMs)
{
    mGhost.SaveToFile(path);
    if (0 == mRaceGhostTime || timeMs < mRaceGhostTime)
    {
        mGhost.LoadFromFile(path);
    }
}

// ---- Fixed steps ----

void GameplayScene::OnSimulate()
{
    mInterfaceScene->OnSimulate();
    // The zero test makes each timer act once when it runs out and then rest. Both timers stand
    // before the pause test, so the music and the cursor keep their timing while the race is
    // paused.
    if (!mMusicTimer.IsZero() && mMusicTimer.DecrementStep())
    {
        RacecarAudio::ResumeMusic();
    }
    if (!mCursorTimer.IsZero() && mCursorTimer.DecrementStep())
    {
        ShowCursor(false);
    }
    if (nullptr == mRacecar)
    {
        return;
    }
    if (mPaused)
    {
        // The controller is still read during a pause so that the reset control can restart the
        // race from the pause overlay. With the settings screen open the request is not acted on
        // here.
        mRacecar->UpdateController();
        if (mRacecar->mIsResetRequested && !mInterfaceScene->IsSettingsScreenOpen())
        {
            Restart();
        }
        return;
    }
    SimulateRace();
}

// Advances one fixed step: entities and ghost first, then physics, then the checks for finish,
// fall, wreck and reset. The finish is checked before the fall, so a car that crosses the line and
// drops in the same step still finishes.
void GameplayScene::SimulateRace()
{
    Galvanor::Game::GameScene::OnSimulate();
    mEntityManager.Simulate();
    mTrackDisplay.Simulate();
    mTrophiesDisplay.Simulate();

    // Taken before the physics step, so the ghost records the car's position at the start of each
    // step, and only while the clock of a started, unfinished run matters.
    const bool racing = mRacecar->mIsStarted && !mRacecar->mIsFinished;
    if (racing)
    {
        mGhost.RecordSample(mRacecar->GetTransform());
        mGhost.UpdatePlayback();
        mTrackDisplay.Hide();
        mTrophiesDisplay.Hide();
    }

    Vector3 before;
    Vector3 after;
    StepPhysics(before, after);

    if (!mRacecar->mIsFinished)
    {
        // Set by the finish test and handed on to Finish, which uses it to time the crossing more
        // finely than a whole step.
        float fraction = 1.0f;
        if (mRacetrack.HasCrossedFinishLine(before, after, fraction))
        {
            Finish(fraction);
        }
    }

    // Tests mIsFinished afresh because Finish may have set it a few lines above, and a finished
    // run must not restart by itself.
    if (mRacecar->mIsStarted && !mRacecar->mIsFinished)
    {
        if (after.y < kFallHeight)
        {
            Restart();
        }
        else if (0 == mRacecar->mShells && mWreckTimer.DecrementStep())
        {
            Restart();
        }
    }
    // Stands outside the test above, so the reset control also works before the start and after
    // the finish.
    if (mRacecar->mIsResetRequested)
    {
        Restart();
    }
    // The chase camera stops following once the run is finished and keeps its last view behind the
    // finish overlay.
    if (!mRacecar->mIsFinished)
    {
        mChaseCamera.Update(mPhysicalWorld.GetRacecar(0));
    }
}

// Takes the car's position on both sides of the physics step, which gives the finish test the path
// travelled and not just the end point. The entity's transform is brought up to date in between,
// for drawing, sound and the next ghost sample.
void GameplayScene::StepPhysics(Vector3& before, Vector3& after)
{
    Physics::PhysicalRacecarInterface& racecar = mPhysicalWorld.GetRacecar(0);
    before = TranslationOf(racecar.GetTransform());
    mPhysicalWorld.Simulate();
    mRacecar->SetTransform(racecar.GetTransform());
    after = TranslationOf(racecar.GetTransform());
}

// Fixes the final time, records and saves the result, then shows the finish overlay or the
// credits. It must run once per attempt, and SetFinished comes first so that SimulateRace does not
// call it again.
void GameplayScene::Finish(float fraction)
{
    mRacecar->SetFinished();
    mTrackDisplay.Show();
    mTrophiesDisplay.Show();

    const BestGhostPaths paths = GetBestGhostPaths(mTrackNumber);
    // Both bests are read before RecordRaceResult puts this run in the table; read later, a new
    // best would be compared with itself.
    const uint32 bestTime = TrackManager::GetBestTime(mTrackNumber);
    const uint32 bestPerfectTime = TrackManager::GetBestPerfectTime(mTrackNumber);

    mRacecar->mSubStepTime = FinishSubStepMilliseconds(fraction);
    // Built from the race clock, the penalties and the part-step from the crossing, so two runs
    // that end in the same step can still differ.
    const uint32 finishTime = ComputeFinishTime(mRacecar->mRaceTime.GetMilliseconds(),
                                                mRacecar->mPenaltyTime.GetMilliseconds(),
                                                mRacecar->mSubStepTime.GetMilliseconds());
    mLastFinishTime = finishTime;
    const bool perfectRun = mRacecar->mIsPerfectRun;

    const GhostDecision ghosts =
        DecideGhosts(bestTime, bestPerfectTime, finishTime, perfectRun, mPerfectRunSelected, mRaceGhostTime);
    // Compared with the state after recording, so the credits open only for the run that completes
    // the unlocking and not for every later finish.
    const bool wasEverythingUnlocked = TrackManager::IsEverythingUnlocked();
    TrackManager::RecordRaceResult(mTrackNumber, finishTime, perfectRun, paths.normal, paths.perfect);
    // A new best's ghost waits beside its file until the profile holding the new time is on disk. When the
    // profile cannot be saved, the result stays in the table for the next save point and the ghost waits.
    const bool saved = SaveRaceResult(mGhost, ghosts, paths, finishTime, TrackManager::SaveProfile);
    // Reloaded after the save, since this run may just have replaced the best's ghost that the
    // next attempt should follow.
    if (ghosts.reloadFromNormal)
    {
        LoadRaceGhost(mGhost, GetGhostOfBest(mTrackNumber, false));
    }
    if (ghosts.reloadFromPerfect)
    {
        LoadRaceGhost(mGhost, GetGhostOfBest(mTrackNumber, true));
    }

    // The victory sound is started before one-offs are turned off, and the music stays paused
    // until OnSimulate has counted mMusicTimer down.
    RacecarAudio::PlayOneOff("victory");
    RacecarAudio::PauseMusic();
    mRacecarAudio.mOneOffsEnabled = false;
    mMusicTimer = kMusicPauseMilliseconds;
    mRaceArmed = false;

    if (!wasEverythingUnlocked && TrackManager::IsEverythingUnlocked())
    {
        SceneManager::ChangeToScene(kCreditsScene);
    }
    else
    {
        mInterfaceScene->ShowFinish(finishTime, mTrackNumber, perfectRun);
        if (!saved)
        {
            // Has to follow ShowFinish, because it rebuilds the overlay from the run kept there.
            mInterfaceScene->ShowProgressNotSaved();
        }
    }
}

// ---- Frames ----

void GameplayScene::OnUpdate(float deltaTime)
{
    // Set every frame because the window's shape can change during a race.
    mChaseCamera.SetFieldOfView(GetFieldOfView());
    int dx = 0;
    int dy = 0;
    if (Moravel::Game::Input::GetMouseMovement(dx, dy))
    {
        ShowCursor(true);
        // Each movement starts the wait again, so the cursor hides only after 2000 ms without any.
        mCursorTimer = kCursorMilliseconds;
    }

    Galvanor::Game::GameScene::OnUpdate(deltaTime);
    mEntityManager.Update(deltaTime);
    // The track's title keeps clear of the trophy rows beside it in narrow windows.
    mTrackDisplay.KeepLeftOf(mTrophiesDisplay.GetLeftEdge());
    mTrackDisplay.Update(deltaTime);
    mTrophiesDisplay.Update(deltaTime);

    mGhost.SetVisible(mSettings.show_ghost || !mRaceGhostFile.empty());
    mGhost.Update();
    PauseWhenTheWindowIsLeft();

    // Settings can be changed from the pause overlay, so their effect is applied while it is up
    // and shows behind it at once.
    if (mInterfaceScene->IsVisible() && !mInterfaceScene->IsFinishShown())
    {
        ApplyGraphicsSettings(false);
    }
    mWater.FollowCamera(mChaseCamera);
    // Comes after the window check; if that has just paused the race, this finds it paused and
    // does not pause it twice.
    PauseOnPadPulledOut();
    FollowPadChanges();
    UpdatePauseAction();

    theCameraShake.Update(deltaTime);
    SetViewOffsetTransform(theCameraShake.GetShakeTransform());
    UpdateSound();
    UpdateCamera(deltaTime);
    UpdateHud();
    UpdateWorldShaderUniforms();
}

void GameplayScene::UpdateCamera(float deltaTime)
{
    mCameraController.Update(deltaTime);
    // A reference to the scene's own camera, so the assignments below overwrite its values with
    // those of the camera in use. The casts pick out the base part that the cameras have in
    // common.
    Galvanor::Graphics::Camera& camera = GetCamera();
    switch (mCameraMode)
    {
    case kFlyingCameraMode:
        mFlyingCamera.SetMovementSpeed(Moravel::Game::Input::IsKeyDown(Moravel::Application::Key::Shift)
                                           ? kFastFlyingSpeed
                                           : kFlyingSpeed);
        mFlyingCamera.Update(mCameraController, deltaTime);
        camera = static_cast<const Galvanor::Graphics::Camera&>(mFlyingCamera);
        break;
    case kDomeCameraMode:
        mDomeCamera.SetTargetPosition(GetCarPosition());
        mDomeCamera.Update(mCameraController, deltaTime);
        camera = static_cast<const Galvanor::Graphics::Camera&>(mDomeCamera);
        break;
    case kDroneCameraMode:
        mDroneCamera.SetTargetPosition(GetCarPosition());
        mDroneCamera.Update(mCameraController, deltaTime);
        camera = static_cast<const Galvanor::Graphics::Camera&>(mDroneCamera);
        break;
    default:
        camera = static_cast<const Galvanor::Graphics::Camera&>(mChaseCamera);
        break;
    }
}

void GameplayScene::SetCameraMode(int mode)
{
    if (mode < kChaseCameraMode || mode > kDroneCameraMode)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "mvExternalError: Expected a camera mode from 0 to 3, not %d.", mode);
        return;
    }
    // The chase camera takes no input from the camera controller, so the bindings are read only
    // when one of the other modes is chosen. Choosing a mode again picks up changed bindings.
    if (mode != kChaseCameraMode)
    {
        ApplyCameraControllerBindings();
    }
    // The free-flight and drone cameras take off from the current view, not from their own starting points,
    // which lie far from any track.
    const Galvanor::Graphics::Camera& view = GetCamera();
    if (kFlyingCameraMode == mode)
    {
        mFlyingCamera.SetPosition(view.GetPosition());
        mFlyingCamera.SetForward(view.GetForward());
    }
    else if (kDroneCameraMode == mode)
    {
        mDroneCamera.SetPosition(view.GetPosition());
        mDroneCamera.SetForward(view.GetForward());
    }
    mCameraMode = mode;
}

// Works like the window check, with its own count: the count is stored even if an overlay prevents
// the pause, so one disconnection is answered at most once.
void GameplayScene::PauseOnPadPulledOut()
{
    const Moravel::Core::uint32 disconnections = Moravel::System::Unstable::InputDeviceManager::GetDisconnectionCount();
    if (disconnections == mPadDisconnections)
    {
        return;
    }
    mPadDisconnections = disconnections;
    if (!mPaused && !mInterfaceScene->IsVisible() && nullptr != mRacecar)
    {
        PauseGame();
    }
}

// Settles what back and pause do in each state. Back only closes the pause overlay; pause opens
// it, closes it, or leaves the finish overlay for the level select. While the settings screen is
// open neither acts here.
void GameplayScene::UpdatePauseAction()
{
    if (mBackAction.IsReleased() && mPaused && mInterfaceScene->IsVisible() && !mInterfaceScene->IsFinishShown() &&
        !mInterfaceScene->IsSettingsScreenOpen())
    {
        ResumeFromPause();
        mInterfaceScene->HideOverlays();
        // Without this return, a button found in both actions would close the overlay and then,
        // seeing none, pause the race again in the same frame.
        return;
    }
    if (!mPauseAction.IsReleased() || mInterfaceScene->IsSettingsScreenOpen())
    {
        return;
    }
    if (mInterfaceScene->IsFinishShown())
    {
        WorldIslandScene::SetChildScene(kLevelSelectScene);
        SceneManager::ChangeToScene(kWorldIslandScene);
    }
    else if (!mInterfaceScene->IsVisible())
    {
        PauseGame();
    }
    else
    {
        ResumeFromPause();
        mInterfaceScene->HideOverlays();
    }
}

void GameplayScene::UpdateSound()
{
    if (nullptr == mRacecar)
    {
        return;
    }
    mRacecarAudio.mListenerPosition = GetCarPosition();
    // Skidding is silent once the race is no longer armed, even if the finished car is still
    // sliding.
    mRacecarAudio.SetSkidVolume(mRaceArmed ? mRacecar->ComputeDriftAmount() : 0.0f);
    mRacecarAudio.UpdateEngine(mPhysicalWorld.GetRacecar(0), mRaceArmed);
}

Vector3 GameplayScene::GetCarPosition() const
{
    return nullptr != mRacecar ? TranslationOf(mRacecar->GetTransform()) : Vector3(0.0f, 0.0f, 0.0f);
}

void GameplayScene::UpdateHud()
{
    // Read from the live settings, so hiding the HUD takes effect in the next frame. The track
    // title and trophy times stay visible, since they follow their own showing and hiding.
    if (!GetUserSettings().show_hud)
    {
        for (Moravel::Graphics::Sprite& icon : mLifeIcons)
        {
            icon.SetVisible(false);
        }
        mRaceTimeText.SetVisible(false);
        mTimerIcon.SetVisible(false);
        mPenaltyText.SetVisible(false);
        mCountdownText.SetVisible(false);
        mTrophiesDisplay.SetVisible(true);
        mTrackDisplay.SetVisible(true);
        return;
    }
    if (nullptr == mRacecar)
    {
        return;
    }
    UpdateLifeIcons();
    const float width = Moravel::Graphics::ScreenWidth();
    mTimerIcon.SetOrigin(Moravel::Graphics::CenterRight, Moravel::Math::Vector2(0.0f, 0.0f));
    mTimerIcon.SetScale(0.25f);
    // The origin is the middle of the right edge, so half the scaled height is added to the
    // margin: an icon 128 pixels high sits at 128 * 0.25 * 0.5 + 20 = 36.
    mTimerIcon.SetPosition(width - 20.0f, mTimerIcon.GetPixelHeight() * 0.25f * 0.5f + 20.0f);
    mTimerIcon.SetVisible(true);

    mRaceTimeText.SetText(Corsaline::Core::TimeToString(
        ComputeDisplayedRaceTime(mRacecar->mRaceTime.GetMilliseconds(), mRacecar->mSubStepTime.GetMilliseconds())));
    mRaceTimeText.SetOrigin(Moravel::Graphics::CenterRight, Moravel::Math::Vector2(0.0f, 0.0f));
    // Placed to the left of the timer icon, so the icon's scale and position must be set first. On
    // a screen 1920 wide with a 128 pixel icon, the text ends at 1920 - 40 - 32 = 1848.
    mRaceTimeText.SetPosition(width - 20.0f - 20.0f - mTimerIcon.GetPixelWidth() * mTimerIcon.GetScale().x,
                              mTimerIcon.GetPosition().y + 5.0f);
    mRaceTimeText.SetVisible(true);

    const uint32 penalty = mRacecar->mPenaltyTime.GetMilliseconds();
    mPenaltyText.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2(0.0f, 0.0f));
    mPenaltyText.SetPosition(20.0f, 50.0f);
    mPenaltyText.SetText(Corsaline::Core::TimeToString(penalty));
    mPenaltyText.SetColor(kPenaltyColor);
    mPenaltyText.SetVisible(0 != penalty);

    // Only a first setting: UpdateCountdown hides the text again unless the car has been upside
    // down long enough.
    mCountdownText.SetVisible(true);
    mTrophiesDisplay.SetVisible(true);
    mTrackDisplay.SetVisible(true);
    UpdateCountdown();
}

// Counts down for a car lying upside down, but only after its first two seconds, so a short roll
// shows nothing.
void GameplayScene::UpdateCountdown()
{
    const uint32 upsideDown = mRacecar->mUpsideDownTime.GetMilliseconds();
    if (upsideDown < 2000)
    {
        mCountdownText.SetVisible(false);
        return;
    }
    mCountdownText.SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2(0.0f, 0.0f));
    mCountdownText.SetPosition(960.0f, 540.0f);
    // From 2000 to 2999 ms this gives 3, from 3000 it gives 2 and from 4000 it gives 1. The return
    // above keeps the unsigned subtraction from wrapping round.
    mCountdownText.SetText(std::to_string(3 - static_cast<int>((upsideDown - 2000) / 1000)));
}

void GameplayScene::UpdateLifeIcons()
{
    const int shells = nullptr != mRacecar ? mRacecar->mShells : 0;
    // The icons' pictures change only with the shell count; made anew each frame they would cost the
    // race frame its allocations.
    if (shells != mShownShells)
    {
        const Moravel::Graphics::Sprite full = LifeSprite(kLifeFullIcon);
        const Moravel::Graphics::Sprite empty = LifeSprite(kLifeEmptyIcon);
        for (size_t index = 0; index < mLifeIcons.size(); ++index)
        {
            // The shell in use is not counted, so full icons stand for the spare ones: 3 shells
            // show two full icons, 2 show one full and one empty, and 1 or 0 show two empty.
            mLifeIcons[index] = (shells >= 1 && static_cast<int>(index) < shells - 1) ? full : empty;
        }
        mShownShells = shells;
    }
    for (size_t index = 0; index < mLifeIcons.size(); ++index)
    {
        Moravel::Graphics::Sprite& icon = mLifeIcons[index];
        // Runs every frame because a replaced sprite loses its placing. With 64 pixel icons at
        // half size, the first stands at x = 20 and the second at 20 + 32 + 20 = 72.
        icon.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2(0.0f, 0.0f));
        icon.SetScale(0.5f);
        icon.SetPosition(20.0f + index * (icon.GetPixelWidth() * icon.GetScale().x + 20.0f), 20.0f);
        icon.SetVisible(true);
    }
    mLifeIcons[2].SetVisible(false);
}

void GameplayScene::UpdateWorldShaderUniforms()
{
    ++theFrameCounter;
    Moravel::Graphics::theTextureManager.BindTexture(theColorTableTexture, kColorTableUnit);
    const Vector3 car = GetCarPosition();
    Galvanor::Graphics::ShaderManager& shaders = Galvanor::Graphics::theShaderManager;
    for (const Galvanor::Graphics::ShaderHandle& shader : {theHighDetailShader, theLowDetailShader})
    {
        if (!shader.IsValid())
        {
            continue;
        }
        shaders.SetShaderUniform(shader, "sColorTableTexture", kColorTableUnit);
        shaders.SetShaderUniform(shader, "uColorTableBound", theColorTableTexture.IsValid() ? 1 : 0);
        // The remainder runs through 0, 1, 2 and 3, giving the shaders a beat that repeats every
        // four frames.
        shaders.SetShaderUniform(shader, "uFrameCounterBeat", theFrameCounter % 4);
        shaders.SetShaderUniformFloat(shader, "uNearPlane", GetCamera().GetNearPlane());
        shaders.SetShaderUniformFloat(shader, "uFarPlane", GetCamera().GetFarPlane());
        shaders.SetShaderUniformVector3(shader, "uPlayerPositionWS", car.x, car.y, car.z);
    }
}

// ---- Settings ----

void GameplayScene::ApplyGraphicsSettings(bool force)
{
    // The live settings are compared with mSettings, the copy applied last, so shadows and
    // particles are switched only on a change or when forced. The copy is replaced at the end;
    // replaced earlier, it would hide every change.
    const UserSettings& settings = GetUserSettings();
    if (force || settings.show_shadows != mSettings.show_shadows)
    {
        if (settings.show_shadows)
        {
            EnableShadows(MakeShadowSettings(settings.single_pass_shadows));
        }
        else
        {
            DisableShadows();
        }
    }
    if (force)
    {
        Galvanor::Graphics::EnvironmentMapSettings environment;
        environment.size = 256;
        SetEnvironmentMap(0, environment);
    }
    if (force || settings.show_particles != mSettings.show_particles)
    {
        if (settings.show_particles)
        {
            EnableParticles();
        }
        else
        {
            DisableParticles();
        }
    }
    mChaseCamera.SetFieldOfView(GetFieldOfView());
    mSettings = settings;
}

// Gives the player's settings to the controller of car 0, then renews the pause action and the
// binding hint. It runs at opening, on resuming and whenever pads change, and does nothing without
// a world or when another kind of controller drives the car.
void GameplayScene::ApplyControlBindings()
{
    if (!mPhysicalWorld.IsWorldCreated())
    {
        return;
    }
    Corsaline::PlayerRacecarController* player = dynamic_cast<Corsaline::PlayerRacecarController*>(
        &mPhysicalWorld.GetRacecar(0).GetRacecarController());
    if (nullptr == player)
    {
        return;
    }
    const UserSettings& settings = GetUserSettings();
    Corsaline::RacecarControllerBindings bindings;
    MakeDrivingBindings(settings, bindings);
    player->SetBindings(bindings, IsSingleAxisThrottleBrake(settings), settings.control_steering_deadzone);
    BindPauseAction(settings);
    // Stored only once the bindings are in place. After an early return the old counts remain, so
    // FollowPadChanges tries again in the next frame.
    mBoundPadCount = Moravel::System::Unstable::InputDeviceManager::GetConnectedCount();
    mBoundPadDisconnections = Moravel::System::Unstable::InputDeviceManager::GetDisconnectionCount();
    ShowBindingHint();
}

// Starts from an empty action each time, since repeated calls would otherwise pile up bindings and
// keep buttons that have since been given to driving.
void GameplayScene::BindPauseAction(const UserSettings& settings)
{
    // Unknown pads pause with their back buttons, as the keyboard does with Escape (their buttons 4 and 5
    // are the throttle and brake of pads without analogue triggers), but for a back button bound to driving.
    mPauseAction.ClearBindings();
    mPauseAction.AddKeyBinding(Moravel::Application::Key::Escape);
    AddMenuPadButton(mPauseAction, Moravel::System::Unstable::PadStart, kNoRawButton);
    for (const int button : {kRawBack, kRawLargePadBack, kRawMediumPadBack})
    {
        if (!IsRawButtonBoundToDriving(settings, button))
        {
            mPauseAction.AddButtonBinding(Moravel::System::Unstable::InputDeviceManager::AnyUnmappedDevice(),
                                          static_cast<Moravel::Core::uint8>(button));
        }
    }
}

void GameplayScene::FollowPadChanges()
{
    using Moravel::System::Unstable::InputDeviceManager;
    // The number of pads alone is not enough: one pulled out and another plugged in between two
    // frames leaves it at 1, but the disconnection count has moved on.
    if (InputDeviceManager::GetConnectedCount() != mBoundPadCount ||
        InputDeviceManager::GetDisconnectionCount() != mBoundPadDisconnections)
    {
        ApplyControlBindings();
    }
    // The hint speaks of the pad in use once one is.
    ControlIcon::UpdateInputDevice();
    if (ControlIcon::GetPadSlotInUse() != mHintPadSlot)
    {
        ShowBindingHint();
    }
}

// Remembers the pad slot it was written for, so FollowPadChanges rewrites the text only when
// another pad comes into use. An empty description hides the hint.
void GameplayScene::ShowBindingHint()
{
    mHintPadSlot = ControlIcon::GetPadSlotInUse();
    mBindingHintText.SetText(DescribePadsThatCannotDrive(GetUserSettings(), mHintPadSlot));
    mBindingHintText.SetOrigin(Moravel::Graphics::BottomCenter, Moravel::Math::Vector2(0.0f, 0.0f));
    mBindingHintText.SetPosition(static_cast<float>(Moravel::Graphics::ScreenWidth()) * 0.5f,
                                 static_cast<float>(Moravel::Graphics::ScreenHeight()) - 40.0f);
    mBindingHintText.SetColor(kPenaltyColor);
    mBindingHintText.SetVisible(!mBindingHintText.GetText().empty());
}

void GameplayScene::ApplyCameraControllerBindings()
{
    const UserSettings& settings = GetUserSettings();
    struct AxisBinding
    {
        const std::string& binding;
        bool invert;
    };
    // The two sticks, then the two triggers.
    const AxisBinding axes[] = {{settings.camcontrol_x1, settings.camcontrol_x1_invert},
                                {settings.camcontrol_y1, settings.camcontrol_y1_invert},
                                {settings.camcontrol_x2, settings.camcontrol_x2_invert},
                                {settings.camcontrol_y2, settings.camcontrol_y2_invert},
                                {settings.camcontrol_t1, settings.camcontrol_t1_invert},
                                {settings.camcontrol_t2, settings.camcontrol_t2_invert}};
    // The array index is the axis number, so axes needs an entry, in the controller's order, for
    // each number below kAxisCount.
    for (int axis = 0; axis < Galvanor::Express::GamepadControllerInterface::kAxisCount; ++axis)
    {
        const AxisBinding& input = axes[axis];
        mCameraController.SetAxisInput(axis, CreateInputActionFromBinding(input.binding, input.invert));
    }
    // Numbered as the cameras read them: the stick clicks, the bumpers, then A, B, X and Y.
    const std::string* const buttons[] = {&settings.camcontrol_leftstick,  &settings.camcontrol_rightstick,
                                          &settings.camcontrol_leftbumper, &settings.camcontrol_rightbumper,
                                          &settings.camcontrol_a,          &settings.camcontrol_b,
                                          &settings.camcontrol_x,          &settings.camcontrol_y};
    for (int button : {2, 3, 4, 5, 6, 7, 0, 1})
    {
        // The button number also picks the setting, so the order of the loop does not affect which
        // binding goes to which button.
        mCameraController.SetButtonInput(button, CreateInputActionFromBinding(*buttons[button], false));
    }
}

// ---- Rendering ----

void GameplayScene::OnRenderPerspective()
{
    RenderSceneGraphics();
    mEntityManager.Render();
    // The same condition as in OnUpdate: a ghost chosen for this race is drawn even when ghosts
    // are turned off in the settings.
    if (mSettings.show_ghost || !mRaceGhostFile.empty())
    {
        mGhost.Render();
    }
}

// True when the finished picture will be read back for blurring, which is only behind a visible
// overlay and with the effect turned on.
bool GameplayScene::IsFinalTargetRead() const
{
    return mInterfaceScene->IsVisible() && GetUserSettings().blur_effect;
}

// Blurs the race picture before the base class draws the final image, so the overlays and texts
// drawn afterwards stay sharp.
void GameplayScene::OnRenderFinal()
{
    if (IsFinalTargetRead())
    {
        Moravel::Graphics::RenderTarget* picture = GetPerspectiveSceneTarget();
        if (nullptr != picture)
        {
            BlurRenderTarget(*picture);
        }
    }
    Galvanor::Game::GameScene::OnRenderFinal();
    // The track title and trophy times are left out while the settings screen is open, so they do
    // not cover it.
    if (!mInterfaceScene->IsSettingsScreenOpen())
    {
        mTrackDisplay.Render();
        mTrophiesDisplay.Render();
    }
}

} // namespace Vantorra
