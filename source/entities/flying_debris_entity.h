#pragma once

// A loose piece that flies off when something breaks: one dynamic box in the physical world with a mesh
// drawn on it. The creator fills a definition, hands the entity to the entity manager with ownership and
// then gives it its velocities. Debris bounces and blocks but sets nothing off; it stays until the
// racecar's restart removes every entity of its type. The entity owns its body and takes it out of the
// world when it goes; a world destroyed before it has already let go of the body.

#include "gvn/graphics/gvn_graphic.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"
#include "physics/physical_entity.h"

#include <memory>
#include <string>

namespace Physics
{
class PhysicalObject;
class PhysicalWorldInterface;
} // namespace Physics

namespace Vantorra
{

struct FlyingDebrisDefinition
{
    // Used unchanged.
    std::string meshFile;
    // World transform of the body at creation.
    Moravel::Math::Matrix4 transform;
    // The body's centre in the mesh's own coordinates: the mesh is drawn shifted by minus this.
    Moravel::Math::Vector3 centerOffset;
    // Box dimensions before scaling.
    Moravel::Math::Vector3 size;
    // Scales the box and the drawn mesh.
    float scale = 1.0f;
};

class FlyingDebrisEntity : public Physics::PhysicalEntity
{
public:
    static const char* const kEntityType;

    FlyingDebrisEntity(Physics::PhysicalWorldInterface& world, const FlyingDebrisDefinition& definition);
    // A box of 0.3, 0.2 and 0.3 times the scale, without a mesh or continuous collision settings.
    FlyingDebrisEntity(Physics::PhysicalWorldInterface& world, const Moravel::Math::Matrix4& transform,
                       const Moravel::Math::Vector3& centerOffset, float scale);
    ~FlyingDebrisEntity() override;

    void SetLinearVelocity(const Moravel::Math::Vector3& velocity);
    void SetAngularVelocity(const Moravel::Math::Vector3& velocity);

    void OnUpdate(float deltaTime) override;

    const Physics::PhysicalObject& GetBody() const { return *mBody; }
    const Galvanor::Graphics::Graphic& GetGraphic() const { return mGraphic; }
    const Moravel::Math::Matrix4& GetStartTransform() const { return mStartTransform; }

private:
    Physics::PhysicalWorldInterface& mWorld;
    Galvanor::Graphics::Graphic mGraphic;
    std::unique_ptr<Physics::PhysicalObject> mBody;
    Moravel::Math::Matrix4 mStartTransform;
    Moravel::Math::Vector3 mCenterOffset;
    float mScale;
};

} // namespace Vantorra
