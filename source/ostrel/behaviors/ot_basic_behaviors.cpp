/*
 * Lets an entity wait, vanish, flicker or play a sound through its behavior stack, of which only
 * the top one runs. Each behavior counts its own timers in OnSimulate and ends by popping itself,
 * which resumes the one below. A popped behavior is parked by the entity and deleted after the
 * pass, so its method may still return normally.
 */
#include "ostrel/behaviors/ot_basic_behaviors.h"

#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_error_report.h"
#include "ostrel/ot_entity_manager.h"

namespace Ostrel
{
namespace Behaviors
{

using Moravel::Game::GameTimer;

DelayBehavior::DelayBehavior(Game::Entity& entity, const GameTimer& delay)
    : EntityBehaviorInterface(entity), mRemaining(delay)
{
}

DelayBehavior::~DelayBehavior() {}

void DelayBehavior::OnSimulate()
{
    if (mRemaining.DecrementStep())
    {
        GetEntity().PopBehavior();
    }
}

KillBehavior::KillBehavior(Game::Entity& entity) : EntityBehaviorInterface(entity) {}

KillBehavior::~KillBehavior() {}

void KillBehavior::OnSimulate()
{
    Game::EntityManager* manager = GetEntity().GetEntityManager();
    if (nullptr == manager)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: KillBehavior expects its entity to be held by an entity manager.");
        // Nothing to remove the entity from: stop rather than report every step.
        GetEntity().PopBehavior();
        return;
    }
    // No pop on this path: the behavior stays on the stack and goes with the entity.
    manager->RemoveEntity(&GetEntity());
}

FlickerForBehavior::FlickerForBehavior(Game::Entity& entity, const GameTimer& interval,
                                       const GameTimer& duration, bool visibleAfter)
    : EntityBehaviorInterface(entity), mInterval(interval), mRemaining(duration), mCountdown(interval),
      mVisibleAfter(visibleAfter)
{
}

FlickerForBehavior::~FlickerForBehavior() {}

void FlickerForBehavior::OnSimulate()
{
    Game::Entity& entity = GetEntity();
    // An interval of 0 toggles in every step. With an interval of 3 steps and a duration of 7, the
    // toggles fall in steps 3 and 6 and the pop in step 7.
    if (mCountdown.IsZero() || mCountdown.DecrementStep())
    {
        entity.SetVisible(!entity.IsVisible());
        mCountdown = mInterval;
    }
    // Must follow the toggle: the pop calls OnRemove at once, and the visibility set there has to
    // be the last one.
    if (mRemaining.IsZero() || mRemaining.DecrementStep())
    {
        entity.PopBehavior();
    }
}

void FlickerForBehavior::OnRemove()
{
    GetEntity().SetVisible(mVisibleAfter);
}

PlaySoundBehavior::PlaySoundBehavior(Game::Entity& entity, const std::string& tableName,
                                     const std::string& eventName)
    : EntityBehaviorInterface(entity), mTableName(tableName), mEventName(eventName)
{
}

PlaySoundBehavior::~PlaySoundBehavior() {}

// Runs inside the pop of the behavior above, so sounds stacked on each other all start in the same
// step.
void PlaySoundBehavior::OnResume()
{
    PlayAndEnd();
}

void PlaySoundBehavior::OnSimulate()
{
    PlayAndEnd();
}

void PlaySoundBehavior::PlayAndEnd()
{
    Moravel::Audio::theAudioManager.PlayEvent(mTableName, mEventName);
    GetEntity().PopBehavior();
}

} // namespace Behaviors
} // namespace Ostrel
