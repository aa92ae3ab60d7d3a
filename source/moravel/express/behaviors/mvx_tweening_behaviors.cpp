/*
 * Writes eased values to an entity's scale or position. On each step the base class counts the
 * time down before the subclass writes CurrentValue, so the first step already shows one step of
 * elapsed time. Both classes take their first start value from the entity at construction.
 */
#include "moravel/express/behaviors/mvx_tweening_behaviors.h"

namespace MoravelExpress
{
namespace Behaviors
{

using Moravel::Game::Entity;
using Moravel::Game::GameTimer;
using Moravel::Math::InterpolationMode;
using Moravel::Math::Vector2;

ScaleTweenBehavior::ScaleTweenBehavior(Entity& entity, float targetScale, const GameTimer& duration,
                                       const InterpolationMode& mode)
    : ScaleTweenBehavior(entity, Vector2{targetScale, targetScale}, duration, mode)
{
}

ScaleTweenBehavior::ScaleTweenBehavior(Entity& entity, const Vector2& targetScale, const GameTimer& duration,
                                       const InterpolationMode& mode)
    : TweeningBehavior(entity, targetScale, entity.GetScale(), duration, mode)
{
}

ScaleTweenBehavior::~ScaleTweenBehavior() {}

void ScaleTweenBehavior::OnRemove()
{
    // Must come before the write: it sets the remaining time to zero, which makes CurrentValue
    // return the target instead of a value part of the way.
    TweeningBehavior::OnRemove();
    mEntity.SetScale(CurrentValue());
}

void ScaleTweenBehavior::OnResume()
{
    mStart = mEntity.GetScale();
}

void ScaleTweenBehavior::OnSimulate()
{
    // A pop here runs OnRemove, which has already set the target; setting it again changes nothing.
    TweeningBehavior::OnSimulate();
    mEntity.SetScale(CurrentValue());
}

TranslateTweenBehavior::TranslateTweenBehavior(Entity& entity, const Vector2& targetPosition,
                                               const GameTimer& duration, const InterpolationMode& mode)
    : TweeningBehavior(entity, targetPosition, entity.GetPosition(), duration, mode)
{
}

TranslateTweenBehavior::~TranslateTweenBehavior() {}

void TranslateTweenBehavior::OnRemove()
{
    TweeningBehavior::OnRemove();
    mEntity.SetPosition(CurrentValue());
}

void TranslateTweenBehavior::OnResume()
{
    mStart = mEntity.GetPosition();
}

void TranslateTweenBehavior::OnSimulate()
{
    TweeningBehavior::OnSimulate();
    // Going from x = 100 to 300 with a quarter of the time left gives t = 0.75; if the mode maps
    // that to 0.75, x becomes 250.
    mEntity.SetPosition(CurrentValue());
}

} // namespace Behaviors
} // namespace MoravelExpress
