/*
 * Runs a game object's behavior stack, its type names and its collision tests. Simulate, update,
 * render and collide calls go to the behavior on top of the stack, and update and render then go
 * on to the graphic list. A popped behavior is parked on a second list and deleted by the
 * outermost simulate or the destructor, because its own code may still be on the call stack. A
 * change of type names is passed to the manager, whose index would otherwise go stale.
 */
#include "moravel/game/mv_entity.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/game/mv_entity_manager.h"
#include "moravel/graphics/mv_basic_shapes.h"

#include <algorithm>

namespace Moravel
{
namespace Game
{

using Math::Vector2;
using Math::Unstable::BoundingVolume;

// A pure virtual destructor still needs a body, since the destructor of each derived behavior
// calls it.
EntityBehaviorInterface::~EntityBehaviorInterface() {}

Entity::Entity(const std::string& entityType)
    : mEntityTypes{entityType}, mManager(nullptr), mIsCollidable(false), mBehaviorCallDepth(0)
{
}

// Behaviors are popped one by one, so they still get their OnRemove. By now the parts of a derived
// entity are gone, and virtual calls made on the entity from those hooks reach Entity's own
// versions.
Entity::~Entity()
{
    while (!mBehaviors.empty())
    {
        PopBehavior();
    }
    DeletePoppedBehaviors();
}

void Entity::Simulate()
{
    if (IsActive())
    {
        OnSimulate();
    }
}

// Takes over the behavior, which must come from new. The old top is paused before the new one goes
// on, and OnAdd runs with the new behavior already active, so it may push or pop in turn.
void Entity::PushBehavior(EntityBehaviorInterface* behavior)
{
    BehaviorCallScope scope(*this);
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnPause();
    }
    mBehaviors.push_back(behavior);
    behavior->OnAdd();
}

void Entity::PopBehavior()
{
    if (mBehaviors.empty())
    {
        Core::Error::ReportError(__FILE__, __LINE__, "mvExternalError: There is no behavior to pop off.");
        return;
    }
    BehaviorCallScope scope(*this);
    EntityBehaviorInterface* top = mBehaviors.back();
    // OnRemove runs while the behavior is still on the stack, so GetActiveBehavior returns it
    // during the call.
    top->OnRemove();
    // OnRemove may itself have changed the stack; take this very behavior off wherever it is now.
    const auto position = std::find(mBehaviors.rbegin(), mBehaviors.rend(), top);
    // A nested pop has already taken the behavior off and parked it; parking it again would delete
    // it twice.
    if (position == mBehaviors.rend())
    {
        return;
    }
    // A reverse iterator's base lies one past its element, hence the step: with A, B, C on the
    // stack and C found, base() is the end and next(position).base() is C itself.
    mBehaviors.erase(std::next(position).base());
    // Parked, not deleted: the pop may have been called from this behavior's own OnSimulate, which
    // has yet to return.
    mPoppedBehaviors.push_back(top);
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnResume();
    }
}

void Entity::PopBehaviorIfTop(EntityBehaviorInterface& behavior)
{
    if (mBehaviors.empty())
    {
        Core::Error::ReportError(__FILE__, __LINE__, "mvExternalError: There is no behavior to pop off.");
        return;
    }
    // A behavior that is covered by another stays where it is: with A below B, asking for A
    // changes nothing.
    if (mBehaviors.back() == &behavior)
    {
        PopBehavior();
    }
}

void Entity::ClearBehaviors()
{
    // Each behavior uncovered on the way down is resumed by PopBehavior just before its own turn
    // to be removed.
    while (!mBehaviors.empty())
    {
        PopBehavior();
    }
}

EntityBehaviorInterface* Entity::GetActiveBehavior() const
{
    return mBehaviors.empty() ? nullptr : mBehaviors.back();
}

void Entity::DeletePoppedBehaviors()
{
    // A destructor may pop further behaviors; they join the list and go too.
    while (!mPoppedBehaviors.empty())
    {
        EntityBehaviorInterface* last = mPoppedBehaviors.back();
        // Off the list before the delete, so a destructor that gets back into this loop cannot
        // meet the same pointer again.
        mPoppedBehaviors.pop_back();
        delete last;
    }
}

const std::string& Entity::GetEntityType() const
{
    // The result is a reference, so the case of no types needs a string that outlives the call.
    static const std::string kNoType;
    return mEntityTypes.empty() ? kNoType : mEntityTypes.front();
}

bool Entity::IsEntityOfType(const std::string& type) const
{
    return std::find(mEntityTypes.begin(), mEntityTypes.end(), type) != mEntityTypes.end();
}

void Entity::AddEntityType(const std::string& type)
{
    // Copied before the change, because the manager needs the old names to find the index entries
    // to take out.
    const std::list<std::string> oldTypes = mEntityTypes;
    mEntityTypes.push_back(type);
    ChangeEntityTypes(oldTypes);
}

void Entity::RemoveEntityType(const std::string& type)
{
    const std::list<std::string> oldTypes = mEntityTypes;
    mEntityTypes.remove(type);
    ChangeEntityTypes(oldTypes);
}

void Entity::ChangeEntityTypes(const std::list<std::string>& oldTypes)
{
    if (nullptr != mManager)
    {
        mManager->UpdateTypeIndex(*this, oldTypes);
    }
}

void Entity::AddBoundingCircle(float radius, const Vector2& offset)
{
    mBoundingVolumes.emplace_back(BoundingVolume(radius), offset);
    // Adding a volume switches collision on, even after an earlier SetCollidable(false); call that
    // afterwards to keep the entity out of the pass.
    mIsCollidable = true;
}

void Entity::AddBoundingBox(float width, float height, const Vector2& offset)
{
    mBoundingVolumes.emplace_back(BoundingVolume(width, height), offset);
    mIsCollidable = true;
}

void Entity::ClearBoundingVolumes()
{
    mBoundingVolumes.clear();
    mIsCollidable = false;
}

bool Entity::AnyVolumeIntersects(const BoundingVolume& volume, const Vector2& centre) const
{
    for (const PlacedVolume& own : mBoundingVolumes)
    {
        // Offsets are relative to the entity: at position (10, 0) a volume with offset (5, 0) is
        // tested at (15, 0).
        if (own.first.Intersects(GetPosition() + own.second, volume, centre))
        {
            return true;
        }
    }
    return false;
}

bool Entity::CheckCollisionWith(const Entity& other) const
{
    // Both entities must be collidable. The area and point queries below ignore this flag and
    // leave it to their caller.
    if (!mIsCollidable || !other.mIsCollidable)
    {
        return false;
    }
    for (const PlacedVolume& own : mBoundingVolumes)
    {
        for (const PlacedVolume& theirs : other.mBoundingVolumes)
        {
            if (own.first.Intersects(GetPosition() + own.second, theirs.first, other.GetPosition() + theirs.second))
            {
                return true;
            }
        }
    }
    return false;
}

bool Entity::CheckCollisionWithPoint(const Vector2& point) const
{
    for (const PlacedVolume& own : mBoundingVolumes)
    {
        if (own.first.ContainsPoint(GetPosition() + own.second, point))
        {
            return true;
        }
    }
    return false;
}

bool Entity::CheckCollisionWithCircle(const Vector2& centre, float radius) const
{
    const BoundingVolume circle(radius);
    // An entity without volumes counts as a single point at its position, so area queries can
    // still find it; CheckCollisionWithPoint has no such fallback.
    if (mBoundingVolumes.empty())
    {
        return circle.ContainsPoint(centre, GetPosition());
    }
    return AnyVolumeIntersects(circle, centre);
}

bool Entity::CheckCollisionWithBox(const Vector2& centre, float width, float height) const
{
    const BoundingVolume box(width, height);
    if (mBoundingVolumes.empty())
    {
        return box.ContainsPoint(centre, GetPosition());
    }
    return AnyVolumeIntersects(box, centre);
}

void Entity::OnSimulate()
{
    {
        // The inner block ends the scope before the depth is read below. Without it the depth
        // would never be 0 there and popped behaviors would pile up until the destructor.
        BehaviorCallScope scope(*this);
        if (!mBehaviors.empty())
        {
            mBehaviors.back()->OnSimulate();
        }
    }
    // Inside a call into one of our behaviors (a nested simulate) the popped ones may still be
    // running; the outermost simulate deletes them.
    if (0 == mBehaviorCallDepth)
    {
        DeletePoppedBehaviors();
    }
}

void Entity::OnUpdate(float deltaTime)
{
    {
        BehaviorCallScope scope(*this);
        if (!mBehaviors.empty())
        {
            // The behavior goes first, so its changes to the graphics are in place when the list
            // updates them.
            mBehaviors.back()->OnUpdate(deltaTime);
        }
    }
    GraphicList::OnUpdate(deltaTime);
}

void Entity::OnRender()
{
    {
        BehaviorCallScope scope(*this);
        if (!mBehaviors.empty())
        {
            mBehaviors.back()->OnRender();
        }
    }
    GraphicList::OnRender();
}

void Entity::OnCollide(Entity& other)
{
    BehaviorCallScope scope(*this);
    if (!mBehaviors.empty())
    {
        mBehaviors.back()->OnCollide(other);
    }
}

void Entity::DebugRender()
{
    // The colour shows whether the entity takes part in the collision pass.
    const Graphics::Color color(mIsCollidable ? 0x80FF0000u : 0x8000FF00u);
    for (const PlacedVolume& volume : mBoundingVolumes)
    {
        if (volume.first.IsCircle())
        {
            Graphics::CircleShape shape(color, volume.second, 30, volume.first.GetRadius());
            shape.SetOrigin(Graphics::Center, Vector2{0.0f, 0.0f});
            shape.SetDepth(1.0f);
            shape.Render();
        }
        else
        {
            Graphics::BoxShape shape(color, volume.second, volume.first.GetWidth(), volume.first.GetHeight());
            shape.SetOrigin(Graphics::Center, Vector2{0.0f, 0.0f});
            shape.SetDepth(1.0f);
            shape.Render();
        }
    }
}

} // namespace Game
} // namespace Moravel
