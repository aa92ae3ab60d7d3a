/*
 * Advances an entity's scale or position by one fixed step per OnSimulate call. The behaviors with
 * a target share StepTowards, which works out the next value and tells whether it is the last;
 * they store that value first and pop afterwards. The behaviors with a velocity add velocity times
 * step length, and end through a timer or not at all.
 */
#include "moravel/express/behaviors/mvx_movement_behaviors.h"

#include "moravel/core/mv_error_report.h"

namespace MoravelExpress
{
namespace Behaviors
{

using Moravel::Core::Error::ReportError;
using Moravel::Game::Entity;
using Moravel::Game::GameTimer;
using Moravel::Math::Vector2;

namespace
{

// One step of steady movement from current towards target: true when this step arrives, with
// next set exactly to the target.
bool StepTowards(const Vector2& current, const Vector2& target, float speed, Vector2& next)
{
    // Speed is per second, so this is the furthest one step may go. With 5 allowed and 12 to
    // cover, two steps leave 7 and then 2, and the third lands on the target.
    const float allowed = speed * GameTimer::GetSecondsPerStep();
    const Vector2 difference = target - current;
    const float distance = Moravel::Math::Magnitude(&difference);
    // At the target itself the difference is used as it is rather than divided by almost nothing.
    const Vector2 direction = (distance > 0.00001f) ? difference / distance : difference;
    if (distance > allowed)
    {
        next = current + direction * allowed;
        return false;
    }
    // Copying the target, rather than adding the remaining difference, keeps rounding out of the
    // final value.
    next = target;
    return true;
}

} // namespace

ScaleToBehavior::ScaleToBehavior(Entity& entity, float targetScale, float scaleSpeed)
    : ScaleToBehavior(entity, Vector2{targetScale, targetScale}, scaleSpeed)
{
}

// The speed is measured along the straight line through both axes: from (1, 1) to (4, 5) the
// distance is 5, so a speed of 1 takes about five seconds.
ScaleToBehavior::ScaleToBehavior(Entity& entity, const Vector2& targetScale, float scaleSpeed)
    : EntityBehaviorInterface(entity), mTargetScale(targetScale), mScaleSpeed(scaleSpeed)
{
    if (scaleSpeed < 0.001f)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Invalid value for parameter scaleSpeed, expected >= 0.001");
    }
}

ScaleToBehavior::~ScaleToBehavior() {}

void ScaleToBehavior::OnSimulate()
{
    Vector2 next;
    const bool arrived = StepTowards(mEntity.GetScale(), mTargetScale, mScaleSpeed, next);
    mEntity.SetScale(next.x, next.y);
    if (arrived)
    {
        mEntity.PopBehavior();
    }
}

TranslateBehavior::TranslateBehavior(Entity& entity, const Vector2& velocity)
    : EntityBehaviorInterface(entity), mVelocity(velocity)
{
}

TranslateBehavior::~TranslateBehavior() {}

void TranslateBehavior::OnSimulate()
{
    mEntity.SetPosition(mEntity.GetPosition() + mVelocity * GameTimer::GetSecondsPerStep());
}

TranslateToBehavior::TranslateToBehavior(Entity& entity, const Vector2& targetPosition, float speed)
    : EntityBehaviorInterface(entity), mTargetPosition(targetPosition), mSpeed(speed)
{
    // A speed of exactly 0.1 is accepted.
    if (speed < 0.1f)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Invalid movement speed for TranslateToBehavior. Must be > 0.1");
    }
}

TranslateToBehavior::~TranslateToBehavior() {}

void TranslateToBehavior::OnRemove()
{
    // A normal arrival comes through here too, but the position is already the target then.
    mEntity.SetPosition(mTargetPosition);
}

void TranslateToBehavior::OnSimulate()
{
    Vector2 next;
    const bool arrived = StepTowards(mEntity.GetPosition(), mTargetPosition, mSpeed, next);
    mEntity.SetPosition(next);
    if (arrived)
    {
        mEntity.PopBehavior();
    }
}

TranslateForBehavior::TranslateForBehavior(Entity& entity, const Vector2& velocity, const GameTimer& duration)
    : EntityBehaviorInterface(entity), mVelocity(velocity), mDuration(duration)
{
}

TranslateForBehavior::~TranslateForBehavior() {}

void TranslateForBehavior::OnSimulate()
{
    mEntity.SetPosition(mEntity.GetPosition() + mVelocity * GameTimer::GetSecondsPerStep());
    // Checked after the move, so a zero duration still moves the entity for one step.
    if (mDuration.IsZero() || mDuration.DecrementStep())
    {
        mEntity.PopBehavior();
    }
}

} // namespace Behaviors
} // namespace MoravelExpress
