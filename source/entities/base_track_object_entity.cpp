#include "entities/base_track_object_entity.h"

namespace Vantorra
{

BaseTrackObjectEntity::BaseTrackObjectEntity(const std::string& entityType)
    : PhysicalEntity(entityType), mPenalty(0), mThrottleCut(0), mPenaltyApplied(false), mContactSoundTimer(0)
{
}

BaseTrackObjectEntity::~BaseTrackObjectEntity() {}

void BaseTrackObjectEntity::Reset()
{
    mPenaltyApplied = false;
    OnReset();
}

void BaseTrackObjectEntity::SetCatalogueValues(const std::string& contactEvent, Moravel::Core::int32 penalty,
                                               Moravel::Core::int32 throttleCut)
{
    mContactEvent = contactEvent;
    mPenalty = penalty;
    mThrottleCut = throttleCut;
    mPenaltyApplied = false;
}

void BaseTrackObjectEntity::OnSimulate()
{
    PhysicalEntity::OnSimulate();
    mContactSoundTimer.DecrementStep();
}

void BaseTrackObjectEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalEntity::OnCollide(other);
}

void BaseTrackObjectEntity::ApplyPenalty()
{
    if (!mPenaltyApplied)
    {
        if (0 == mPenalty && 0 == mThrottleCut)
        {
            return;
        }
        mPenaltyApplied = true;
    }
}

} // namespace Vantorra
