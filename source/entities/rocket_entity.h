#pragma once

// A rocket launcher fires a rocket along its forward axis on its first step after every reset and resets
// itself 5000 ms later, so it fires every 5 s for as long as the attempt runs. A rocket crawls out, speeds
// up to 8 units per second during its first second while it keeps its nose along its flight and sinks by
// 0.35 units, then flies on without gravity. It explodes on contact with almost anything, or after 25 s of
// flight, costing the car a shell within 1.25 units. The racetrack owns the launcher; rockets are owned by
// the entity manager, leave it two steps after exploding and are removed by the racetrack's restart. A
// rocket's body lives in the launcher's physical world and leaves it when the rocket is deleted.

#include "entities/track_object_entities.h"
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_particle_emitter.h"
#include "moravel/game/mv_game_timer.h"

namespace Vantorra
{

class RocketLauncherEntity : public PhysicalTrackObjectEntity
{
public:
    static constexpr Moravel::Core::uint32 kReloadMs = 5000;

    RocketLauncherEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

    // Where a rocket starts: 0.5 units up the launcher's Y axis, turned a quarter turn about X.
    Moravel::Math::Matrix4 ComputeLaunchTransform() const;
    // Once per reset.
    void LaunchRocket();

    void OnSimulate() override;
    void OnReset() override;

    bool IsLaunched() const { return mIsLaunched; }
    const Moravel::Game::GameTimer& GetLaunchTimer() const { return mLaunchTimer; }
    const Galvanor::Graphics::Graphic& GetLoadedRocket() const { return mLoadedRocket; }

private:
    Galvanor::Graphics::Graphic mLoadedRocket;
    bool mIsLaunched;
    Moravel::Game::GameTimer mLaunchTimer;
};

class RocketEntity : public PhysicalTrackObjectEntity
{
public:
    static const char* const kEntityType;
    static constexpr Moravel::Core::uint32 kFlightLimitMs = 25000;
    static constexpr Moravel::Core::uint32 kBoostMs = 1000;
    static constexpr float kTopSpeed = 8.0f;
    static constexpr float kBoostSink = 0.35f;
    static constexpr float kDamageRadius = 1.25f;

    // Builds the rocket's body in the world at the start transform and sends it off.
    RocketEntity(Physics::PhysicalWorldInterface& world, const Moravel::Math::Matrix4& startTransform);
    ~RocketEntity() override;

    // Once: damages a car within 1.25 units, spawns the explosion and stops the smoke.
    void Explode();

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnCollide(Ostrel::Game::Entity& other) override;

    bool IsExploded() const { return mIsExploded; }
    const Moravel::Game::GameTimer& GetFlightTime() const { return mFlightTime; }
    const Galvanor::Graphics::ParticleEmitter& GetSmokeTrail() const { return mSmokeTrail; }

private:
    void Boost();

    Galvanor::Graphics::ParticleEmitter mSmokeTrail;
    Moravel::Game::GameTimer mFlightTime;
    float mStartHeight;
    bool mIsExploded;
    bool mIsRemovalDue;
};

} // namespace Vantorra
