#pragma once

// The two kinds of track object: one that only senses the car through a physical trigger (oil spill, spike
// strips, mines) and one with a rigid body the car can push (tire stacks, plain catalogue objects and most
// hazards). Both stand at Translation(offsetCom) x spawn transform: the spawn orientation, moved by the
// centre-of-mass offset along the spawn axes. Both take their body or trigger out of the world before
// deleting it.

#include "entities/base_track_object_entity.h"
#include "physics/physical_object.h"
#include "physics/physical_trigger.h"

namespace Vantorra
{

class TriggerTrackObjectEntity : public BaseTrackObjectEntity
{
public:
    TriggerTrackObjectEntity(const std::string& entityType, const Moravel::Math::Matrix4& spawnTransform,
                             const Moravel::Math::Vector3& offsetCom);
    ~TriggerTrackObjectEntity() override;

    // Box, cylinder, cone and mesh make a trigger; any other shape is reported and makes none.
    void CreatePhysics(Physics::PhysicalWorldInterface& world, PhysicsDefinition& definition) override;
    void OnReset() override;
    void OnSimulate() override;

    Physics::PhysicalTrigger* GetTrigger() const { return mTrigger; }
    const Moravel::Math::Matrix4& GetSpawnTransform() const { return mSpawnTransform; }
    const Moravel::Math::Vector3& GetOffsetCom() const { return mOffsetCom; }

private:
    void DestroyTrigger();

    Physics::PhysicalTrigger* mTrigger;
    Physics::PhysicalWorldInterface* mWorld;
    Moravel::Math::Matrix4 mSpawnTransform;
    Moravel::Math::Vector3 mOffsetCom;
};

class PhysicalTrackObjectEntity : public BaseTrackObjectEntity
{
public:
    // Below this height a body leaves the world until the next reset.
    static constexpr float kFallOutHeight = -25.0f;

    PhysicalTrackObjectEntity(const std::string& entityType, const Moravel::Math::Matrix4& spawnTransform,
                              const Moravel::Math::Vector3& offsetCom);
    // A plain catalogue object of the type "TrackObject", its entity transform the spawn transform.
    PhysicalTrackObjectEntity(const Moravel::Math::Matrix4& spawnTransform, const Moravel::Math::Vector3& offsetCom);
    ~PhysicalTrackObjectEntity() override;

    // Box, sphere, cylinder and cone make dynamic bodies, mesh a fixed one; other shapes make none.
    void CreatePhysics(Physics::PhysicalWorldInterface& world, PhysicsDefinition& definition) override;
    // Back at the placement, still, in the world and asleep.
    void OnReset() override;
    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnCollide(Ostrel::Game::Entity& other) override;
    void OnAdd() override;
    void OnRemove() override;

    // (0, 0, 0) without a body.
    Moravel::Math::Vector3 GetLinearVelocity() const;
    Physics::PhysicalObject* GetBody() const { return mBody; }
    Physics::PhysicalWorldInterface* GetWorld() const { return mWorld; }
    const Moravel::Math::Matrix4& GetSpawnTransform() const { return mSpawnTransform; }
    const Moravel::Math::Vector3& GetOffsetCom() const { return mOffsetCom; }

private:
    void DestroyBody();

    Physics::PhysicalObject* mBody;
    Physics::PhysicalWorldInterface* mWorld;
    Moravel::Math::Matrix4 mSpawnTransform;
    Moravel::Math::Vector3 mOffsetCom;
};

// Translation(offset) x transform, as bodies and triggers of track objects are placed.
Moravel::Math::Matrix4 OffsetTransform(const Moravel::Math::Vector3& offset, const Moravel::Math::Matrix4& transform);

} // namespace Vantorra
