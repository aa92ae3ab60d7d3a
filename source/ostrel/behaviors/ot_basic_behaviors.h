#pragma once

// Ready-made behaviors of the entity kit that wait, remove their entity, flicker it or play a sound. Time is
// counted in fixed simulation steps; a behavior that ends pops itself and its entity deletes it.

#include "moravel/game/mv_game_timer.h"
#include "ostrel/ot_entity.h"

#include <string>

namespace Ostrel
{
namespace Behaviors
{

// Holds everything below it for the given time; a delay of 0 ends in the first step.
class DelayBehavior : public Game::EntityBehaviorInterface
{
public:
    DelayBehavior(Game::Entity& entity, const Moravel::Game::GameTimer& delay);
    ~DelayBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Game::GameTimer mRemaining;
};

// Asks the entity's manager to remove the entity; it leaves at the end of the running pass. On an entity
// that no manager holds it reports once and pops itself.
class KillBehavior : public Game::EntityBehaviorInterface
{
public:
    explicit KillBehavior(Game::Entity& entity);
    ~KillBehavior() override;

    void OnSimulate() override;
};

// Toggles the entity's visibility every interval for the duration, then leaves it visible or not as asked;
// the final visibility is set however the behavior is popped.
class FlickerForBehavior : public Game::EntityBehaviorInterface
{
public:
    FlickerForBehavior(Game::Entity& entity, const Moravel::Game::GameTimer& interval,
                       const Moravel::Game::GameTimer& duration, bool visibleAfter);
    ~FlickerForBehavior() override;

    void OnSimulate() override;
    void OnRemove() override;

private:
    Moravel::Game::GameTimer mInterval;
    Moravel::Game::GameTimer mRemaining;
    Moravel::Game::GameTimer mCountdown;
    bool mVisibleAfter;
};

// Plays one event of an audio event table as soon as it runs (or is uncovered again), then pops.
class PlaySoundBehavior : public Game::EntityBehaviorInterface
{
public:
    PlaySoundBehavior(Game::Entity& entity, const std::string& tableName, const std::string& eventName);
    ~PlaySoundBehavior() override;

    void OnResume() override;
    void OnSimulate() override;

private:
    void PlayAndEnd();

    std::string mTableName;
    std::string mEventName;
};

} // namespace Behaviors
} // namespace Ostrel
