/*
 * Works through game timers that are counted down one step per OnSimulate call, with each behavior
 * popping itself at the end. Blinking leaves its last write to OnRemove, so the final visibility
 * does not depend on what caused the pop.
 */
#include "moravel/express/behaviors/mvx_basic_behaviors.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/game/mv_entity_manager.h"

namespace MoravelExpress
{
namespace Behaviors
{

using Moravel::Game::Entity;
using Moravel::Game::GameTimer;

DelayBehavior::DelayBehavior(Entity& entity, const GameTimer& delay)
    : EntityBehaviorInterface(entity), mDelay(delay)
{
}

DelayBehavior::~DelayBehavior() {}

void DelayBehavior::OnSimulate()
{
    if (mDelay.DecrementStep())
    {
        mEntity.PopBehavior();
    }
}

KillBehavior::KillBehavior(Entity& entity) : EntityBehaviorInterface(entity) {}

KillBehavior::~KillBehavior() {}

void KillBehavior::OnSimulate()
{
    // The pop comes before the manager check, so the behavior also ends on the unmanaged path and
    // does not report again on every step.
    mEntity.PopBehavior();
    Moravel::Game::EntityManager* manager = mEntity.GetEntityManager();
    if (nullptr == manager)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: KillBehavior expects its entity to belong to an entity manager.");
        return;
    }
    manager->RemoveEntity(mEntity);
}

FlickerForBehavior::FlickerForBehavior(Entity& entity, const GameTimer& interval, const GameTimer& duration,
                                       bool finalVisible)
    : EntityBehaviorInterface(entity), mInterval(interval), mDuration(duration), mCountdown(interval),
      mFinalVisible(finalVisible)
{
}

FlickerForBehavior::~FlickerForBehavior() {}

void FlickerForBehavior::OnRemove()
{
    mEntity.SetVisible(mFinalVisible);
}

void FlickerForBehavior::OnSimulate()
{
    // A zero interval toggles on every step. If a step were 10 ms, an interval of 30 ms would
    // toggle on steps 3, 6 and 9.
    if (mCountdown.IsZero() || mCountdown.DecrementStep())
    {
        mEntity.SetVisible(!mEntity.IsVisible());
        mCountdown = mInterval;
    }
    // Tested after the toggle, so OnRemove has the last word when both timers end on one step.
    if (mDuration.IsZero() || mDuration.DecrementStep())
    {
        mEntity.PopBehavior();
    }
}

} // namespace Behaviors
} // namespace MoravelExpress
