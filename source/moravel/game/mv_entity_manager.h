#pragma once

// Holds the entities of a 2D scene. It is a graphic list whose children include its entities
// (so update and render follow depth order), keeps them in addition order for the fixed-step
// simulation and the pairwise collision pass, indexes them by type name, owns those handed over
// with AddEntity, and holds back removals asked for during its passes until the pass ends.

#include "moravel/game/mv_entity.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "moravel/math/mv_vector.h"

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Moravel
{
namespace Game
{

class EntityManager : public Graphics::GraphicList
{
public:
    EntityManager();
    ~EntityManager() override = 0;

    // Takes ownership: the entity is deleted when it is removed.
    void AddEntity(Entity* entity);
    // The caller keeps owning the entity.
    void AddUnownedEntity(Entity* entity);
    void RemoveEntity(Entity& entity);
    // Every entity of the type; the empty string means every entity.
    void RemoveEntities(const std::string& entityType);
    void RemoveAllEntities();

    void Simulate() { OnSimulate(); }

    void OnUpdate(float deltaTime) override;
    virtual void OnSimulate();

    std::list<Entity*> GetAllEntities() const;
    std::list<Entity*> GetEntitiesByType(const std::string& entityType) const;
    std::list<Entity*> GetEntitiesAtPoint(const Math::Vector2& point, const std::string& entityType,
                                          bool onlyCollidable) const;
    std::list<Entity*> GetEntitiesInCircle(const Math::Vector2& centre, float radius, const std::string& entityType,
                                           bool onlyCollidable) const;
    std::list<Entity*> GetEntitiesInBox(const Math::Vector2& centre, float width, float height,
                                        const std::string& entityType, bool onlyCollidable) const;

    void UpdateTypeIndex(Entity& entity, const std::list<std::string>& oldTypes);

private:
    // Marks a pass over the entities; removals wait while any pass (also a nested one) runs.
    class PassScope
    {
    public:
        explicit PassScope(EntityManager& manager) : mManager(manager) { ++mManager.mPassDepth; }
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;

    private:
        EntityManager& mManager;
    };

    void AddEntityInternal(Entity* entity, bool owned);
    void RemoveEntityNow(Entity& entity);
    void FlushRemovalQueue();
    bool IsSafeToRemove() const { return 0 == mPassDepth; }
    void CollideEntities();
    void UpdateChildren(float deltaTime);

    template <typename Test>
    std::list<Entity*> FindEntities(const std::string& entityType, bool onlyCollidable, Test test) const;

    std::vector<Entity*> mEntities;
    std::vector<Entity*> mOwnedEntities;
    std::set<Entity*> mRemovalQueue;
    std::map<std::string, std::vector<Entity*>> mTypeIndex;
    std::vector<Graphics::Graphic*> mUpdateScratch;
    unsigned mPassDepth;
};

} // namespace Game
} // namespace Moravel
