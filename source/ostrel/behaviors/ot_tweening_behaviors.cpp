/*
 * Eases an entity from its start position to a target, deriving each step's position from the
 * share of time used rather than from the previous position.
 */
#include "ostrel/behaviors/ot_tweening_behaviors.h"

#include "ostrel/behaviors/ot_translate_behaviors.h"

namespace Ostrel
{
namespace Behaviors
{

using Moravel::Math::Vector3;

// The start is taken at construction, not when the behavior is pushed.
TranslateTweenBehavior::TranslateTweenBehavior(Game::Entity& entity, const Vector3& target,
                                               const Moravel::Game::GameTimer& duration,
                                               Moravel::Math::InterpolationMode mode)
    : TweeningBehavior<Vector3>(entity, entity.GetPosition(), target, duration, mode)
{
}

TranslateTweenBehavior::~TranslateTweenBehavior() {}

void TranslateTweenBehavior::OnResume()
{
    mStart = GetEntity().GetPosition();
}

void TranslateTweenBehavior::OnSimulate()
{
    // The move of the step that uses the time up still happens after the pop.
    if (mRemainingTime.DecrementStep())
    {
        GetEntity().PopBehavior();
    }
    Vector3 position = mEnd;
    // Used as it is once the timer is empty, so rounding cannot miss the target. In a 10-step
    // tween the first step gives t = 0.1.
    if (!mRemainingTime.IsZero())
    {
        const float t = 1.0f - mRemainingTime.GetPercentageOf(mTotalTime);
        position = Moravel::Math::Interpolate(mStart, mEnd, t, mMode);
    }
    MoveEntityTo(GetEntity(), position);
}

} // namespace Behaviors
} // namespace Ostrel
