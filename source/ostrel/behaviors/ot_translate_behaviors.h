#pragma once

// Behaviors that move their entity: by a velocity for ever or for a time, or towards a point at a speed.
// They change only the translation of the entity's transform, never its rotation, and go through the
// entity's SetTransform so that derived entities see every move.

#include "moravel/game/mv_game_timer.h"
#include "moravel/math/mv_vector.h"
#include "ostrel/ot_entity.h"

namespace Ostrel
{
namespace Behaviors
{

// Places the entity at the position, keeping the rest of its transform.
void MoveEntityTo(Game::Entity& entity, const Moravel::Math::Vector3& position);

// Moves by the velocity (units per second) every step; never ends by itself.
class TranslateBehavior : public Game::EntityBehaviorInterface
{
public:
    TranslateBehavior(Game::Entity& entity, const Moravel::Math::Vector3& velocity);
    ~TranslateBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Math::Vector3 mVelocity;
};

// Moves by the velocity for the duration; even a duration of 0 moves for one step.
class TranslateForBehavior : public Game::EntityBehaviorInterface
{
public:
    TranslateForBehavior(Game::Entity& entity, const Moravel::Math::Vector3& velocity,
                         const Moravel::Game::GameTimer& duration);
    ~TranslateForBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Math::Vector3 mVelocity;
    Moravel::Game::GameTimer mRemaining;
};

// Moves straight towards the target at the speed (units per second) and ends exactly on it.
class TranslateToBehavior : public Game::EntityBehaviorInterface
{
public:
    // A speed below 0.1 is reported and used all the same.
    TranslateToBehavior(Game::Entity& entity, const Moravel::Math::Vector3& target, float speed);
    ~TranslateToBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Math::Vector3 mTarget;
    float mSpeed;
};

} // namespace Behaviors
} // namespace Ostrel
