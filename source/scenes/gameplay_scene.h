#pragma once

// The race: one attempt after another on one track, from the start tile over the finish plane, with the
// player's car, the track and its objects in a physical world of the scene's own, the best ghost of the
// chosen mode racing beside the car, the head-up display, and the pause and finish overlays of the
// gameplay interface scene drawn over the 3D picture.
//
// Built once by the scene manager; every opening loads the track set beforehand (SetTrackNumber), the mode
// (SetPerfectRunSelected) and, when one was chosen for this track, a downloaded ghost (SetRaceGhost). The
// fixed steps run the race (start, finish, restarts); the frame runs the HUD, the pause toggle, the camera
// and the sound. A finish records the time in the track table, saves the profile and writes the ghost of a
// new best so that a crash in between leaves the old best and its ghost as they were.
//
// Beside the chase camera the scene keeps three development cameras for looking around a track while
// working on it, driven by a gamepad controller bound from the camcontrol_ settings; the game itself always
// races with the chase camera. Main thread only.

#include "corsaline/chase_camera.h"
#include "corsaline/ghost.h"
#include "corsaline/racecar_controller_interface.h"
#include "entities/racetrack_entity.h"
#include "entities/water_entity.h"
#include "entities_2d/race_display_entities.h"
#include "game/user_settings.h"
#include "gvn/express/gvn_express_cameras.h"
#include "gvn/express/gvn_gamepad_interface.h"
#include "gvn/game/gvn_game_scene.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_sprite.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_world.h"
#include "renderer/racecar_audio.h"

#include <array>
#include <memory>
#include <string>

namespace Corsaline
{

// A driver whose state code writes directly; it reads no device.
class ProgramaticRacecarController : public RacecarControllerInterface
{
public:
    ProgramaticRacecarController() = default;
    ~ProgramaticRacecarController() override = default;
    using RacecarControllerInterface::SetButtons;

protected:
    void OnUpdate() override {}
};

} // namespace Corsaline

namespace Vantorra
{

class GameplayInterfaceScene;
class RacecarEntity;

class GameplayScene : public Galvanor::Game::GameScene
{
public:
    // The wreck delay: a car without shells restarts this long after it lost the last one.
    static constexpr Moravel::Core::uint32 kWreckMilliseconds = 2500;
    // Below this height the car has fallen off the track.
    static constexpr float kFallHeight = -5.0f;

    // Which camera the frame shows.
    enum CameraMode
    {
        kChaseCameraMode = 0,
        // Free flight while Space or the middle button is held (Shift flies fast).
        kFlyingCameraMode = 1,
        // On a dome around the car.
        kDomeCameraMode = 2,
        // A drone with inertia that can lock onto the car.
        kDroneCameraMode = 3,
    };

    GameplayScene();
    ~GameplayScene() override;

    // What the menus choose before they change to this scene.
    void SetTrackNumber(int trackNumber) { mTrackNumber = trackNumber; }
    int GetTrackNumber() const { return mTrackNumber; }
    // The track the next race opens with, without building the scene: the one set on it, else the first.
    static int FindTrackOfNextRace();
    // Perfect Run mode races against the perfect-run ghost.
    void SetPerfectRunSelected(bool perfect) { mPerfectRunSelected = perfect; }
    bool IsPerfectRunSelected() const { return mPerfectRunSelected; }
    // A ghost to race instead of the player's own best, on the given track only.
    void SetRaceGhost(const std::string& ghostFile, Moravel::Core::uint32 timeMs, int trackNumber);
    void ClearRaceGhost();
    bool HasRaceGhost() const { return 0 != mRaceGhostTime; }
    const std::string& GetRaceGhostFile() const { return mRaceGhostFile; }
    Moravel::Core::uint32 GetRaceGhostTime() const { return mRaceGhostTime; }
    int GetRaceGhostTrack() const { return mRaceGhostTrack; }

    // The car of the current race; reported while the scene is not open.
    RacecarEntity& GetRacecar();
    Physics::BulletPhysicalWorld& GetPhysicalWorld() { return mPhysicalWorld; }
    Ostrel::Game::EntityManager& GetEntityManager() { return mEntityManager; }
    const WaterEntity& GetWater() const { return mWater; }
    WaterEntity& GetWater() { return mWater; }
    GameplayInterfaceScene& GetInterfaceScene() { return *mInterfaceScene; }

    // Back to the start tile for a new attempt.
    void Restart();
    // Leaves the pause.
    void Resume();
    // The pause as the Escape key enters it.
    void PauseGame();
    // A race under way pauses so when the player leaves the window: it loses the focus, or is minimised or
    // hidden (the loop then runs one more frame, in which this pauses, and draws nothing more).
    void PauseWhenTheWindowIsLeft();
    // The finish overlay's Next Level: the victory scene after the last track, else the next track.
    void GoToNextTrack();

    void SaveGhost(const std::string& path);
    void SaveAndReloadGhost(const std::string& path, Moravel::Core::uint32 timeMs);

    // Shadows, environment map, particles and the field of view from the user settings; without force only
    // what changed since the last call.
    void ApplyGraphicsSettings(bool force);
    // The player's driving bindings from the user settings.
    void ApplyControlBindings();
    // The development cameras' gamepad controller from the camcontrol_ settings: six axes, eight buttons.
    void ApplyCameraControllerBindings();
    // For development tools and tests; nothing in the game leaves the chase camera, and every opening goes
    // back to it. A development camera takes the controller bindings of the settings as they are now; the
    // free-flight and drone cameras start where the view is. A mode outside CameraMode is reported.
    void SetCameraMode(int mode);
    int GetCameraMode() const { return mCameraMode; }
    void UpdateLifeIcons();
    float GetFieldOfView(const float& factor) const;
    float GetFieldOfView() const;

    void OnUpdate(float deltaTime) override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;
    void OnRenderPerspective() override;
    // Only the blur behind an overlay reads the race picture after the resolve.
    bool IsFinalTargetRead() const override;
    void OnRenderFinal() override;

    // For tests and tools.
    bool IsPaused() const { return mPaused; }
    bool IsRaceArmed() const { return mRaceArmed; }
    bool HasRacecar() const { return nullptr != mRacecar; }
    const Moravel::Game::GameTimer& GetWreckTimer() const { return mWreckTimer; }
    const Moravel::Game::GameTimer& GetMusicTimer() const { return mMusicTimer; }
    const Corsaline::Ghost& GetGhost() const { return mGhost; }
    const Corsaline::ChaseCamera& GetChaseCamera() const { return mChaseCamera; }
    const Galvanor::Express::GamepadController& GetCameraController() const { return mCameraController; }
    const RaceDisplayTrackEntity& GetTrackDisplay() const { return mTrackDisplay; }
    const RaceDisplayTrophiesEntity& GetTrophiesDisplay() const { return mTrophiesDisplay; }
    const MoravelExpress::Graphics::ShadowedText& GetRaceTimeText() const { return mRaceTimeText; }
    const MoravelExpress::Graphics::ShadowedText& GetPenaltyText() const { return mPenaltyText; }
    const MoravelExpress::Graphics::ShadowedText& GetBindingHintText() const { return mBindingHintText; }
    const MoravelExpress::Graphics::ShadowedText& GetCountdownText() const { return mCountdownText; }
    const Moravel::Graphics::Sprite& GetLifeIcon(size_t index) const { return mLifeIcons[index]; }
    const Moravel::Graphics::Sprite& GetTimerIcon() const { return mTimerIcon; }
    const UserSettings& GetSettingsSnapshot() const { return mSettings; }
    // The time of the last finish of this opening (race clock, penalty and the part of the last step), 0
    // before one.
    Moravel::Core::uint32 GetLastFinishTime() const { return mLastFinishTime; }

private:
    void SimulateRace();
    void StepPhysics(Moravel::Math::Vector3& before, Moravel::Math::Vector3& after);
    void Finish(float fraction);
    void LoadPlaybackGhost();
    void ResumeFromPause();
    void UpdatePauseAction();
    // A pad pulled out mid-race pauses it (the pad's inputs are let go by the input layer).
    void PauseOnPadPulledOut();
    // A pad plugged in or pulled out: the bindings are made again, so a pad's own bindings follow it to
    // its slot, and the hint is brought up to date.
    void FollowPadChanges();
    void ShowBindingHint();
    void BindPauseAction(const UserSettings& settings);
    void UpdateSound();
    void UpdateHud();
    void UpdateCountdown();
    void UpdateWorldShaderUniforms();
    void UpdateCamera(float deltaTime);
    Moravel::Math::Vector3 GetCarPosition() const;

    std::unique_ptr<GameplayInterfaceScene> mInterfaceScene;
    UserSettings mSettings;
    Corsaline::ChaseCamera mChaseCamera;
    Physics::BulletPhysicalWorld mPhysicalWorld;
    Ostrel::Game::EntityManager mEntityManager;
    RacetrackEntity mRacetrack;
    WaterEntity mWater;
    RacecarEntity* mRacecar;
    RaceDisplayTrackEntity mTrackDisplay;
    RaceDisplayTrophiesEntity mTrophiesDisplay;
    RacecarAudio mRacecarAudio;
    Corsaline::Ghost mGhost;
    std::string mRaceGhostFile;
    Moravel::Core::uint32 mRaceGhostTime;
    int mRaceGhostTrack;
    std::array<Moravel::Graphics::Sprite, 3> mLifeIcons;
    // The shell count the life icons show; -1 until they first show one.
    int mShownShells = -1;
    Moravel::Graphics::Sprite mTimerIcon;
    MoravelExpress::Graphics::ShadowedText mCountdownText;
    MoravelExpress::Graphics::ShadowedText mRaceTimeText;
    MoravelExpress::Graphics::ShadowedText mPenaltyText;
    // Says which connected pad cannot drive with the bindings there are, and where to bind it.
    MoravelExpress::Graphics::ShadowedText mBindingHintText;
    Moravel::Game::InputAction mPauseAction;
    // B backs out of the pause overlay (Continue).
    Moravel::Game::InputAction mBackAction;
    // The input layer's count of pads pulled out, as this scene last saw it.
    Moravel::Core::uint32 mPadDisconnections;
    // The connected and pulled-out counts the bindings were last made for.
    unsigned mBoundPadCount = 0;
    Moravel::Core::uint32 mBoundPadDisconnections = 0;
    // The pad in use the hint was made for (-1: every pad).
    int mHintPadSlot = -1;
    Moravel::Game::GameTimer mCursorTimer;
    Moravel::Game::GameTimer mMusicTimer;
    Moravel::Game::GameTimer mWreckTimer;
    int mTrackNumber;
    bool mPerfectRunSelected;
    bool mPaused;
    bool mRaceArmed;
    // The application's count of times the player left the window, as this scene last saw it.
    Moravel::Core::uint32 mWindowLeaves = 0;
    Moravel::Core::uint32 mLastFinishTime;
    Galvanor::Express::GamepadController mCameraController;
    Galvanor::Express::FlyingCamera mFlyingCamera;
    Galvanor::Express::DomeCamera mDomeCamera;
    Galvanor::Express::DroneCamera mDroneCamera;
    int mCameraMode;
};

} // namespace Vantorra
