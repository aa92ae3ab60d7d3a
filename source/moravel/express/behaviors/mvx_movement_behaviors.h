#pragma once

// Ready-made behaviors that move or scale a 2D entity at a steady speed: towards a target scale,
// by a velocity for ever or for a time, and towards a target position. Speeds are per second and
// applied once per fixed step while the behavior is the top of its entity's stack.

#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/math/mv_vector.h"

namespace MoravelExpress
{
namespace Behaviors
{

// Moves the scale along a straight line towards the target and pops on reaching it. Popped early,
// the scale stays where it got to.
class ScaleToBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    ScaleToBehavior(Moravel::Game::Entity& entity, float targetScale, float scaleSpeed);
    ScaleToBehavior(Moravel::Game::Entity& entity, const Moravel::Math::Vector2& targetScale,
                    float scaleSpeed);
    ~ScaleToBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Math::Vector2 mTargetScale;
    float mScaleSpeed;
};

// Moves by a velocity in pixels per second until something else pops it.
class TranslateBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    TranslateBehavior(Moravel::Game::Entity& entity, const Moravel::Math::Vector2& velocity);
    ~TranslateBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Math::Vector2 mVelocity;
};

// Moves towards the target and pops on reaching it; popped early, it still leaves the entity there.
class TranslateToBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    TranslateToBehavior(Moravel::Game::Entity& entity, const Moravel::Math::Vector2& targetPosition,
                        float speed);
    ~TranslateToBehavior() override;

    void OnRemove() override;
    void OnSimulate() override;

private:
    Moravel::Math::Vector2 mTargetPosition;
    float mSpeed;
};

// Moves by a velocity for a time; the step that uses the time up still moves.
class TranslateForBehavior : public Moravel::Game::EntityBehaviorInterface
{
public:
    TranslateForBehavior(Moravel::Game::Entity& entity, const Moravel::Math::Vector2& velocity,
                         const Moravel::Game::GameTimer& duration);
    ~TranslateForBehavior() override;

    void OnSimulate() override;

private:
    Moravel::Math::Vector2 mVelocity;
    Moravel::Game::GameTimer mDuration;
};

} // namespace Behaviors
} // namespace MoravelExpress
