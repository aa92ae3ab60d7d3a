/*
 * Holds a race track from the loading of its catalogues to its removal. The constructor fills both
 * catalogues and preloads their meshes, so that a later load can refer to entries by index. The
 * placed objects are owned here but also known to an entity manager, so clearing takes them out of
 * it before dropping them. The start and finish queries are worked out from two stored tile
 * transforms, which a load replaces and ClearTrack leaves alone.
 */
#include "entities/racetrack_entity.h"

#include "gvn/physics/gvn_collision.h"
#include "ostrel/ot_entity_manager.h"

#include <cmath>

namespace Vantorra
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

// The offset counts along the transform's own axes, not the world's, so the results turn with a
// rotated tile.
Matrix4 Translated(float x, float y, float z, const Matrix4& transform)
{
    const Matrix4 translation = Moravel::Math::CreateTranslationMatrix(x, y, z);
    Matrix4 result;
    Moravel::Math::MultiplyMatrices(&result, &translation, &transform);
    return result;
}

Galvanor::Physics::Vector3d ToDouble(const Vector3& value)
{
    return Galvanor::Physics::Vector3d(value.x, value.y, value.z);
}

} // namespace

RacetrackEntity::RacetrackEntity() : PhysicalEntity("RacetrackEntity"), mTrackBodyWorld(nullptr)
{
    // Both catalogues must be filled before PreloadMeshes, which walks them.
    LoadSegmentCatalogue(kSegmentCataloguePath);
    LoadObjectCatalogue(kObjectCataloguePath);
    PreloadMeshes();
}

RacetrackEntity::~RacetrackEntity()
{
    // The preloaded references are kept on purpose: the catalogue meshes stay loaded for the next race.
    mPreloadedMeshes.clear();
    // Objects still in an entity manager leave it before their last owner lets go of them.
    ClearTrack();
    mTiles.clear();
    // ClearTrack leaves the track body in place, so it has to be taken out of its world
    // separately.
    RemoveTrackBody();
}

void RacetrackEntity::PreloadMeshes()
{
    for (const TrackObjectDefinition& object : mObjects)
    {
        mPreloadedMeshes.push_back(Galvanor::Core::theMeshManager.CreateMeshFromFile(object.file));
    }
    for (const TrackSegmentDefinition& segment : mSegments)
    {
        mPreloadedMeshes.push_back(Galvanor::Core::theMeshManager.CreateMeshFromFile(segment.file));
        // An empty name means that the drawn mesh also serves for collision, and that one is
        // already requested above.
        if (!segment.collisionMesh.empty())
        {
            mPreloadedMeshes.push_back(Galvanor::Core::theMeshManager.CreateMeshFromFile(segment.collisionMesh));
        }
    }
}

void RacetrackEntity::LoadSegmentCatalogue(const std::string& path)
{
    // The qualified name picks the free function; the member of the same name would hide it. The
    // returned text is kept for LoadTrackTiles, which adds it to its report when a track needs
    // segments and there are none.
    mSegmentCatalogueProblem = Vantorra::LoadSegmentCatalogue(mSegments, path);
}

void RacetrackEntity::LoadObjectCatalogue(const std::string& path)
{
    Vantorra::LoadObjectCatalogue(mObjects, path);
}

bool RacetrackEntity::LoadPhysicsDefinition(PhysicsDefinition& definition,
                                            const Moravel::Core::DynamicStructure& physics)
{
    return Vantorra::LoadPhysicsDefinition(definition, physics);
}

Moravel::Core::int64 RacetrackEntity::FindObjectDefinitionByFile(const std::string& text) const
{
    return Vantorra::FindObjectDefinitionByFile(mObjects, text);
}

void RacetrackEntity::ClearTrack()
{
    for (const std::shared_ptr<BaseTrackObjectEntity>& object : mTrackObjects)
    {
        // Each object leaves the manager it was added to, which is the racetrack's while it stays in one.
        if (nullptr != object->GetEntityManager())
        {
            object->GetEntityManager()->RemoveEntity(object.get());
        }
    }
    mTiles.clear();
    mTrackObjects.clear();
}

void RacetrackEntity::ResetTrackObjects()
{
    // Outside a manager there are no projectiles to look for, but the track objects are still
    // reset.
    if (nullptr != GetEntityManager())
    {
        GetEntityManager()->RemoveEntitiesOfType("CannonBall");
        GetEntityManager()->RemoveEntitiesOfType("RocketEntity");
        GetEntityManager()->RemoveEntitiesOfType("ExplosionEntity");
    }
    for (const std::shared_ptr<BaseTrackObjectEntity>& object : mTrackObjects)
    {
        object->Reset();
    }
}

Matrix4 RacetrackEntity::GetStartTransform() const
{
    return Translated(0.0f, 0.0f, -4.0f, mStartTransform);
}

bool RacetrackEntity::HasCrossedFinishLine(const Vector3& previousPosition, const Vector3& position,
                                           float& fraction) const
{
    // The finish point lies 5 units back along the final tile's z axis and half a unit down its y
    // axis. With an identity tile transform it is (0, -0.5, -5).
    const Matrix4 finish = Translated(0.0f, -0.5f, -5.0f, mFinalTransform);
    const Vector3 point(finish.m[12], finish.m[13], finish.m[14]);
    const Vector3 axisZ(finish.m[8], finish.m[9], finish.m[10]);
    if (position.y < point.y)
    {
        return false;
    }
    const float dx = position.x - point.x;
    const float dz = position.z - point.z;
    // Height is left out of this distance. With the finish point at (0, -0.5, -5), a step ending
    // at (3, 0, -8) is about 4.24 away and passes, while (3, 0, -8.1) is about 4.31 away and
    // fails. The negated comparison also turns away a distance that is not a number.
    if (!(std::sqrt(dx * dx + dz * dz) < 4.25f))
    {
        return false;
    }
    double t = 0.0;
    Galvanor::Physics::Vector3d crossing;
    if (!Galvanor::Physics::IntersectSegmentWithPlane(ToDouble(previousPosition), ToDouble(position),
                                                      ToDouble(point), ToDouble(-axisZ), t, crossing))
    {
        return false;
    }
    fraction = static_cast<float>(t);
    return true;
}

void RacetrackEntity::OnSimulate()
{
    PhysicalEntity::OnSimulate();
}

void RacetrackEntity::OnUpdate(float deltaTime)
{
    PhysicalEntity::OnUpdate(deltaTime);
}

void RacetrackEntity::OnRender()
{
    PhysicalEntity::OnRender();
}

void RacetrackEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalEntity::OnCollide(other);
}

void RacetrackEntity::OnAdd()
{
    PhysicalEntity::OnAdd();
}

void RacetrackEntity::OnRemove()
{
    PhysicalEntity::OnRemove();
}

} // namespace Vantorra
