#pragma once

// A cannon watches the road ahead of its muzzle: the first time in an attempt that the racecar comes
// within 25 units, inside 35 degrees of its forward axis (+Z) and within 2 units of its height, it fires a
// cannon ball straight ahead at 5 units per second, with a bang, a small camera shake and a puff of smoke.
// The ball flies without gravity for 5 s (then sinks) and costs the car a shell on its first touch, or on a
// later hard one. The racetrack owns the cannon; the ball is owned by the entity manager and removed by the
// racetrack's restart. The ball's body lives in the cannon's physical world and leaves it when the ball is
// deleted.

#include "entities/track_object_entities.h"
#include "gvn/graphics/gvn_particle_emitter.h"
#include "moravel/game/mv_game_timer.h"

namespace Vantorra
{

class CannonEntity : public PhysicalTrackObjectEntity
{
public:
    static constexpr float kRange = 25.0f;
    // The cosine of 35 degrees.
    static constexpr float kConeCosine = 0.819152f;
    static constexpr float kHeightTolerance = 2.0f;
    static constexpr float kBallSpeed = 5.0f;

    CannonEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

    // Once per attempt.
    void Fire();

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnReset() override;

    bool IsFired() const { return mIsFired; }
    const Galvanor::Graphics::ParticleEmitter& GetSmokeEmitter() const { return mSmoke; }

private:
    bool IsRacecarInSight() const;

    Galvanor::Graphics::ParticleEmitter mSmoke;
    bool mIsFired;
};

class CannonBallEntity : public PhysicalTrackObjectEntity
{
public:
    static const char* const kEntityType;
    // Weightless this long, then gravity fades in over a second.
    static constexpr Moravel::Core::uint32 kWeightlessMs = 5000;
    static constexpr Moravel::Core::uint32 kGravityFadeMs = 1000;
    // A later touch at least this hard costs the car a shell too.
    static constexpr float kHardImpulse = 350.0f;

    // Builds the ball's body in the world, placed at the start transform, flying at the velocity.
    CannonBallEntity(Physics::PhysicalWorldInterface& world, const Moravel::Math::Matrix4& startTransform,
                     const Moravel::Math::Vector3& velocity);

    void OnSimulate() override;
    void OnCollide(Ostrel::Game::Entity& other) override;

    bool IsHit() const { return mIsHit; }
    const Moravel::Game::GameTimer& GetAge() const { return mAge; }
    // The gravity scale the ball flies with now.
    float ComputeGravityScale() const;

private:
    Moravel::Game::GameTimer mAge;
    bool mIsHit;
};

} // namespace Vantorra
