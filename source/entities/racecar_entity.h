#pragma once

// The player's car as a game entity. It binds the physical racecar of the world to what the game adds on
// top: the drawn body, the bare frame shown once every shell is gone, four wheels with skid marks, sixteen
// body panels that fly off as debris on every hit, the race clock and the other race timers, the shells,
// the race-state flags and the scale that shrinks the car after each hit. The game does not drive the car
// through the engine and brake forces of the physics: each fixed step sets the chassis velocity itself.
//
// The gameplay scene creates one per race with its world and the world's racecar (built, with the player's
// controller handed over), adds it to its entity manager without ownership, calls ResetRacecar before every
// attempt and reads the public race state. Track objects write the throttle-cut time and clear the perfect
// run. Neither the world nor the racecar is owned: the entity (and the manager holding it) must go before
// the world does. Main thread only.

#include "corsaline/graphics/skidmark_graphic.h"
#include "entities/flying_debris_entity.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_particle_emitter.h"
#include "moravel/audio/mv_audio_controller.h"
#include "moravel/core/mv_types.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"
#include "physics/physical_entity.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Corsaline
{
class RacecarControllerInterface;
}

namespace Physics
{
class PhysicalRacecarInterface;
class PhysicalWorldInterface;
} // namespace Physics

namespace Vantorra
{

// One body panel: its name is also its mesh file's stem; offset and size are in car space at scale 1.
struct DebrisPanel
{
    std::string name;
    Moravel::Math::Vector3 offset;
    Moravel::Math::Vector3 size;
    Moravel::Math::Vector3 centerOffset;
};

// The sixteen panels of the car, in ejection order.
const std::vector<DebrisPanel>& GetDebrisPanelTable();
// "data/meshes/racecar/" + name + ".msh".
std::string GetPanelMeshFile(const DebrisPanel& panel);

// The light wall-contact sound every car of the program shares (the invalid controller until the first
// light contact).
const Moravel::Audio::AudioController& GetLightWallSound();

struct RacecarWheel
{
    RacecarWheel();

    Galvanor::Graphics::Graphic graphic;
    Corsaline::Graphics::SkidmarkGraphic driftMarks;
    Corsaline::Graphics::SkidmarkGraphic oilMarks;
    // Smoke of a sliding rear wheel.
    Galvanor::Graphics::ParticleEmitter driftEmitter;
    // Only the rear wheels leave drift marks and smoke.
    bool isRear;
    bool driftMarkActive;
    bool oilMarkActive;
    bool wasOnGround;
};

class RacecarEntity : public Physics::PhysicalEntity
{
public:
    static const char* const kEntityType;
    static const size_t kWheelCount = 4;
    static const Moravel::Core::uint8 kShellCount = 3;

    RacecarEntity(Physics::PhysicalWorldInterface* world, Physics::PhysicalRacecarInterface* racecar);
    // Gives back the panel meshes it keeps loaded.
    ~RacecarEntity() override;

    // Driving and race state (racecar_driving.cpp).
    // A new attempt from the start transform: timers and flags cleared, the car lifted onto its wheels at
    // full size with three shells, debris and skid marks removed, "race_start" played.
    void ResetRacecar(const Moravel::Math::Matrix4& startTransform);
    // Polls the controller and raises the reset request on a new press of the reset button.
    void UpdateController();
    void SetFinished();
    // The skid sound's volume: 0..1 by how far the car slides sideways.
    float ComputeDriftAmount() const;
    // The reverse toggle; true when it changed.
    bool UpdateReverseGear(const Corsaline::RacecarControllerInterface& controller, float speed);

    // Damage and collisions (racecar_damage.cpp).
    // Loses one shell unless guarded or wrecked; with resetOrientation the car is also set upright.
    void TakeDamage(bool resetOrientation = false);
    // Damage when the car is closer than radius to the position; a fatal blast takes every shell.
    void TakeExplosionDamage(const Moravel::Math::Vector3& position, bool fatal, float radius);
    void EjectPanel(const DebrisPanel& panel);

    // Rebuilds the vehicle and the graphics for the current scale and shells.
    void ApplyScale();
    // The entity and its graphics follow the physical car.
    void SyncGraphics();

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnCollide(Ostrel::Game::Entity& other) override;
    void OnAdd() override;
    void OnRemove() override;

    float GetScale() const { return mScale; }
    bool IsDrifting() const { return mIsDrifting; }
    bool IsReversing() const { return mIsReversing; }
    bool HasSplashed() const { return mHasSplashed; }
    const Moravel::Math::Vector3& GetLastVelocity() const { return mLastVelocity; }
    const Moravel::Math::Vector3& GetStartPosition() const { return mStartPosition; }
    const Moravel::Game::GameTimer& GetDamageGuard() const { return mDamageGuard; }
    const Moravel::Game::GameTimer& GetOilTime() const { return mOilTime; }
    const Moravel::Game::GameTimer& GetLaunchTime() const { return mLaunchTime; }
    const Moravel::Game::GameTimer& GetReverseHold() const { return mReverseHold; }
    const Galvanor::Graphics::Graphic& GetBodyGraphic() const { return mBodyGraphic; }
    const Galvanor::Graphics::Graphic& GetFrameGraphic() const { return mFrameGraphic; }
    const Galvanor::Graphics::ParticleEmitter& GetSplashEmitter() const { return mSplashEmitter; }
    const RacecarWheel& GetWheel(size_t wheel) const { return *mWheels[wheel]; }
    const std::vector<DebrisPanel>& GetPanels() const { return mPanels; }
    const std::vector<Galvanor::Core::MeshHandle>& GetPanelMeshes() const { return mPanelMeshes; }
    Physics::PhysicalRacecarInterface& GetRacecar() const { return *mRacecar; }

    // Race state, read by the gameplay scene. The penalty time is added to the race time by the scene; at
    // the finish the scene stores the finish fraction in the sub-step time.
    Moravel::Game::GameTimer mRaceTime;
    Moravel::Game::GameTimer mPenaltyTime;
    Moravel::Game::GameTimer mSubStepTime;
    // Written by track objects: the throttle is cut while it runs.
    Moravel::Game::GameTimer mThrottleCutTime;
    Moravel::Game::GameTimer mUpsideDownTime;
    // 0 is wrecked: the car ignores the driver.
    Moravel::Core::uint8 mShells;
    bool mIsStarted;
    bool mIsFinished;
    // Set at the start; cleared by damage, oil, penalties.
    bool mIsPerfectRun;
    bool mIsResetRequested;

private:
    void ApplyDriving();
    void TestRaceStart();
    void ApplyUpsideDownRule();
    void UpdateSkidmarks(const Moravel::Math::Vector3& direction, bool drifting, bool oiled);
    void UpdateWaterAndSmoke();
    void HitWall();
    void SetUpright();

    Physics::PhysicalWorldInterface* mWorld;
    Physics::PhysicalRacecarInterface* mRacecar;
    Galvanor::Graphics::Graphic mBodyGraphic;
    Galvanor::Graphics::Graphic mFrameGraphic;
    // Bursts when the car falls into the water.
    Galvanor::Graphics::ParticleEmitter mSplashEmitter;
    std::array<std::unique_ptr<RacecarWheel>, kWheelCount> mWheels;
    std::vector<DebrisPanel> mPanels;
    Moravel::Math::Vector3 mLastVelocity;
    Moravel::Math::Vector3 mStartPosition;
    Moravel::Game::GameTimer mReverseHold;
    Moravel::Game::GameTimer mDamageGuard;
    Moravel::Game::GameTimer mOilTime;
    Moravel::Game::GameTimer mLaunchTime;
    float mScale;
    bool mIsReversing;
    bool mHasSplashed;
    bool mIsDrifting;
    std::vector<Galvanor::Core::MeshHandle> mPanelMeshes;
};

} // namespace Vantorra
