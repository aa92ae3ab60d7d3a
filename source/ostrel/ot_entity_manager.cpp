/*
 * Runs entities in insertion order and keeps the main list, the per-type lists and the list of
 * owned entities in step. An entity leaves the manager through RemoveEntityNow alone. Simulate,
 * update and render each open a PassScope before walking the main list, and while one is open a
 * removal only joins a pending set. Closing the outermost scope works off that set, so the
 * iterators of a running walk stay valid. Queries walk the main list or one type list and return
 * new lists.
 */
#include "ostrel/ot_entity_manager.h"

#include "moravel/core/mv_error_report.h"

#include <algorithm>

namespace Ostrel
{
namespace Game
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Vector3;

EntityManager::PassScope::PassScope(EntityManager& manager) : mManager(manager)
{
    ++mManager.mPassDepth;
}

EntityManager::PassScope::~PassScope()
{
    // Lowered before the test, so only the outermost scope flushes: with Render called from a
    // Simulate hook the depth goes 1, 2, 1, 0, and the flush comes at 0.
    --mManager.mPassDepth;
    if (mManager.IsRemovalImmediate())
    {
        mManager.FlushPendingRemovals();
    }
}

EntityManager::EntityManager() : mPassDepth(0) {}

// The removal is immediate only while no pass is open, so a manager must not be destroyed from a
// hook of its own pass.
EntityManager::~EntityManager()
{
    RemoveAllEntities();
}

void EntityManager::AddEntity(Entity* entity)
{
    AddEntityInternal(entity, true);
}

void EntityManager::AddUnownedEntity(Entity* entity)
{
    AddEntityInternal(entity, false);
}

// A rejected entity is reported before any container changes; ownership is not taken, so it stays
// with the caller.
void EntityManager::AddEntityInternal(Entity* entity, bool owned)
{
    if (nullptr == entity)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Invalid entity was added to EntityManager...");
        return;
    }
    if (nullptr != entity->mManager)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Cannot add this entity to an entity manager, it is already being managed.");
        return;
    }
    if (owned)
    {
        mOwnedEntities.push_back(entity);
    }
    mEntities.push_back(entity);
    for (const std::string& type : entity->GetEntityTypes())
    {
        mEntitiesByType[type].push_back(entity);
    }
    // Set before OnAdd, so the hook can already reach the manager and find the entity in its
    // lists.
    entity->mManager = this;
    entity->OnAdd();
}

// A name held twice lists the entity twice under it; remove() drops every occurrence, so the old
// entries go completely. The main list is untouched, which keeps the running order.
void EntityManager::UpdateEntityTypes(Entity& entity, const std::list<std::string>& oldTypes)
{
    for (const std::string& type : oldTypes)
    {
        mEntitiesByType[type].remove(&entity);
    }
    for (const std::string& type : entity.GetEntityTypes())
    {
        mEntitiesByType[type].push_back(&entity);
    }
}

void EntityManager::RemoveEntity(Entity* entity)
{
    if (IsRemovalImmediate())
    {
        RemoveEntityNow(entity);
    }
    else
    {
        // Repeated requests collapse in the set. The entity stays listed until the pass ends, so
        // an unowned one must not be deleted before then.
        mPendingRemovals.insert(entity);
    }
}

// Collects into the set first, because each removal erases from the very lists read here. Inside a
// pass the choice is made now: entities added later in that pass are not taken.
void EntityManager::RemoveEntitiesOfType(const std::string& type)
{
    if (type.empty())
    {
        mPendingRemovals.insert(mEntities.begin(), mEntities.end());
    }
    else
    {
        const auto found = mEntitiesByType.find(type);
        if (found != mEntitiesByType.end())
        {
            mPendingRemovals.insert(found->second.begin(), found->second.end());
        }
    }
    if (IsRemovalImmediate())
    {
        FlushPendingRemovals();
    }
}

void EntityManager::RemoveEntityNow(Entity* entity)
{
    // Once gone, an entity must not stay pending: an owned one is deleted below.
    mPendingRemovals.erase(entity);
    // Null, an entity of another manager, or one already removed (or being removed: asked again from its own
    // OnRemove) is not in the list and is left alone.
    const auto listed = std::find(mEntities.begin(), mEntities.end(), entity);
    if (listed == mEntities.end())
    {
        return;
    }
    mEntities.erase(listed);
    for (const std::string& type : entity->GetEntityTypes())
    {
        mEntitiesByType[type].remove(entity);
    }
    // The entity is out of the lists, but its manager pointer is still set, so the hook can use
    // the manager.
    entity->OnRemove();
    entity->mManager = nullptr;
    const auto owned = std::find(mOwnedEntities.begin(), mOwnedEntities.end(), entity);
    if (owned != mOwnedEntities.end())
    {
        mOwnedEntities.erase(owned);
        delete entity;
    }
}

void EntityManager::FlushPendingRemovals()
{
    // In address order. An OnRemove hook may remove further entities (at once, taking them out of the set)
    // or queue more (joining the set), so the set is never walked while it changes.
    while (!mPendingRemovals.empty())
    {
        // The call erases its entity from the set even when it is no longer listed, which lets the
        // loop end.
        RemoveEntityNow(*mPendingRemovals.begin());
    }
}

void EntityManager::OnSimulate()
{
    PassScope pass(*this);
    // Entities added during the pass are appended to the list being walked and take part in it.
    for (Entity* entity : mEntities)
    {
        entity->Simulate();
    }
    // Runs after every Simulate, so it tests the new positions, and inside the same scope, so
    // removals asked for in OnCollide wait too.
    CollisionPass();
}

// The inner walk starts behind the outer entity, so a pair comes up once: four entities give 3 + 2
// + 1 = 6 pairs. An entity appended by a hook is paired with the current outer entity and later
// ones, not with those already done.
void EntityManager::CollisionPass()
{
    for (auto first = mEntities.begin(); first != mEntities.end(); ++first)
    {
        for (auto second = std::next(first); second != mEntities.end(); ++second)
        {
            // The flags are read when the pair is reached, so a hook's change counts for later pairs.
            Entity& a = **first;
            Entity& b = **second;
            if (!a.IsCollidable() || !b.IsCollidable())
            {
                continue;
            }
            if (&a == &b)
            {
                ReportError(__FILE__, __LINE__,
                            "Ostrel Internal Error: Should never do collision against the same entity.");
            }
            if (a.CheckCollisionWith(b))
            {
                // Both sides are told of the overlap, even if the first hook moves an entity or
                // clears a flag.
                a.OnCollide(b);
                b.OnCollide(a);
            }
        }
    }
}

void EntityManager::OnUpdate(float deltaTime)
{
    PassScope pass(*this);
    for (Entity* entity : mEntities)
    {
        entity->Update(deltaTime);
    }
}

void EntityManager::OnRender()
{
    // Render hooks should not remove entities; one that does is removed after the pass, never under it.
    PassScope pass(*this);
    for (Entity* entity : mEntities)
    {
        entity->Render();
    }
}

std::list<Entity*> EntityManager::GetEntitiesByType(const std::string& type) const
{
    const auto found = mEntitiesByType.find(type);
    return found == mEntitiesByType.end() ? std::list<Entity*>() : found->second;
}

// Walks the chosen list in place instead of copying it, so the test must not add, remove or retype
// entities.
template <typename Test>
std::list<Entity*> EntityManager::FindEntities(const std::string& type, bool onlyCollidable, Test test) const
{
    std::list<Entity*> result;
    const std::list<Entity*>* candidates = &mEntities;
    if (!type.empty())
    {
        const auto found = mEntitiesByType.find(type);
        if (found == mEntitiesByType.end())
        {
            return result;
        }
        candidates = &found->second;
    }
    for (Entity* entity : *candidates)
    {
        if ((!onlyCollidable || entity->IsCollidable()) && test(*entity))
        {
            result.push_back(entity);
        }
    }
    return result;
}

std::list<Entity*> EntityManager::GetEntitiesAtPoint(const Vector3& point, const std::string& type,
                                                     bool onlyCollidable) const
{
    return FindEntities(type, onlyCollidable,
                        [&](const Entity& entity) { return entity.CheckCollisionWithPoint(point); });
}

std::list<Entity*> EntityManager::GetEntitiesCollidingWith(const BoundingVolume& worldVolume,
                                                           const std::string& type, bool onlyCollidable) const
{
    return FindEntities(type, onlyCollidable,
                        [&](const Entity& entity) { return entity.CheckCollisionWithVolume(worldVolume); });
}

std::list<Entity*> EntityManager::GetEntitiesInSphere(const Vector3& center, float radius,
                                                      const std::string& type, bool onlyCollidable) const
{
    BoundingVolume sphere(radius);
    sphere.SetCenter(center);
    return GetEntitiesCollidingWith(sphere, type, onlyCollidable);
}

std::list<Entity*> EntityManager::GetEntitiesInBox(const Vector3& center, float width, float height,
                                                   float depth, const std::string& type,
                                                   bool onlyCollidable) const
{
    BoundingVolume box(width, height, depth);
    box.SetCenter(center);
    return GetEntitiesCollidingWith(box, type, onlyCollidable);
}

} // namespace Game
} // namespace Ostrel
