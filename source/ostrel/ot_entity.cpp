/*
 * Runs an entity's stack of behaviors, its visibility and activity, its type names and its
 * collision volumes. Simulate, Update, Render and OnCollide each call the top behavior only, while
 * pushing and popping pause and resume the one underneath. The entity owns pushed behaviors.
 * Popped ones move to a second list and are deleted when the outermost pass ends, because a
 * behavior often pops itself while one of its methods is still running.
 */
#include "ostrel/ot_entity.h"

#include "moravel/core/mv_error_report.h"
#include "ostrel/ot_entity_manager.h"

#include <algorithm>

namespace Ostrel
{
namespace Game
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

EntityBehaviorInterface::~EntityBehaviorInterface() {}

// Counts nested passes. A collision handled during Simulate raises the depth to 2, and leaving it
// only brings it back to 1, so the behavior that is still simulating is not deleted under its own
// feet.
Entity::DriverScope::DriverScope(Entity& entity) : mEntity(entity)
{
    ++mEntity.mDriverDepth;
}

Entity::DriverScope::~DriverScope()
{
    --mEntity.mDriverDepth;
    if (0 == mEntity.mDriverDepth)
    {
        mEntity.DeletePoppedBehaviors();
    }
}

Entity::Entity(const std::string& entityType)
    : mEntityTypes{entityType}, mManager(nullptr), mIsCollidable(false), mIsActive(true), mIsVisible(true),
      mDriverDepth(0)
{
}

Entity::~Entity()
{
    // The entity is going away: its behaviors are deleted without further hooks, the top one first.
    DeletePoppedBehaviors();
    while (!mBehaviors.empty())
    {
        // Taken off the stack before the delete, so a destructor that looks at the stack does not
        // meet its own behavior.
        EntityBehaviorInterface* top = mBehaviors.back();
        mBehaviors.pop_back();
        delete top;
    }
}

void Entity::SetTransform(const Matrix4& transform)
{
    mTransform = transform;
}

Vector3 Entity::GetPosition() const
{
    return Vector3(mTransform.m[12], mTransform.m[13], mTransform.m[14]);
}

bool Entity::IsEntityOfType(const std::string& typeName) const
{
    return std::find(mEntityTypes.begin(), mEntityTypes.end(), typeName) != mEntityTypes.end();
}

void Entity::AddEntityType(const std::string& typeName)
{
    // The manager is told the types from before the change, so they are copied before the list is
    // touched.
    const std::list<std::string> oldTypes = mEntityTypes;
    // Duplicates are not filtered out: a name added twice is listed twice, and RemoveEntityType
    // takes out both.
    mEntityTypes.push_back(typeName);
    TypesChanged(oldTypes);
}

void Entity::RemoveEntityType(const std::string& typeName)
{
    const std::list<std::string> oldTypes = mEntityTypes;
    mEntityTypes.remove(typeName);
    TypesChanged(oldTypes);
}

void Entity::TypesChanged(const std::list<std::string>& oldTypes)
{
    if (nullptr != mManager)
    {
        mManager->UpdateEntityTypes(*this, oldTypes);
    }
}

// The hooks run only on a real change, and before the flag is updated, so mIsActive still holds
// the old state inside them.
void Entity::SetActive(bool active)
{
    if (active && !mIsActive)
    {
        OnActivate();
    }
    else if (!active && mIsActive)
    {
        OnDeactivate();
    }
    mIsActive = active;
}

void Entity::Simulate()
{
    if (!mIsActive)
    {
        return;
    }
    // Must outlive both calls below, since either may pop behaviors; its destructor then deletes
    // them. A behavior pushed during this step first simulates in the next one.
    DriverScope scope(*this);
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnSimulate();
    }
    OnSimulate();
}

void Entity::Update(float deltaTime)
{
    if (!mIsActive)
    {
        return;
    }
    DriverScope scope(*this);
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnUpdate(deltaTime);
    }
    OnUpdate(deltaTime);
}

// Depends on visibility alone: a deactivated entity is still drawn until it is hidden.
void Entity::Render()
{
    if (!mIsVisible)
    {
        return;
    }
    // Behaviors popped while rendering wait for the next simulate, update or collide.
    ++mDriverDepth;
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnRender();
    }
    OnRender();
    --mDriverDepth;
}

// Takes ownership, so the behavior must come from new, must not be null and must be pushed only
// once.
void Entity::PushBehavior(EntityBehaviorInterface* behavior)
{
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnPause();
    }
    mBehaviors.push_back(behavior);
    // Called after the push, so a behavior may already pop itself in OnAdd.
    behavior->OnAdd();
}

void Entity::PopTop()
{
    EntityBehaviorInterface* top = mBehaviors.back();
    top->OnRemove();
    // OnRemove may have changed the stack; take this very behavior off wherever it is now, once.
    const auto position = std::find(mBehaviors.rbegin(), mBehaviors.rend(), top);
    // Already taken off by a nested pop, which also queued it; queuing it again would delete it
    // twice.
    if (position == mBehaviors.rend())
    {
        return;
    }
    // A reverse iterator's base is one place past its element, so stepping on by one first makes
    // base point at the element itself.
    mBehaviors.erase(std::next(position).base());
    // Popped outside any pass, the behavior waits here until the next Simulate, Update or
    // OnCollide ends, or until the entity is destroyed.
    mPoppedBehaviors.push_back(top);
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnResume();
    }
}

void Entity::PopBehavior()
{
    if (mBehaviors.empty())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: There is no behavior to pop off.");
        return;
    }
    PopTop();
}

// Lets a behavior end itself without removing another one that was pushed on top of it in the
// meantime.
void Entity::PopBehaviorIfTop(EntityBehaviorInterface& behavior)
{
    if (mBehaviors.empty())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: There is no behavior to pop off.");
        return;
    }
    if (mBehaviors.back() == &behavior)
    {
        PopTop();
    }
}

// Each uncovered behavior is resumed before it is removed in turn, so a waiting PlaySoundBehavior
// still plays its sound here.
void Entity::ClearBehaviors()
{
    while (!mBehaviors.empty())
    {
        PopTop();
    }
}

void Entity::DeletePoppedBehaviors()
{
    // A behavior's destructor may pop further behaviors; they join the list and go too.
    while (!mPoppedBehaviors.empty())
    {
        EntityBehaviorInterface* last = mPoppedBehaviors.back();
        // Off the list before the delete, so a nested call made from the destructor cannot delete
        // it again.
        mPoppedBehaviors.pop_back();
        delete last;
    }
}

void Entity::AddBoundingSphere(const Vector3& centerOffset, float radius)
{
    mIsCollidable = true;
    BoundingVolume volume(radius);
    volume.SetCenter(centerOffset);
    mBoundingVolumes.push_back(volume);
}

void Entity::AddBoundingBox(const Vector3& centerOffset, float width, float height, float depth)
{
    mIsCollidable = true;
    BoundingVolume volume(width, height, depth);
    volume.SetCenter(centerOffset);
    mBoundingVolumes.push_back(volume);
}

// Adds only the position: rotation and scale of the transform do not affect volumes. An offset of
// (0, 1, 0) on an entity at (5, 0, 0) gives a center of (5, 1, 0).
BoundingVolume Entity::ToWorld(const BoundingVolume& volume) const
{
    BoundingVolume world = volume;
    world.SetCenter(volume.GetCenter() + GetPosition());
    return world;
}

bool Entity::CheckCollisionWithPoint(const Vector3& point) const
{
    if (!mIsCollidable)
    {
        return false;
    }
    return std::any_of(mBoundingVolumes.begin(), mBoundingVolumes.end(),
                       [&](const BoundingVolume& volume) { return ToWorld(volume).ContainsPoint(point); });
}

bool Entity::CheckCollisionWithVolume(const BoundingVolume& worldVolume) const
{
    if (!mIsCollidable)
    {
        return false;
    }
    // The entity's own volume is the first operand, so a flat box of its own never hits anything.
    return std::any_of(mBoundingVolumes.begin(), mBoundingVolumes.end(),
                       [&](const BoundingVolume& volume) { return ToWorld(volume).Intersects(worldVolume); });
}

bool Entity::CheckCollisionWithSphere(const Vector3& center, float radius) const
{
    // The center is already a world position, so it is not passed through ToWorld. A radius that
    // is not positive is reported on each call.
    BoundingVolume sphere(radius);
    sphere.SetCenter(center);
    return CheckCollisionWithVolume(sphere);
}

bool Entity::CheckCollisionWithBox(const Vector3& center, float width, float height, float depth) const
{
    BoundingVolume box(width, height, depth);
    box.SetCenter(center);
    return CheckCollisionWithVolume(box);
}

bool Entity::CheckCollisionWith(const Entity& other) const
{
    if (!mIsCollidable || !other.mIsCollidable)
    {
        return false;
    }
    for (const BoundingVolume& own : mBoundingVolumes)
    {
        const BoundingVolume ownWorld = ToWorld(own);
        for (const BoundingVolume& theirs : other.mBoundingVolumes)
        {
            if (ownWorld.Intersects(other.ToWorld(theirs)))
            {
                return true;
            }
        }
    }
    return false;
}

// The hooks a derived entity may leave alone.
void Entity::OnSimulate() {}
void Entity::OnUpdate(float deltaTime)
{
    (void)deltaTime;
}
void Entity::OnRender() {}
void Entity::OnAdd() {}
void Entity::OnRemove() {}
void Entity::OnDeactivate() {}
void Entity::OnActivate() {}

void Entity::OnCollide(Entity& other)
{
    // A behavior may pop itself on impact; the scope keeps it alive until its OnCollide has
    // returned.
    DriverScope scope(*this);
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnCollide(other);
    }
}

} // namespace Game
} // namespace Ostrel
