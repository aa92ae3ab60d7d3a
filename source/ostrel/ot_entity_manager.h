#pragma once

// Holds the entities of a 3D scene and runs them in insertion order: Simulate every fixed step (followed by
// a pairwise overlap pass over the collidable entities), Update every frame and Render. It indexes entities
// by type name, owns those handed over with AddEntity, and holds back removals asked for while a pass (also
// a nested one) walks the entities until the outermost pass ends.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/math/mv_vector.h"
#include "ostrel/ot_bounding_volume.h"
#include "ostrel/ot_entity.h"

#include <list>
#include <map>
#include <set>
#include <string>

namespace Ostrel
{
namespace Game
{

class EntityManager : private Moravel::Core::Noncopyable
{
public:
    EntityManager();
    // Removes whatever is still held (each entity is told OnRemove) and deletes the owned entities.
    virtual ~EntityManager();

    // Takes ownership: the entity is deleted when it is removed.
    void AddEntity(Entity* entity);
    // The caller keeps ownership and removes the entity before deleting it.
    void AddUnownedEntity(Entity* entity);
    void RemoveEntity(Entity* entity);
    // Every entity of the type; the empty string means every entity. Always goes through the pending set.
    void RemoveEntitiesOfType(const std::string& type);
    void RemoveAllEntities() { RemoveEntitiesOfType(std::string()); }

    void Simulate() { OnSimulate(); }
    void Update(float deltaTime) { OnUpdate(deltaTime); }
    void Render() { OnRender(); }

    // Copies, which stay valid while the caller adds or removes entities.
    std::list<Entity*> GetAllEntities() const { return mEntities; }
    std::list<Entity*> GetEntitiesByType(const std::string& type) const;
    // An empty type considers every entity; the results hold collidable entities only.
    std::list<Entity*> GetEntitiesAtPoint(const Moravel::Math::Vector3& point, const std::string& type,
                                          bool onlyCollidable) const;
    std::list<Entity*> GetEntitiesCollidingWith(const BoundingVolume& worldVolume, const std::string& type,
                                                bool onlyCollidable) const;
    std::list<Entity*> GetEntitiesInSphere(const Moravel::Math::Vector3& center, float radius,
                                           const std::string& type, bool onlyCollidable) const;
    std::list<Entity*> GetEntitiesInBox(const Moravel::Math::Vector3& center, float width, float height,
                                        float depth, const std::string& type, bool onlyCollidable) const;

    // Called by the entity when its type names change: it moves to the end of the lists of all its names.
    void UpdateEntityTypes(Entity& entity, const std::list<std::string>& oldTypes);

    virtual void OnSimulate();
    virtual void OnUpdate(float deltaTime);
    virtual void OnRender();

private:
    // Marks a pass over the entities; the outermost one flushes the pending removals when it ends.
    class PassScope
    {
    public:
        explicit PassScope(EntityManager& manager);
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;

    private:
        EntityManager& mManager;
    };

    void AddEntityInternal(Entity* entity, bool owned);
    void RemoveEntityNow(Entity* entity);
    void FlushPendingRemovals();
    void CollisionPass();
    bool IsRemovalImmediate() const { return 0 == mPassDepth; }

    template <typename Test>
    std::list<Entity*> FindEntities(const std::string& type, bool onlyCollidable, Test test) const;

    std::list<Entity*> mEntities;
    std::list<Entity*> mOwnedEntities;
    std::set<Entity*> mPendingRemovals;
    std::map<std::string, std::list<Entity*>> mEntitiesByType;
    unsigned mPassDepth;
};

} // namespace Game
} // namespace Ostrel
