/*
 * Moves entities by rewriting the translation of their transform once per simulation step. Every
 * behavior here works out a new position from the entity's current one and hands it to
 * MoveEntityTo, so moves made by other code in between are kept. The timed and the targeted
 * behavior pop themselves when done; the plain one runs until someone else pops it.
 */
#include "ostrel/behaviors/ot_translate_behaviors.h"

#include "moravel/core/mv_error_report.h"

namespace Ostrel
{
namespace Behaviors
{

using Moravel::Game::GameTimer;
using Moravel::Math::Vector3;

void MoveEntityTo(Game::Entity& entity, const Vector3& position)
{
    Moravel::Math::Matrix4 transform = entity.GetTransform();
    // Elements 12 to 14 are the ones Entity::GetPosition reads back.
    transform.m[12] = position.x;
    transform.m[13] = position.y;
    transform.m[14] = position.z;
    entity.SetTransform(transform);
}

TranslateBehavior::TranslateBehavior(Game::Entity& entity, const Vector3& velocity)
    : EntityBehaviorInterface(entity), mVelocity(velocity)
{
}

TranslateBehavior::~TranslateBehavior() {}

void TranslateBehavior::OnSimulate()
{
    MoveEntityTo(GetEntity(), GetEntity().GetPosition() + mVelocity * GameTimer::GetSecondsPerStep());
}

TranslateForBehavior::TranslateForBehavior(Game::Entity& entity, const Vector3& velocity,
                                           const GameTimer& duration)
    : EntityBehaviorInterface(entity), mVelocity(velocity), mRemaining(duration)
{
}

TranslateForBehavior::~TranslateForBehavior() {}

void TranslateForBehavior::OnSimulate()
{
    MoveEntityTo(GetEntity(), GetEntity().GetPosition() + mVelocity * GameTimer::GetSecondsPerStep());
    // Moving before the pop means that a behavior uncovered by it finds the entity at its final
    // place in OnResume.
    if (mRemaining.IsZero() || mRemaining.DecrementStep())
    {
        GetEntity().PopBehavior();
    }
}

TranslateToBehavior::TranslateToBehavior(Game::Entity& entity, const Vector3& target, float speed)
    : EntityBehaviorInterface(entity), mTarget(target), mSpeed(speed)
{
    if (speed < 0.1f)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Invalid movement speed for TranslateToBehavior. Must be > 0.1");
    }
}

TranslateToBehavior::~TranslateToBehavior() {}

void TranslateToBehavior::OnSimulate()
{
    const float step = mSpeed * GameTimer::GetSecondsPerStep();
    Vector3 position = GetEntity().GetPosition();
    const Vector3 toTarget = mTarget - position;
    const float distance = Moravel::Math::Magnitude(&toTarget);
    // Snapping once a step would reach or pass the target prevents overshooting. With steps of 0.5
    // and 1.2 to go, the distance shrinks to 0.7, then 0.2, and the third step lands on the
    // target.
    if (step < distance)
    {
        // Avoids dividing by a distance close to zero.
        const Vector3 direction = (distance <= 0.00001f) ? toTarget : toTarget / distance;
        position += direction * step;
    }
    else
    {
        position = mTarget;
        GetEntity().PopBehavior();
    }
    MoveEntityTo(GetEntity(), position);
}

} // namespace Behaviors
} // namespace Ostrel
