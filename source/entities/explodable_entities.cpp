/*
 * Blows up pinned track objects once per attempt and restores them on reset. OnCollide, or a
 * neighbouring barrel's chain timer, calls Explode, which runs the subclass's OnExplode, swaps the
 * model for a wreck if upright, removes the body and damages the car. The subclasses choose the
 * wreck and the kind of explosion; barrels also start a timer that sets off their neighbours. The
 * mIsExploded flag ends repeated calls and so keeps chains finite.
 */
#include "entities/explodable_entities.h"

#include "entities/entity_math.h"
#include "entities/explosion_entity.h"
#include "entities/racecar_entity.h"
#include "entities/racecar_lookup.h"
#include "ostrel/ot_entity_manager.h"

namespace Vantorra
{

using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

ExplodableEntity::ExplodableEntity(const std::string& entityType, const Matrix4& transform,
                                   const Vector3& offsetCom)
    : PhysicalTrackObjectEntity(entityType, transform, offsetCom), mSpawnCopy(transform), mIsExploded(false)
{
    mBrokenModel.SetTransform(transform);
    mBrokenModel.SetVisible(false);
}

// Needed although the destructor is pure: each derived destructor calls it.
ExplodableEntity::~ExplodableEntity() {}

void ExplodableEntity::LoadBrokenModel(const std::string& meshName)
{
    mBrokenModel.SetMesh("data/track_objects/" + meshName);
}

void ExplodableEntity::OnExplode() {}

void ExplodableEntity::SpawnExplosion(int kind)
{
    // An object outside a manager has nowhere to put its explosion.
    if (nullptr != GetEntityManager())
    {
        GetEntityManager()->AddEntity(new ExplosionEntity(GetPosition(), kind));
    }
}

void ExplodableEntity::Explode()
{
    if (mIsExploded)
    {
        return;
    }
    // The exploded flag is still false here, so an OnExplode override must not call Explode on the
    // same object, or it would recurse.
    OnExplode();
    const Vector3 position = GetPosition();
    GetGraphic().SetVisible(false);
    // Element (1, 1) is the height of the object's up axis, the cosine of its tilt when unscaled:
    // 5 degrees gives 0.996 and a wreck, 10 degrees gives 0.985 and none.
    if (GetTransform()(1, 1) > kUprightLimit)
    {
        mBrokenModel.SetVisible(true);
    }
    if (nullptr != GetBody())
    {
        GetBody()->SetAddedToWorld(false);
    }
    SetCollidable(false);
    mIsExploded = true;
    if (RacecarEntity* racecar = FindSingleRacecar(*this))
    {
        racecar->TakeExplosionDamage(position, false, kDamageRadius);
    }
}

void ExplodableEntity::OnSimulate()
{
    PhysicalTrackObjectEntity::OnSimulate();
    // Pinned: whatever strikes it, it stays at its placement.
    if (nullptr != GetBody())
    {
        // The spawn transform goes through the same offset each step. The velocities are cleared
        // as well, or the body would keep the speed a blow gave it.
        GetBody()->SetTransform(OffsetTransform(GetOffsetCom(), mSpawnCopy));
        GetBody()->SetLinearVelocity(Vector3(0.0f, 0.0f, 0.0f));
        GetBody()->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
    }
}

void ExplodableEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalTrackObjectEntity::OnCollide(other);
    // Touching barrels do not set each other off by contact; that is left to the chain timer,
    // which gives the delay between blasts.
    if (other.IsEntityOfType("RacetrackEntity") || other.IsEntityOfType("ExplodingBarrel") ||
        other.IsEntityOfType("OilSpillEntity"))
    {
        return;
    }
    if (other.IsEntityOfType(RacecarEntity::kEntityType))
    {
        Explode();
        return;
    }
    const PhysicalTrackObjectEntity* object = dynamic_cast<const PhysicalTrackObjectEntity*>(&other);
    // Other explodables are pinned with zero velocity, so they stay below this limit. A domino
    // moving at 0.6 sets the object off, one at 0.4 does not.
    if (nullptr != object && Length(object->GetLinearVelocity()) >= kTriggerSpeed)
    {
        Explode();
    }
}

// Undoes what Explode changed: flag, both models, body and collidability. A new side effect in
// Explode needs its counterpart here, or a restart leaves the object half exploded.
void ExplodableEntity::OnReset()
{
    PhysicalTrackObjectEntity::OnReset();
    mIsExploded = false;
    GetGraphic().SetVisible(true);
    mBrokenModel.SetVisible(false);
    if (nullptr != GetBody())
    {
        GetBody()->SetSleeping(true);
        GetBody()->SetAddedToWorld(true);
        GetBody()->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
        GetBody()->SetLinearVelocity(Vector3(0.0f, 0.0f, 0.0f));
    }
    SetCollidable(true);
}

ExplodingBarrel::ExplodingBarrel(const Matrix4& transform, const Vector3& offsetCom)
    : ExplodableEntity("ExplodingBarrel", transform, offsetCom), mChainTimer(0)
{
    LoadBrokenModel("explosive_barrel_broken.msh");
}

void ExplodingBarrel::OnExplode()
{
    ExplodableEntity::OnExplode();
    SpawnExplosion(ExplosionKind::Barrel);
    // Each barrel starts its own delay. With barrels at 0, 3 and 6 units in a line, the second
    // goes 500 ms after the first and the third 500 ms after the second, being out of the first
    // one's reach.
    mChainTimer = Moravel::Game::GameTimer(kChainDelayMs);
}

void ExplodingBarrel::OnSimulate()
{
    ExplodableEntity::OnSimulate();
    // DecrementStep can also return true for a timer that had already run out, so the zero test
    // keeps an idle barrel from setting off its neighbours.
    if (!mChainTimer.IsZero() && mChainTimer.DecrementStep())
    {
        SetOffNeighbours();
    }
}

void ExplodingBarrel::SetOffNeighbours()
{
    if (nullptr == GetEntityManager())
    {
        return;
    }
    const Vector3 position = GetPosition();
    for (Ostrel::Game::Entity* entity : GetEntityManager()->GetAllEntities())
    {
        ExplodableEntity* explodable = dynamic_cast<ExplodableEntity*>(entity);
        if (nullptr == explodable)
        {
            continue;
        }
        const Vector3 offset = explodable->GetPosition() - position;
        // Squared lengths avoid a root: an offset of (3, 0, 1) gives 10, under 12.25, and goes
        // off; (3, 0, 2) gives 13 and does not. The barrel finds itself at distance 0, but its
        // Explode returns at once.
        if (Moravel::Math::DotProduct(offset, offset) < kChainRadius * kChainRadius)
        {
            explodable->Explode();
        }
    }
}

void ExplodingBarrel::OnReset()
{
    ExplodableEntity::OnReset();
    // Cancels a pending chain; otherwise a restart within half a second of the blast would let the
    // intact barrel set off its neighbours.
    mChainTimer = Moravel::Game::GameTimer::Zero();
}

StickOfTntEntity::StickOfTntEntity(const Matrix4& transform, const Vector3& offsetCom)
    : ExplodableEntity("StickOfTnt", transform, offsetCom)
{
    LoadBrokenModel("explosive_box_broken.msh");
}

void StickOfTntEntity::OnExplode()
{
    ExplodableEntity::OnExplode();
    SpawnExplosion(ExplosionKind::ExplosiveCrate);
}

NuclearBombEntity::NuclearBombEntity(const Matrix4& transform, const Vector3& offsetCom)
    : ExplodableEntity("NuclearBombEntity", transform, offsetCom)
{
    LoadBrokenModel("nuclear_bomb_broken.msh");
}

void NuclearBombEntity::OnExplode()
{
    ExplodableEntity::OnExplode();
    SpawnExplosion(ExplosionKind::NuclearBomb);
    if (RacecarEntity* racecar = FindSingleRacecar(*this))
    {
        // Explode makes its own damage call after OnExplode returns, so one bomb calls
        // TakeExplosionDamage twice.
        racecar->TakeExplosionDamage(GetPosition(), true, kDamageRadius);
    }
}

} // namespace Vantorra
