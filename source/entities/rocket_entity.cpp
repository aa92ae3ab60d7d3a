/*
 * Fires rockets from a launcher and flies them until they explode. The launcher's step launches
 * while mIsLaunched is clear and counts the reload timer down to a reset, and OnReset clears the
 * flag again. A launch hands a new RocketEntity to the entity manager, and the launcher keeps no
 * pointer to it. The rocket's constructor gives the body its direction, Boost then sets speed and
 * pose from the flight time, and a contact or the time limit leads to Explode. After that,
 * mIsExploded and mIsRemovalDue take the rocket through its last steps.
 */
#include "entities/rocket_entity.h"

#include "entities/entity_math.h"
#include "entities/explosion_entity.h"
#include "entities/racecar_entity.h"
#include "entities/racecar_lookup.h"
#include "ostrel/ot_entity_manager.h"
#include "renderer/racecar_audio.h"

#include <algorithm>

namespace Vantorra
{

using Moravel::Game::GameTimer;
using Moravel::Math::Cross;
using Moravel::Math::Matrix4;
using Moravel::Math::Normalized;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

const char* const kRocketMesh = "data/track_objects/rocket.msh";
// A quarter turn about X: the rocket mesh lies along its flight.
const Matrix4 kQuarterTurnX(1.0f, 0.0f, 0.0f, 0.0f,             //
                            0.0f, kQuarterTurnCos, -1.0f, 0.0f, //
                            0.0f, 1.0f, kQuarterTurnCos, 0.0f,  //
                            0.0f, 0.0f, 0.0f, 1.0f);

// Zero damping, together with the gravity scale of 0 set in the constructor, lets the rocket keep
// the speed of its last Boost.
PhysicsDefinition RocketPhysics()
{
    PhysicsDefinition physics;
    physics.collider.shape = ColliderShape::Cylinder;
    physics.collider.size = Vector3(0.085f, 0.8f, 0.0f);
    physics.mass = 500.0f;
    physics.friction = 0.2f;
    physics.dampingLinear = 0.0f;
    physics.dampingAngular = 0.0f;
    return physics;
}

} // namespace

RocketLauncherEntity::RocketLauncherEntity(const Matrix4& transform, const Vector3& offsetCom)
    : PhysicalTrackObjectEntity("RocketLauncherEntity", transform, offsetCom), mIsLaunched(false),
      mLaunchTimer(kReloadMs)
{
    mLoadedRocket.SetMesh(kRocketMesh);
    mLoadedRocket.SetTransform(ComputeLaunchTransform());
}

Matrix4 RocketLauncherEntity::ComputeLaunchTransform() const
{
    // The left factor applies first: the mesh is turned, then lifted 0.5, then placed by the spawn
    // transform. Lifting after the turn keeps the offset on the launcher's Y axis, not the
    // rocket's.
    return Product(Product(kQuarterTurnX, Translation(Vector3(0.0f, 0.5f, 0.0f))), GetSpawnTransform());
}

void RocketLauncherEntity::OnSimulate()
{
    PhysicalTrackObjectEntity::OnSimulate();
    if (!mIsLaunched)
    {
        LaunchRocket();
    }
    // The timer already counts in the step that launches, so the reload time runs from the launch.
    if (mLaunchTimer.DecrementStep())
    {
        Reset();
    }
}

void RocketLauncherEntity::LaunchRocket()
{
    if (mIsLaunched)
    {
        return;
    }
    RacecarAudio::PlayOneOff("rocket_launch", GetPosition());
    mIsLaunched = true;
    // The loaded rocket is only a graphic without a body. It hides here while the flying entity
    // takes its place, and OnReset shows it again.
    mLoadedRocket.SetVisible(false);
    // The rocket's body joins the world the launcher's own body is in.
    if (nullptr != GetWorld() && nullptr != GetEntityManager())
    {
        GetEntityManager()->AddEntity(new RocketEntity(*GetWorld(), ComputeLaunchTransform()));
    }
}

void RocketLauncherEntity::OnReset()
{
    PhysicalTrackObjectEntity::OnReset();
    mLoadedRocket.SetVisible(true);
    mIsLaunched = false;
    mLaunchTimer = GameTimer(kReloadMs);
}

const char* const RocketEntity::kEntityType = "RocketEntity";

RocketEntity::RocketEntity(Physics::PhysicalWorldInterface& world, const Matrix4& startTransform)
    : PhysicalTrackObjectEntity(kEntityType, startTransform, Vector3(0.0f, 0.0f, 0.0f)),
      mSmokeTrail("particles", "rocket_smoke_trail"), mFlightTime(0), mStartHeight(startTransform(3, 1)),
      mIsExploded(false), mIsRemovalDue(false)
{
    PhysicsDefinition physics = RocketPhysics();
    CreatePhysics(world, physics);
    if (Physics::PhysicalObject* body = GetBody())
    {
        body->SetAddedToWorld(true);
        // Boost takes its direction from this velocity and replaces the speed, so the vector must
        // not be zero.
        body->SetSleeping(false);
        // Row 1 of the launch transform is the launcher's -Z: the rocket leaves along the launcher's +Z.
        body->SetLinearVelocity(Row(startTransform, 1) * -kTopSpeed);
        body->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
        body->SetGravityScale(0.0f);
    }
    SetCollidable(true);
    GetGraphic().SetMesh(kRocketMesh);
    GetGraphic().SetTransform(startTransform);
    mSmokeTrail.StartEmitter();
}

RocketEntity::~RocketEntity()
{
    // Covers a rocket that is deleted before it has exploded, when Explode has not stopped the
    // smoke.
    mSmokeTrail.StopEmitter();
}

void RocketEntity::OnSimulate()
{
    PhysicalTrackObjectEntity::OnSimulate();
    if (mIsExploded)
    {
        // The flag is tested before it is set, so the first step after the explosion only marks
        // the rocket and the second asks for its removal.
        if (mIsRemovalDue && nullptr != GetEntityManager())
        {
            GetEntityManager()->RemoveEntity(this);
        }
        mIsRemovalDue = true;
        return;
    }
    if (mFlightTime.IncrementStep(GameTimer(kFlightLimitMs)))
    {
        Explode();
        return;
    }
    // Boost still runs at 999 ms and no longer at 1000 ms. From then on nothing here touches the
    // velocity.
    if (mFlightTime.GetMilliseconds() > kBoostMs - 1)
    {
        return;
    }
    Boost();
}

void RocketEntity::Boost()
{
    Physics::PhysicalObject* body = GetBody();
    if (nullptr == body)
    {
        return;
    }
    const float progress = mFlightTime.GetPercentageOf(GameTimer(kBoostMs));
    // The speed eases out towards the top: at progress 0.1 it is 8 * 0.19 = 1.52, at 0.5 it is 8 *
    // 0.75 = 6. The floor of 0.25 keeps the velocity from being zero near the start, where the
    // next step could not get a direction from it.
    const float speed = std::max(0.25f, kTopSpeed * (1.0f - (1.0f - progress) * (1.0f - progress)));
    const Vector3 velocity = Normalized(body->GetLinearVelocity()) * speed;
    body->SetLinearVelocity(velocity);
    // Nose along the flight: -Z along the velocity, X level.
    const Vector3 direction = Normalized(velocity);
    const Vector3 x = Normalized(Cross(direction, Vector3(0.0f, 1.0f, 0.0f)));
    const Vector3 y = Normalized(Cross(x, direction));
    const Matrix4 current = body->GetTransform();
    const Vector3 position(current(3, 0), current(3, 1), current(3, 2));
    const Matrix4 heading(x.x, x.y, x.z, 0.0f,                            //
                          y.x, y.y, y.z, 0.0f,                            //
                          -direction.x, -direction.y, -direction.z, 0.0f, //
                          position.x, position.y, position.z, 1.0f);
    Matrix4 placed = Product(kQuarterTurnX, heading);
    // The height comes from the start height and not from the body, so it overrides vertical drift
    // during the boost. At progress 0.5 the rocket is 0.175 below its start.
    placed(3, 1) = mStartHeight - kBoostSink * progress;
    body->SetTransform(placed);
}

void RocketEntity::OnUpdate(float deltaTime)
{
    PhysicalTrackObjectEntity::OnUpdate(deltaTime);
    // Turned half about Y, the smoke trail launches backwards, out of the tail.
    mSmokeTrail.transform = Product(HalfTurnY(), GetTransform());
    mSmokeTrail.Update(deltaTime);
}

void RocketEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalTrackObjectEntity::OnCollide(other);
    // A rocket starts just above its launcher, so touching one must not set it off. Spike strips
    // and oil spills are passed over in the same way.
    if (other.IsEntityOfType("RocketLauncherEntity") || other.IsEntityOfType("SpikeStripEntity") ||
        other.IsEntityOfType("OilSpillEntity"))
    {
        return;
    }
    Explode();
}

void RocketEntity::Explode()
{
    if (mIsExploded)
    {
        return;
    }
    // Set before the damage and the spawning, so a further contact ends at the check above and the
    // car is hit once.
    mIsExploded = true;
    const Vector3 position = GetPosition();
    if (RacecarEntity* racecar = FindSingleRacecar(*this))
    {
        racecar->TakeExplosionDamage(position, false, kDamageRadius);
    }
    if (nullptr != GetEntityManager())
    {
        GetEntityManager()->AddEntity(new ExplosionEntity(position, ExplosionKind::Rocket));
    }
    mSmokeTrail.StopEmitter();
}

} // namespace Vantorra
