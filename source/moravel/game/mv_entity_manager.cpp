/*
 * Keeps the entities of a scene, indexes them by type name, and runs their simulation, collision
 * and update passes. An entity sits in several lists at once: the full list, one per type name,
 * the graphic list and, if owned, the owned list; adding and removing must keep these in step.
 * Removals asked for during a pass wait in a queue that is flushed when the pass scope ends, so
 * the loops do not lose entities under their feet. Additions take effect at once, which is why the
 * loops go by index or walk a copy.
 */
#include "moravel/game/mv_entity_manager.h"

#include "moravel/core/mv_error_report.h"

#include <algorithm>

namespace Moravel
{
namespace Game
{

namespace
{

// Takes out every entry equal to the pointer and keeps the order of the rest; a pointer that is
// not listed changes nothing.
void EraseAll(std::vector<Entity*>& entities, const Entity* entity)
{
    entities.erase(std::remove(entities.begin(), entities.end(), entity), entities.end());
}

} // namespace

EntityManager::PassScope::~PassScope()
{
    // The depth drops before the check, so the ending pass no longer counts itself. In nested
    // passes the queue waits until removal is safe again.
    --mManager.mPassDepth;
    if (mManager.IsSafeToRemove())
    {
        mManager.FlushRemovalQueue();
    }
}

EntityManager::EntityManager() : mPassDepth(0) {}

EntityManager::~EntityManager() {}

// The manager deletes an entity added here when it is removed; one added with AddUnownedEntity
// stays the caller's to delete.
void EntityManager::AddEntity(Entity* entity) { AddEntityInternal(entity, true); }

void EntityManager::AddUnownedEntity(Entity* entity) { AddEntityInternal(entity, false); }

void EntityManager::AddEntityInternal(Entity* entity, bool owned)
{
    if (nullptr != entity->GetEntityManager())
    {
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Cannot add this entity to an entity manager, it is already being managed.");
        // Held by one manager at a time, listed once.
        return;
    }
    if (owned)
    {
        mOwnedEntities.push_back(entity);
    }
    mEntities.push_back(entity);
    // The empty list of old types means there is nothing to take out, so the entity is only
    // entered under its current names.
    UpdateTypeIndex(*entity, std::list<std::string>());
    AddGraphic(*entity);
    // Set before OnAdd, so that hook can already reach the manager and find the entity in its
    // lists.
    entity->mManager = this;
    entity->OnAdd();
}

void EntityManager::RemoveEntity(Entity& entity)
{
    if (IsSafeToRemove())
    {
        RemoveEntityNow(entity);
    }
    else
    {
        // Only the address is kept, so the entity has to stay alive until the queue is flushed.
        mRemovalQueue.insert(&entity);
    }
}

void EntityManager::RemoveEntities(const std::string& entityType)
{
    // An empty type name stands for all entities, which is how RemoveAllEntities uses it.
    const std::vector<Entity*>& source = entityType.empty() ? mEntities : mTypeIndex[entityType];
    // The pointers are copied into the queue first, since each removal erases from the very list
    // that source refers to.
    mRemovalQueue.insert(source.begin(), source.end());
    if (IsSafeToRemove())
    {
        FlushRemovalQueue();
    }
}

void EntityManager::RemoveAllEntities() { RemoveEntities(std::string()); }

void EntityManager::RemoveEntityNow(Entity& entity)
{
    // Taken off the queue before anything else, so the queue holds no pointer to an entity deleted
    // below and the flush loop moves on even when the entity is skipped.
    mRemovalQueue.erase(&entity);
    // An entity of another manager, or one already removed, is left alone.
    if (entity.mManager != this)
    {
        return;
    }
    RemoveGraphic(&entity);
    EraseAll(mEntities, &entity);
    for (const std::string& type : entity.GetEntityTypes())
    {
        EraseAll(mTypeIndex[type], &entity);
    }
    // The entity is out of the lists here but still knows its manager, so OnRemove can use it, for
    // example to add a replacement.
    entity.OnRemove();
    entity.mManager = nullptr;
    // Looked up after OnRemove, as that hook may have changed the owned list. An entity that is
    // not on it is left alive for its owner.
    const auto owned = std::find(mOwnedEntities.begin(), mOwnedEntities.end(), &entity);
    if (owned != mOwnedEntities.end())
    {
        mOwnedEntities.erase(owned);
        delete &entity;
    }
}

void EntityManager::FlushRemovalQueue()
{
    // OnRemove may ask for further removals; they are made now, in address order too.
    while (!mRemovalQueue.empty())
    {
        // The first entry is fetched afresh each time, because a removal may add or drop entries
        // and an iterator kept across it could be invalid.
        RemoveEntityNow(**mRemovalQueue.begin());
    }
}

void EntityManager::OnSimulate()
{
    // Covers the collision pass as well, so entities removed while simulating are still there when
    // pairs are tested.
    PassScope pass(*this);
    // By index: entities added during the pass are appended and simulate in it too.
    for (size_t i = 0; i < mEntities.size(); ++i)
    {
        // Going by index also survives the vector moving its storage when an entity is added,
        // which would break an iterator.
        mEntities[i]->Simulate();
    }
    CollideEntities();
}

void EntityManager::CollideEntities()
{
    for (size_t p = 0; p < mEntities.size(); ++p)
    {
        // Starting at p + 1 meets each pair once: three entities give 0-1, 0-2 and 1-2. The work
        // grows with the square of the count, 4950 pairs for 100 entities.
        for (size_t q = p + 1; q < mEntities.size(); ++q)
        {
            // Flags are read when the pair is reached, so a handler's change counts for later pairs.
            Entity& first = *mEntities[p];
            Entity& second = *mEntities[q];
            if (!first.IsCollidable() || !second.IsCollidable())
            {
                continue;
            }
            // The same entity at two positions would mean it is listed twice, which
            // AddEntityInternal prevents by refusing managed entities.
            if (&first == &second)
            {
                Core::Error::ReportError(__FILE__, __LINE__,
                                         "mvInternalError: Should never do collision against the same entity.");
                continue;
            }
            if (first.CheckCollisionWith(second))
            {
                // Both sides are told, the earlier one in the list first. The second call is made
                // even if the first handler switches collision off.
                first.OnCollide(second);
                second.OnCollide(first);
            }
        }
    }
}

void EntityManager::OnUpdate(float deltaTime)
{
    PassScope pass(*this);
    UpdateChildren(deltaTime);
}

void EntityManager::UpdateChildren(float deltaTime)
{
    // The child list may change while children update (a behavior adds an entity or removes a
    // graphic), so walk a copy and skip what has left the list meanwhile. The copy's storage
    // is kept between frames; a nested update makes its own.
    std::vector<Graphics::Graphic*> children;
    // Taking the buffer leaves the member empty, so a nested update fills a vector of its own and
    // cannot overwrite the copy being walked here.
    children.swap(mUpdateScratch);
    children.assign(GetGraphics().begin(), GetGraphics().end());
    for (Graphics::Graphic* child : children)
    {
        const std::vector<Graphics::Graphic*>& current = GetGraphics();
        // Compares addresses only, so a child that has been deleted meanwhile is skipped without
        // being touched.
        if (std::find(current.begin(), current.end(), child) != current.end())
        {
            child->Update(deltaTime);
        }
    }
    children.clear();
    // Clearing keeps the capacity, and the swap hands it back for the next frame.
    mUpdateScratch.swap(children);
}

std::list<Entity*> EntityManager::GetAllEntities() const
{
    // A snapshot: later additions and removals do not show in it, and the pointer to an owned
    // entity dangles once that entity has been removed.
    return std::list<Entity*>(mEntities.begin(), mEntities.end());
}

std::list<Entity*> EntityManager::GetEntitiesByType(const std::string& entityType) const
{
    // Uses find because operator[] would add an entry for an unknown type and cannot be called on
    // a const map.
    const auto found = mTypeIndex.find(entityType);
    if (found == mTypeIndex.end())
    {
        return std::list<Entity*>();
    }
    return std::list<Entity*>(found->second.begin(), found->second.end());
}

// Shared body of the area queries: picks the full list or one type's list, then keeps the entities
// that pass the test, in list order. An unknown type gives an empty result.
template <typename Test>
std::list<Entity*> EntityManager::FindEntities(const std::string& entityType, bool onlyCollidable, Test test) const
{
    std::list<Entity*> result;
    const std::vector<Entity*>* source = &mEntities;
    if (!entityType.empty())
    {
        const auto found = mTypeIndex.find(entityType);
        if (found == mTypeIndex.end())
        {
            return result;
        }
        source = &found->second;
    }
    for (Entity* entity : *source)
    {
        // The cheap flag is read first, so the geometry test is skipped for entities that are
        // filtered out anyway.
        if ((!onlyCollidable || entity->IsCollidable()) && test(*entity))
        {
            result.push_back(entity);
        }
    }
    return result;
}

std::list<Entity*> EntityManager::GetEntitiesAtPoint(const Math::Vector2& point, const std::string& entityType,
                                                     bool onlyCollidable) const
{
    return FindEntities(entityType, onlyCollidable,
                        [&](const Entity& entity) { return entity.CheckCollisionWithPoint(point); });
}

std::list<Entity*> EntityManager::GetEntitiesInCircle(const Math::Vector2& centre, float radius,
                                                      const std::string& entityType, bool onlyCollidable) const
{
    return FindEntities(entityType, onlyCollidable,
                        [&](const Entity& entity) { return entity.CheckCollisionWithCircle(centre, radius); });
}

std::list<Entity*> EntityManager::GetEntitiesInBox(const Math::Vector2& centre, float width, float height,
                                                   const std::string& entityType, bool onlyCollidable) const
{
    return FindEntities(entityType, onlyCollidable, [&](const Entity& entity)
                        { return entity.CheckCollisionWithBox(centre, width, height); });
}

void EntityManager::UpdateTypeIndex(Entity& entity, const std::list<std::string>& oldTypes)
{
    // Old names go out before the current ones go in. Changing {a} to {a, b} erases the entity
    // from a, then appends it to a and b, so it is not listed twice under a but moves to the end
    // there.
    for (const std::string& type : oldTypes)
    {
        EraseAll(mTypeIndex[type], &entity);
    }
    for (const std::string& type : entity.GetEntityTypes())
    {
        mTypeIndex[type].push_back(&entity);
    }
}

} // namespace Game
} // namespace Moravel
