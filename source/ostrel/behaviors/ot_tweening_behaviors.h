#pragma once

// Behaviors that ease a value from a start to an end over a time with one of the interpolation modes.
// TranslateTweenBehavior eases its entity's translation towards a target.

#include "moravel/game/mv_game_timer.h"
#include "moravel/math/mv_interpolation.h"
#include "moravel/math/mv_vector.h"
#include "ostrel/ot_entity.h"

namespace Ostrel
{
namespace Behaviors
{

// The state every tween keeps; by itself it only counts its time down and pops when it is used up.
template <typename Value> class TweeningBehavior : public Game::EntityBehaviorInterface
{
public:
    TweeningBehavior(Game::Entity& entity, const Value& start, const Value& end,
                     const Moravel::Game::GameTimer& duration, Moravel::Math::InterpolationMode mode)
        : EntityBehaviorInterface(entity), mEnd(end), mStart(start), mTotalTime(duration),
          mRemainingTime(duration), mMode(mode)
    {
    }
    ~TweeningBehavior() override {}

    void OnSimulate() override
    {
        if (mRemainingTime.DecrementStep())
        {
            GetEntity().PopBehavior();
        }
    }

protected:
    Value mEnd;
    Value mStart;
    Moravel::Game::GameTimer mTotalTime;
    Moravel::Game::GameTimer mRemainingTime;
    Moravel::Math::InterpolationMode mMode;
};

// Eases the entity's translation from where it is to the target over the duration; the last step lands
// exactly on the target. When uncovered after a pause it goes on from wherever the entity is then, over the
// time it still has left.
class TranslateTweenBehavior : public TweeningBehavior<Moravel::Math::Vector3>
{
public:
    TranslateTweenBehavior(Game::Entity& entity, const Moravel::Math::Vector3& target,
                           const Moravel::Game::GameTimer& duration, Moravel::Math::InterpolationMode mode);
    ~TranslateTweenBehavior() override;

    void OnResume() override;
    void OnSimulate() override;
};

} // namespace Behaviors
} // namespace Ostrel
