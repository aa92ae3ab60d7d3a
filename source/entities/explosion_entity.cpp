/*
 * Shows, sounds and finally removes one explosion. The constructors only place it and choose
 * default emitters; OnAdd starts the effects, since the car search needs the entity manager.
 * OnUpdate keeps the emitters at the entity's transform, and OnSimulate removes the entity once
 * fire and smoke have ended and the lifetime has run out. The kind selects the sound, the shake
 * level and the extra ring of a barrel.
 */
#include "entities/explosion_entity.h"

#include "entities/entity_math.h"
#include "entities/racecar_entity.h"
#include "moravel/core/mv_error_report.h"
#include "ostrel/ot_entity_manager.h"
#include "renderer/camera_shake.h"
#include "renderer/racecar_audio.h"

namespace Vantorra
{

using Moravel::Math::Cross;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

const char* const kSheet = "particles";
// A quarter turn about X in single precision: the ring lies flat around an explosion pointing up.
const Matrix4 kRingTilt(1.0f, 0.0f, 0.0f, 0.0f,             //
                        0.0f, kQuarterTurnCos, 1.0f, 0.0f,  //
                        0.0f, -1.0f, kQuarterTurnCos, 0.0f, //
                        0.0f, 0.0f, 0.0f, 1.0f);

// Local -Z along the direction, X from the up hint; not normalised.
Matrix4 PointingTransform(const Vector3& position, const Vector3& direction, const Vector3& up)
{
    const Vector3 z = direction * -1.0f;
    // The hint must not be parallel to the direction, or x and y become zero vectors. For a unit
    // direction 30 degrees off the hint, both have length 0.5.
    const Vector3 x = Cross(up, z);
    const Vector3 y = Cross(z, x);
    return Matrix4(x.x, x.y, x.z, 0.0f, //
                   y.x, y.y, y.z, 0.0f, //
                   z.x, z.y, z.z, 0.0f, //
                   position.x, position.y, position.z, 1.0f);
}

// The racecar the blast may shake; reported as the race's car accessor does when there is none.
const RacecarEntity* FindRacecar(const Ostrel::Game::Entity& explosion)
{
    if (nullptr != explosion.GetEntityManager())
    {
        for (Ostrel::Game::Entity* entity :
             explosion.GetEntityManager()->GetEntitiesByType(RacecarEntity::kEntityType))
        {
            if (const RacecarEntity* racecar = dynamic_cast<const RacecarEntity*>(entity))
            {
                return racecar;
            }
        }
    }
    // Reached without a manager as well as without a car. The caller carries on with null, so
    // fire, smoke and sound still play.
    Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Racecar access is invalid.");
    return nullptr;
}

} // namespace

const char* const ExplosionEntity::kEntityType = "ExplosionEntity";

ExplosionEntity::ExplosionEntity(const Vector3& position, int kind)
    : ExplosionEntity(position, Vector3(0.0f, 1.0f, 0.0f), kind)
{
    // The delegated constructor used +Y as its up hint, parallel to this upward direction, which
    // leaves a collapsed matrix. Replacing it with a +Z hint gives x = (1, 0, 0), y = (0, 0, 1)
    // and z = (0, -1, 0).
    SetTransform(PointingTransform(position, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
}

ExplosionEntity::ExplosionEntity(const Vector3& position, const Vector3& direction, int kind)
    : Entity(kEntityType), mFire(kSheet, "explosion"), mSmoke(kSheet, "dark_smoke"), mKind(kind),
      mLifetime(kLifetimeMs)
{
    SetTransform(PointingTransform(position, direction, Vector3(0.0f, 1.0f, 0.0f)));
}

ExplosionEntity::~ExplosionEntity()
{
    mFire.StopEmitter();
    mSmoke.StopEmitter();
}

const char* ExplosionEntity::GetSoundEvent(int kind)
{
    switch (kind)
    {
    case ExplosionKind::Barrel:
        return "contact_explosive_barrel";
    case ExplosionKind::ProximityMine:
        return "contact_proximity_mine";
    case ExplosionKind::Rocket:
        return "rocket_explode";
    case ExplosionKind::ExplosiveCrate:
        return "contact_explosive_crate";
    case ExplosionKind::NuclearBomb:
        return "contact_nuclear_bomb";
    default:
        // Empty rather than null, because OnAdd reads the first character to decide whether to
        // play anything.
        return "";
    }
}

Moravel::Core::uint32 ExplosionEntity::GetShakeLevel(int kind)
{
    switch (kind)
    {
    case ExplosionKind::ProximityMine:
    case ExplosionKind::Rocket:
        return 1;
    case ExplosionKind::NuclearBomb:
        return 3;
    // Barrels and explosive crates land here, as does an unknown kind.
    default:
        return 2;
    }
}

void ExplosionEntity::OnAdd()
{
    Entity::OnAdd();
    const RacecarEntity* racecar = FindRacecar(*this);
    const Vector3 position = GetPosition();
    if (ExplosionKind::Barrel == mKind)
    {
        mRing.reset(new ParticleEmitterRing(kSheet, "barrel_ring_of_smoke"));
        mRing->StartEmitter();
        // The replacements must come before the StartEmitter calls below; assigned later, they
        // would discard the emitters already started.
        mFire = Galvanor::Graphics::ParticleEmitter(kSheet, "barrel_explosion");
        mSmoke = Galvanor::Graphics::ParticleEmitter(kSheet, "barrel_smoke");
    }
    mFire.StartEmitter();
    mSmoke.StartEmitter();
    // A nuclear bomb shakes the camera at any distance, even with no car found; the other kinds
    // need a car within kShakeDistance.
    bool shake = ExplosionKind::NuclearBomb == mKind;
    if (nullptr != racecar)
    {
        const Vector3 offset = racecar->GetPosition() - position;
        shake = shake || Moravel::Math::DotProduct(offset, offset) < kShakeDistance * kShakeDistance;
    }
    if (shake)
    {
        theCameraShake.Shake(GetShakeLevel(mKind), -1.0f);
    }
    const char* sound = GetSoundEvent(mKind);
    if ('\0' != sound[0])
    {
        RacecarAudio::PlayOneOff(sound, position);
    }
}

void ExplosionEntity::OnSimulate()
{
    Entity::OnSimulate();
    if (mFire.IsEmitting() || mSmoke.IsEmitting())
    {
        // The lifetime runs alongside the emitters rather than after them. If they stop early the
        // entity waits for the timer; if they outlast it, the first step after they stop removes
        // the entity. The ring is not consulted.
        mLifetime.DecrementStep();
        return;
    }
    // Also when the timer ran out while an emitter still emitted.
    if (mLifetime.DecrementStep() && nullptr != GetEntityManager())
    {
        // Nothing touches a member after this call, so the step stays valid even if removal
        // deletes the object.
        GetEntityManager()->RemoveEntity(this);
    }
}

void ExplosionEntity::OnUpdate(float deltaTime)
{
    Entity::OnUpdate(deltaTime);
    // Copied before Update, so that this frame's particles start from the entity's current
    // placement.
    mFire.transform = GetTransform();
    mSmoke.transform = GetTransform();
    mFire.Update(deltaTime);
    mSmoke.Update(deltaTime);
    if (mRing)
    {
        // The tilt is applied first, in the explosion's own space. It turns the ring's Y axis onto
        // the explosion's Z, which is straight down for an upward blast, so the ring's XZ plane
        // lies level.
        mRing->SetTransform(Product(kRingTilt, GetTransform()));
        mRing->Update(deltaTime);
    }
}

} // namespace Vantorra
