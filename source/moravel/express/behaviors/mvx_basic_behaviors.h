#pragma once

// Ready-made behaviors for 2D entities that wait, remove their entity or make it blink. Each acts
// once per fixed step while it is the top of its entity's stack and pops itself when done.

#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_game_timer.h"

namespace MoravelExpress
{
namespace Behaviors
{

// Holds back the behaviors below it for a time: a delay of D ms pops on step ceil(D / step).
class DelayBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    DelayBehavior(Moravel::Game::Entity& entity, const Moravel::Game::GameTimer& delay);
    ~DelayBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Game::GameTimer mDelay;
};

// Pops itself and removes its entity from the entity manager on its first step (the manager defers
// the removal to the end of its simulate pass). An unmanaged entity is reported and left alone.
class KillBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    explicit KillBehavior(Moravel::Game::Entity& entity);
    ~KillBehavior() override;

    void OnSimulate() override;
};

// Toggles the entity's visibility every interval for a duration, then leaves it finalVisible,
// also when popped early.
class FlickerForBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    FlickerForBehavior(Moravel::Game::Entity& entity, const Moravel::Game::GameTimer& interval,
                       const Moravel::Game::GameTimer& duration, bool finalVisible);
    ~FlickerForBehavior() override;

    void OnRemove() override;
    void OnSimulate() override;

private:
    Moravel::Game::GameTimer mInterval;
    Moravel::Game::GameTimer mDuration;
    Moravel::Game::GameTimer mCountdown;
    bool mFinalVisible;
};

} // namespace Behaviors
} // namespace MoravelExpress
