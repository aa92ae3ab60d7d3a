#pragma once

// The base of every 3D thing in a scene: a world transform, a stack of behaviors of which only the top one
// runs, the type names an entity manager indexes it by, bounding volumes for the manager's overlap tests,
// and the active, visible and collidable flags. The manager drives it through Simulate (every fixed step),
// Update (every frame) and Render; derived entities override the On hooks.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"
#include "ostrel/ot_bounding_volume.h"

#include <deque>
#include <list>
#include <string>
#include <vector>

namespace Ostrel
{
namespace Game
{

class Entity;
class EntityManager;

// A behavior is created with new and pushed on one entity, which owns it from then on: a popped behavior is
// deleted once the call it was popped in has returned, and the entity's destructor deletes the rest.
class EntityBehaviorInterface : private Moravel::Core::Noncopyable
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

    Entity& GetEntity() const { return mEntity; }

private:
    Entity& mEntity;
};

class Entity : private Moravel::Core::Noncopyable
{
public:
    explicit Entity(const std::string& entityType);
    virtual ~Entity();

    virtual void SetTransform(const Moravel::Math::Matrix4& transform);
    const Moravel::Math::Matrix4& GetTransform() const { return mTransform; }
    // The translation of the transform (elements 12, 13 and 14).
    Moravel::Math::Vector3 GetPosition() const;

    const std::list<std::string>& GetEntityTypes() const { return mEntityTypes; }
    bool IsEntityOfType(const std::string& typeName) const;
    void AddEntityType(const std::string& typeName);
    // Removes every type name equal to the given one.
    void RemoveEntityType(const std::string& typeName);
    EntityManager* GetEntityManager() const { return mManager; }

    bool IsActive() const { return mIsActive; }
    // Calls OnActivate or OnDeactivate on a change, before the flag changes.
    void SetActive(bool active);
    bool IsVisible() const { return mIsVisible; }
    void SetVisible(bool visible) { mIsVisible = visible; }
    bool IsCollidable() const { return mIsCollidable; }
    void SetCollidable(bool collidable) { mIsCollidable = collidable; }

    // Drivers called by the entity manager. Simulate and Update run only while active, Render only while
    // visible.
    void Simulate();
    void Update(float deltaTime);
    void Render();

    void PushBehavior(EntityBehaviorInterface* behavior);
    void PopBehavior();
    // Pops only when the behavior is the top one.
    void PopBehaviorIfTop(EntityBehaviorInterface& behavior);
    void ClearBehaviors();
    EntityBehaviorInterface* GetTopBehavior() { return mBehaviors.empty() ? nullptr : mBehaviors.back(); }
    const EntityBehaviorInterface* GetTopBehavior() const
    {
        return mBehaviors.empty() ? nullptr : mBehaviors.back();
    }

    // Adding a volume makes the entity collidable.
    void AddBoundingSphere(const Moravel::Math::Vector3& centerOffset, float radius);
    void AddBoundingBox(const Moravel::Math::Vector3& centerOffset, float width, float height, float depth);
    // Leaves the collidable flag as it is.
    void ClearBoundingVolumes() { mBoundingVolumes.clear(); }
    bool HasBoundingVolumes() const { return !mBoundingVolumes.empty(); }

    // Volumes follow the entity's position only: rotation and scale of the transform are ignored. Every check
    // is false unless the entity (and the other one) is collidable.
    bool CheckCollisionWithPoint(const Moravel::Math::Vector3& point) const;
    // The given volume's center is a world position.
    bool CheckCollisionWithVolume(const BoundingVolume& worldVolume) const;
    bool CheckCollisionWithSphere(const Moravel::Math::Vector3& center, float radius) const;
    bool CheckCollisionWithBox(const Moravel::Math::Vector3& center, float width, float height,
                               float depth) const;
    bool CheckCollisionWith(const Entity& other) const;

    virtual void OnSimulate();
    virtual void OnUpdate(float deltaTime);
    virtual void OnRender();
    // Tells the top behavior; overrides that want behaviors to see collisions call this.
    virtual void OnCollide(Entity& other);
    virtual void OnAdd();
    virtual void OnRemove();
    virtual void OnDeactivate();
    virtual void OnActivate();

private:
    friend class EntityManager;

    // Marks a running driver: behaviors popped inside it are deleted when the outermost one ends, never
    // while a call into one of them may still be on the stack.
    class DriverScope
    {
    public:
        explicit DriverScope(Entity& entity);
        ~DriverScope();
        DriverScope(const DriverScope&) = delete;
        DriverScope& operator=(const DriverScope&) = delete;

    private:
        Entity& mEntity;
    };

    void PopTop();
    void DeletePoppedBehaviors();
    void TypesChanged(const std::list<std::string>& oldTypes);
    BoundingVolume ToWorld(const BoundingVolume& volume) const;

    std::deque<EntityBehaviorInterface*> mBehaviors;
    std::list<EntityBehaviorInterface*> mPoppedBehaviors;
    std::vector<BoundingVolume> mBoundingVolumes;
    std::list<std::string> mEntityTypes;
    Moravel::Math::Matrix4 mTransform;
    EntityManager* mManager;
    bool mIsCollidable;
    bool mIsActive;
    bool mIsVisible;
    unsigned mDriverDepth;
};

} // namespace Game
} // namespace Ostrel
