/*
 * Runs a mine through three states: waiting, fuse burning and detonated. While waiting, OnSimulate
 * measures the distance to the racecar and lights the fuse when it is near; a nonzero fuse then
 * counts down to Detonate. Contact with the racecar detonates the mine at once, whether or not the
 * fuse is lit. OnReset brings it back to waiting from any state.
 */
#include "entities/proximity_mine_entity.h"

#include "entities/entity_math.h"
#include "entities/explosion_entity.h"
#include "entities/racecar_entity.h"
#include "entities/racecar_lookup.h"
#include "moravel/core/mv_error_report.h"
#include "ostrel/ot_entity_manager.h"
#include "renderer/racecar_audio.h"

#include <list>

namespace Vantorra
{

using Moravel::Game::GameTimer;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

// A zero fuse means not lit.
ProximityMineEntity::ProximityMineEntity(const Matrix4& transform, const Vector3& offsetCom)
    : TriggerTrackObjectEntity("ProximityMineEntity", transform, offsetCom), mFuse(0), mIsDetonated(false)
{
}

void ProximityMineEntity::OnSimulate()
{
    TriggerTrackObjectEntity::OnSimulate();
    // The distance is measured from where the mine is drawn, so the graphic's transform has to be
    // current.
    const Matrix4& placed = GetGraphic().GetTransform();
    const Vector3 position(placed(3, 0), placed(3, 1), placed(3, 2));
    if (!mFuse.IsZero())
    {
        const Moravel::Core::uint32 before = mFuse.GetMilliseconds();
        // After a detonation by contact a lit fuse still runs out here, but Detonate returns early
        // and there is no second blast.
        if (mFuse.DecrementStep())
        {
            Detonate();
        }
        // True only in the step that crosses kBeepMs, so the beep plays once per fuse; comparing
        // with the new value alone would repeat it in every later step.
        if (mFuse.GetMilliseconds() < kBeepMs && before >= kBeepMs)
        {
            RacecarAudio::PlayOneOff("proximity_mine_beep", position);
        }
        return;
    }
    if (!mIsDetonated)
    {
        ArmWhenRacecarIsNear(position);
    }
}

void ProximityMineEntity::ArmWhenRacecarIsNear(const Vector3& position)
{
    std::list<Ostrel::Game::Entity*> racecars;
    if (nullptr != GetEntityManager())
    {
        racecars = GetEntityManager()->GetEntitiesByType(RacecarEntity::kEntityType);
    }
    // Only reports. With several racecars the first in the list is used; with none, the null test
    // below reports again and returns.
    if (1 != racecars.size())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected a single RacecarEntity");
    }
    const RacecarEntity* racecar =
        racecars.empty() ? nullptr : dynamic_cast<const RacecarEntity*>(racecars.front());
    if (nullptr == racecar)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected the entity to be a RacecarEntity.");
        return;
    }
    const Vector3 offset = racecar->GetPosition() - position;
    // Compares squares to avoid a square root. A car at exactly the arming distance does not light
    // the fuse.
    if (Moravel::Math::DotProduct(offset, offset) < kArmingDistance * kArmingDistance)
    {
        mFuse = GameTimer(kFuseMs);
        RacecarAudio::PlayOneOff("proximity_mine_activate", position);
    }
}

void ProximityMineEntity::OnCollide(Ostrel::Game::Entity& other)
{
    TriggerTrackObjectEntity::OnCollide(other);
    if (!mIsDetonated && other.IsEntityOfType(RacecarEntity::kEntityType))
    {
        Detonate();
    }
}

void ProximityMineEntity::Detonate()
{
    if (mIsDetonated)
    {
        return;
    }
    const Vector3 position = GetPosition();
    if (nullptr != GetEntityManager())
    {
        // The manager takes ownership of the explosion, which brings sound and particles; the
        // damage is dealt separately below.
        GetEntityManager()->AddEntity(new ExplosionEntity(position, ExplosionKind::ProximityMine));
    }
    GetGraphic().SetVisible(false);
    SetCollidable(false);
    // Set before the damage is dealt, so a call that came back here from it would end at the first
    // test.
    mIsDetonated = true;
    if (RacecarEntity* racecar = FindSingleRacecar(*this))
    {
        racecar->TakeExplosionDamage(position, false, kDamageRadius);
    }
}

void ProximityMineEntity::OnReset()
{
    TriggerTrackObjectEntity::OnReset();
    mFuse = GameTimer::Zero();
    mIsDetonated = false;
    GetGraphic().SetVisible(true);
    SetCollidable(true);
    if (nullptr != GetTrigger())
    {
        // Takes the centre-of-mass offset back out of the trigger's transform. The graphic is
        // placed at once, since the next OnSimulate measures the arming distance from it.
        const Matrix4 placed = OffsetTransform(-GetOffsetCom(), GetTrigger()->GetTransform());
        SetTransform(placed);
        GetGraphic().SetTransform(placed);
    }
}

} // namespace Vantorra
