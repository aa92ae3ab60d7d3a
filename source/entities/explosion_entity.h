#pragma once

// The short-lived effect of anything that blows up: a sound at its position, fire and smoke particles, and
// a camera shake when the racecar is near (always for a nuclear bomb). The exploding object creates it and
// hands it to its entity manager with ownership; it removes itself once its emitters have finished and at
// least a second has passed, or the racetrack's restart removes it. It never hurts the car: the exploding
// object deals the damage. No body, no graphic, never collidable.

#include "entities/particle_emitter_ring.h"
#include "gvn/graphics/gvn_particle_emitter.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/math/mv_vector.h"
#include "ostrel/ot_entity.h"

#include <memory>

namespace Vantorra
{

// What blew up; the kinds are plain ints, as the explosion takes them.
struct ExplosionKind
{
    enum : int
    {
        Barrel = 0,
        ProximityMine = 1,
        Rocket = 2,
        ExplosiveCrate = 3,
        NuclearBomb = 4,
    };
};

class ExplosionEntity : public Ostrel::Game::Entity
{
public:
    static const char* const kEntityType;
    static constexpr Moravel::Core::uint32 kLifetimeMs = 1000;
    // The car closer than this hears and feels the blast in its shake.
    static constexpr float kShakeDistance = 10.0f;

    // An explosion whose local -Z axis points straight up.
    ExplosionEntity(const Moravel::Math::Vector3& position, int kind);
    // An explosion whose local -Z axis points along the direction.
    ExplosionEntity(const Moravel::Math::Vector3& position, const Moravel::Math::Vector3& direction,
                    int kind);
    ~ExplosionEntity() override;

    // The kind's sound event and shake level (2 for a kind outside the five).
    static const char* GetSoundEvent(int kind);
    static Moravel::Core::uint32 GetShakeLevel(int kind);

    // Sound, particles and shake, once.
    void OnAdd() override;
    void OnSimulate() override;
    // The emitters follow the entity; the scene draws their particles.
    void OnUpdate(float deltaTime) override;

    int GetKind() const { return mKind; }
    const Moravel::Game::GameTimer& GetLifetime() const { return mLifetime; }
    const Galvanor::Graphics::ParticleEmitter& GetFireEmitter() const { return mFire; }
    const Galvanor::Graphics::ParticleEmitter& GetSmokeEmitter() const { return mSmoke; }
    // Null but for barrels.
    const ParticleEmitterRing* GetRing() const { return mRing.get(); }

private:
    Galvanor::Graphics::ParticleEmitter mFire;
    Galvanor::Graphics::ParticleEmitter mSmoke;
    std::unique_ptr<ParticleEmitterRing> mRing;
    int mKind;
    Moravel::Game::GameTimer mLifetime;
};

} // namespace Vantorra
