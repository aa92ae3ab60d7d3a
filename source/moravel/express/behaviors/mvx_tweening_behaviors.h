#pragma once

// Behaviors that ease a 2D entity's scale or position from where it is to a target over a fixed
// time, one fixed step at a time. Whether a tween runs out or is popped early, it leaves the
// entity exactly at the target. While another behavior sits above it the tween waits; when it
// resumes it starts again from wherever the entity is then, with the time it had left.

#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/math/mv_interpolation.h"
#include "moravel/math/mv_vector.h"

namespace MoravelExpress
{
namespace Behaviors
{

// The timer work shared by every tween: count down one step per simulate call and pop at the end.
// Subclasses apply the value.
template <typename Value> class TweeningBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    TweeningBehavior(Moravel::Game::Entity& entity, const Value& target, const Value& start,
                     const Moravel::Game::GameTimer& duration, const Moravel::Math::InterpolationMode& mode)
        : EntityBehaviorInterface(entity), mTarget(target), mStart(start), mDuration(duration),
          mRemaining(duration), mMode(mode)
    {
    }
    ~TweeningBehavior() override {}

    void OnRemove() override { mRemaining = Moravel::Game::GameTimer(0); }

    void OnSimulate() override
    {
        if (mRemaining.DecrementStep())
        {
            mEntity.PopBehavior();
        }
    }

protected:
    // The value for the time left: the target once none is left.
    Value CurrentValue() const
    {
        if (mRemaining.IsZero())
        {
            return mTarget;
        }
        const float t = 1.0f - mRemaining.GetPercentageOf(mDuration);
        const float eased = Moravel::Math::Interpolate(mMode, t);
        return (mTarget - mStart) * eased + mStart;
    }

    Value mTarget;
    Value mStart;
    Moravel::Game::GameTimer mDuration;
    Moravel::Game::GameTimer mRemaining;
    Moravel::Math::InterpolationMode mMode;
};

class ScaleTweenBehavior : public TweeningBehavior<Moravel::Math::Vector2>
{
public:
    ScaleTweenBehavior(Moravel::Game::Entity& entity, float targetScale,
                       const Moravel::Game::GameTimer& duration,
                       const Moravel::Math::InterpolationMode& mode);
    ScaleTweenBehavior(Moravel::Game::Entity& entity, const Moravel::Math::Vector2& targetScale,
                       const Moravel::Game::GameTimer& duration,
                       const Moravel::Math::InterpolationMode& mode);
    ~ScaleTweenBehavior() override;

    void OnRemove() override;
    void OnResume() override;
    void OnSimulate() override;
};

class TranslateTweenBehavior : public TweeningBehavior<Moravel::Math::Vector2>
{
public:
    TranslateTweenBehavior(Moravel::Game::Entity& entity, const Moravel::Math::Vector2& targetPosition,
                           const Moravel::Game::GameTimer& duration,
                           const Moravel::Math::InterpolationMode& mode);
    ~TranslateTweenBehavior() override;

    void OnRemove() override;
    void OnResume() override;
    void OnSimulate() override;
};

} // namespace Behaviors
} // namespace MoravelExpress
