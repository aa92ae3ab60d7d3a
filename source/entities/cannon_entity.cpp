/*
 * Lets a cannon fire one ball per attempt at a racecar in front of it, and flies that ball until
 * something stops it. Each simulation step tests the line of sight and calls Fire, whose mIsFired
 * latch holds until OnReset. Fire hands the entity manager a ball that builds its own body in the
 * cannon's world. From then on the ball's age and mIsHit decide its gravity and whether a touch
 * costs a shell.
 */
#include "entities/cannon_entity.h"

#include "entities/entity_math.h"
#include "entities/racecar_entity.h"
#include "entities/racecar_lookup.h"
#include "ostrel/ot_entity_manager.h"
#include "renderer/camera_shake.h"
#include "renderer/racecar_audio.h"

#include <algorithm>
#include <cmath>

namespace Vantorra
{

using Moravel::Game::GameTimer;
using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

PhysicsDefinition BallPhysics()
{
    PhysicsDefinition physics;
    physics.collider.shape = ColliderShape::Sphere;
    physics.collider.size = Vector3(0.155f, 0.0f, 0.0f);
    physics.mass = 50.0f;
    physics.friction = 0.2f;
    physics.dampingLinear = 0.0f;
    physics.dampingAngular = 0.0f;
    return physics;
}

} // namespace

CannonEntity::CannonEntity(const Matrix4& transform, const Vector3& offsetCom)
    : PhysicalTrackObjectEntity("Cannon", transform, offsetCom), mIsFired(false)
{
    // Starting the emitter reads the sheet's definition, so a track loads before the sheet does.
    mSmoke.SetEmitter("particles", "cannon_fire_smoke");
}

bool CannonEntity::IsRacecarInSight() const
{
    const RacecarEntity* racecar = FindSingleRacecar(*this);
    if (nullptr == racecar)
    {
        return false;
    }
    const Vector3 cannon = GetPosition();
    const Vector3 car = racecar->GetPosition();
    const Vector3 offset = car - cannon;
    const float distance = Length(offset);
    // Written as a negated less-than so that a NaN distance also counts as out of range.
    if (!(distance < kRange))
    {
        return false;
    }
    // With the car practically on top of the cannon the offset stays undivided. Its dot product is
    // then near 0, which fails the cone test instead of dividing by zero.
    const Vector3 direction = distance > 0.00001f ? offset / distance : offset;
    // The dot product is the cosine of the angle only while the transform's forward row has unit
    // length. A car 10 ahead and 5 aside gives 10 / 11.18 = 0.894 and is seen; 8 aside gives 10 /
    // 12.81 = 0.781 and is not.
    return Moravel::Math::DotProduct(Row(GetTransform(), 2), direction) > kConeCosine &&
           std::abs(cannon.y - car.y) < kHeightTolerance;
}

void CannonEntity::OnSimulate()
{
    PhysicalTrackObjectEntity::OnSimulate();
    if (IsRacecarInSight())
    {
        Fire();
    }
}

void CannonEntity::Fire()
{
    if (mIsFired)
    {
        return;
    }
    RacecarAudio::PlayOneOff("cannon_fire");
    theCameraShake.Shake(1, -1.0f);
    // Latched before the world check below, so a cannon without a world or manager still spends
    // its shot on sound and smoke and does not retry each step.
    mIsFired = true;
    const Matrix4& cannon = GetTransform();
    // Turned half about Y, the smoke launches out of the muzzle.
    mSmoke.transform = Product(Product(HalfTurnY(), Translation(Vector3(0.0f, 0.0f, 0.5f))), cannon);
    mSmoke.StartEmitter();
    // The ball's body joins the world the cannon's own body is in; without one there is nowhere to fire.
    if (nullptr == GetWorld() || nullptr == GetEntityManager())
    {
        return;
    }
    // The translation comes first and so acts along the cannon's own axes: the ball starts 1 unit
    // ahead of it, whichever way it faces.
    const Matrix4 start = Product(Translation(Vector3(0.0f, 0.0f, 1.0f)), cannon);
    GetEntityManager()->AddEntity(new CannonBallEntity(*GetWorld(), start, Row(cannon, 2) * kBallSpeed));
}

void CannonEntity::OnUpdate(float deltaTime)
{
    PhysicalTrackObjectEntity::OnUpdate(deltaTime);
    mSmoke.Update(deltaTime);
}

void CannonEntity::OnReset()
{
    PhysicalTrackObjectEntity::OnReset();
    mSmoke.StopEmitter();
    mIsFired = false;
}

const char* const CannonBallEntity::kEntityType = "CannonBall";

CannonBallEntity::CannonBallEntity(Physics::PhysicalWorldInterface& world, const Matrix4& startTransform,
                                   const Vector3& velocity)
    : PhysicalTrackObjectEntity(kEntityType, startTransform, Vector3(0.0f, 0.0f, 0.0f)), mAge(0),
      mIsHit(false)
{
    // A named local, because CreatePhysics takes the definition by non-const reference.
    PhysicsDefinition physics = BallPhysics();
    CreatePhysics(world, physics);
    if (Physics::PhysicalObject* body = GetBody())
    {
        body->SetAddedToWorld(true);
        body->SetSleeping(false);
        body->SetLinearVelocity(velocity);
        body->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
        body->SetGravityScale(0.0f);
    }
    SetCollidable(true);
    GetGraphic().SetMesh("data/track_objects/cannon_ball.msh");
    GetGraphic().SetTransform(startTransform);
}

float CannonBallEntity::ComputeGravityScale() const
{
    // A hit outranks the age: a ball that strikes something after 1 s gets full gravity at once,
    // without the fade.
    if (mIsHit)
    {
        return 1.0f;
    }
    const Moravel::Core::uint32 age = mAge.GetMilliseconds();
    if (age <= kWeightlessMs)
    {
        return 0.0f;
    }
    // The early return above keeps this unsigned subtraction from wrapping. At 5250 ms the scale
    // is 250 / 1000 = 0.25, and from 6000 ms on it stays 1.
    return std::min(1.0f, static_cast<float>(age - kWeightlessMs) / static_cast<float>(kGravityFadeMs));
}

void CannonBallEntity::OnSimulate()
{
    PhysicalTrackObjectEntity::OnSimulate();
    mAge.IncrementStep(GameTimer::Infinity());
    if (nullptr != GetBody() && GetBody()->IsAddedToWorld())
    {
        GetBody()->SetGravityScale(ComputeGravityScale());
    }
}

void CannonBallEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalTrackObjectEntity::OnCollide(other);
    // Returning here leaves mIsHit unset, so the ball flies on weightless and its next touch still
    // counts as the first.
    if (other.IsEntityOfType("SpikeStripEntity") || other.IsEntityOfType("OilSpillEntity"))
    {
        return;
    }
    if (other.IsEntityOfType(RacecarEntity::kEntityType))
    {
        RacecarEntity* racecar = FindSingleRacecar(*this);
        // The first touch may have been with something else: after grazing the track, a ball needs
        // an impulse of at least 350 to cost a shell.
        if (nullptr != racecar && (!mIsHit || GetWorld()->GetCollisionImpulse() >= kHardImpulse))
        {
            RacecarAudio::PlayOneOff("contact_cannon_ball");
            racecar->TakeDamage();
        }
    }
    // Set after the test above, which must still see false on the first touch.
    mIsHit = true;
}

} // namespace Vantorra
