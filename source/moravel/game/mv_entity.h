#pragma once

// The framework's 2D game object: a graphic list with a stack of behaviors (only the top one
// runs), type names its manager indexes it by, and bounding volumes for the manager's collision
// pass. Entities are created unmanaged; an EntityManager adopts them and removes them again.

#include "moravel/core/mv_bounding_volume.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "moravel/math/mv_vector.h"

#include <deque>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Moravel
{
namespace Game
{

class Entity;
class EntityManager;

// A behavior belongs to the entity it was pushed on, which deletes it once it has been popped
// and no call into it can still be running; create behaviors with new.
class EntityBehaviorInterface : private Core::Noncopyable
{
public:
    explicit EntityBehaviorInterface(Entity& entity) : mEntity(entity) {}
    virtual ~EntityBehaviorInterface() = 0;

    virtual void OnAdd() {}
    virtual void OnRemove() {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void OnSimulate() {}
    virtual void OnUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnRender() {}
    virtual void OnCollide(Entity& other) { (void)other; }

protected:
    Entity& mEntity;
};

class Entity : public Graphics::GraphicList
{
public:
    explicit Entity(const std::string& entityType);
    ~Entity() override;

    EntityManager* GetEntityManager() const { return mManager; }

    // Runs OnSimulate while the entity is active; called once per fixed step.
    void Simulate();

    void PushBehavior(EntityBehaviorInterface* behavior);
    void PopBehavior();
    void PopBehaviorIfTop(EntityBehaviorInterface& behavior);
    void ClearBehaviors();
    EntityBehaviorInterface* GetActiveBehavior() const;

    const std::string& GetEntityType() const;
    const std::list<std::string>& GetEntityTypes() const { return mEntityTypes; }
    bool IsEntityOfType(const std::string& type) const;
    void AddEntityType(const std::string& type);
    void RemoveEntityType(const std::string& type);

    void AddBoundingCircle(float radius, const Math::Vector2& offset);
    void AddBoundingBox(float width, float height, const Math::Vector2& offset);
    bool HasBoundingVolumes() const { return !mBoundingVolumes.empty(); }
    void ClearBoundingVolumes();
    bool IsCollidable() const { return mIsCollidable; }
    void SetCollidable(bool collidable) { mIsCollidable = collidable; }

    bool CheckCollisionWith(const Entity& other) const;
    bool CheckCollisionWithPoint(const Math::Vector2& point) const;
    bool CheckCollisionWithCircle(const Math::Vector2& centre, float radius) const;
    bool CheckCollisionWithBox(const Math::Vector2& centre, float width, float height) const;

    void OnUpdate(float deltaTime) override;
    void OnRender() override;

    virtual void OnSimulate();
    virtual void DebugRender();
    virtual void OnCollide(Entity& other);
    virtual void OnAdd() {}
    virtual void OnRemove() {}

private:
    friend class EntityManager;

    using PlacedVolume = std::pair<Math::Unstable::BoundingVolume, Math::Vector2>;

    // Counts the calls into behaviors that are still running, so that nothing popped during
    // one of them is deleted before it has returned.
    class BehaviorCallScope
    {
    public:
        explicit BehaviorCallScope(Entity& entity) : mEntity(entity) { ++mEntity.mBehaviorCallDepth; }
        ~BehaviorCallScope() { --mEntity.mBehaviorCallDepth; }
        BehaviorCallScope(const BehaviorCallScope&) = delete;
        BehaviorCallScope& operator=(const BehaviorCallScope&) = delete;

    private:
        Entity& mEntity;
    };

    void DeletePoppedBehaviors();
    void ChangeEntityTypes(const std::list<std::string>& oldTypes);
    bool AnyVolumeIntersects(const Math::Unstable::BoundingVolume& volume, const Math::Vector2& centre) const;

    std::deque<EntityBehaviorInterface*> mBehaviors;
    std::list<EntityBehaviorInterface*> mPoppedBehaviors;
    std::vector<PlacedVolume> mBoundingVolumes;
    std::list<std::string> mEntityTypes;
    EntityManager* mManager;
    bool mIsCollidable;
    unsigned mBehaviorCallDepth;
};

} // namespace Game
} // namespace Moravel
