/*
 * Reacts to a racecar touching a placed object with a rate-limited contact sound and a penalty
 * that latches until it is rearmed. OnCollide filters out other entities, plays the sound and
 * hands over to ApplyPenalty, while OnSimulate counts down the timer OnCollide tests.
 */
#include "entities/base_track_object_entity.h"

#include "entities/racecar_entity.h"
#include "moravel/core/mv_error_report.h"
#include "renderer/racecar_audio.h"

namespace Vantorra
{

BaseTrackObjectEntity::BaseTrackObjectEntity(const std::string& entityType)
    : PhysicalEntity(entityType), mPenalty(0), mThrottleCut(0), mPenaltyApplied(false), mContactSoundTimer(0)
{
}

// A pure virtual destructor still needs a body, because derived destructors call it.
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
    if (!other.IsEntityOfType("RacecarEntity"))
    {
        return;
    }
    RacecarEntity* racecar = dynamic_cast<RacecarEntity*>(&other);
    if (nullptr == racecar)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected the other of type RacecarEntity to be RacecarEntity");
        return;
    }
    // This gates the sound alone; ApplyPenalty below runs whether or not the car is racing.
    const bool racing = racecar->mShells > 0 && racecar->mIsStarted && !racecar->mIsFinished;
    if (racing && mContactSoundTimer.IsZero() && !mContactEvent.empty())
    {
        RacecarAudio::PlayOneOff(mContactEvent, GetPosition());
        mContactSoundTimer = Moravel::Game::GameTimer(kContactSoundIntervalMs);
    }
    ApplyPenalty(*racecar);
}

void BaseTrackObjectEntity::ApplyPenalty(RacecarEntity& racecar)
{
    if (!mPenaltyApplied)
    {
        // Leaving before the latch is set keeps IsPenaltyApplied false for objects that carry no
        // penalty.
        if (0 == mPenalty && 0 == mThrottleCut)
        {
            return;
        }
        mPenaltyApplied = true;
        RacecarAudio::PlayOneOff("apply_penalty");
    }
    // A negative cut (reported by the catalogue) cuts nothing rather than for weeks.
    if (mThrottleCut <= 0)
    {
        return;
    }
    // Each contact restarts the cut instead of adding to it: with 300, a contact 100 ms after the
    // first sets 300 again, not 500.
    racecar.mThrottleCutTime = Moravel::Game::GameTimer(static_cast<Moravel::Core::uint32>(mThrottleCut));
    racecar.mIsPerfectRun = false;
}

} // namespace Vantorra
