#pragma once

// The loaded track as one entity: the two catalogues, the tiles a track file places (each drawn by its own
// graphic), one static body with the collision geometry of every tile, the track objects, and the start and
// final tile transforms from which the racecar's start and the finish plane follow. A scene adds it to its
// entity manager before loading a track, because the track objects join that manager.

#include "physics/collision_mesh.h"
#include "entities/base_track_object_entity.h"
#include "entities/track_catalogues.h"
#include "entities/track_file.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_graphic.h"
#include "physics/physical_entity.h"
#include "physics/physical_world_interface.h"
#include "physics/static_objects.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace Vantorra
{

struct PlacedTile
{
    std::shared_ptr<Galvanor::Graphics::Graphic> graphic;
    TrackSegmentDefinition segment;
    Moravel::Core::uint8 flags = 0;
};

class RacetrackEntity : public Physics::PhysicalEntity
{
public:
    // The catalogue file that a tire stack's single tire is found by.
    static const char* const kSingleTireFile;

    // Loads both catalogues from their fixed paths and preloads every catalogue mesh for its life.
    RacetrackEntity();
    ~RacetrackEntity() override;

    // Clears the old track, then places the file's tiles and objects. False after a report when the file
    // cannot be opened, a tag is missing, the file ends early or refers outside the catalogues.
    bool LoadTrack(const std::string& path, Physics::PhysicalWorldInterface& world);
    // Removes the track objects from the entity manager and drops them and the tiles; the start and final
    // transforms and the track body stay.
    void ClearTrack();
    // Removes projectiles and explosions of the run and puts every track object back.
    void ResetTrackObjects();

    // 4 units back along the start tile's own z axis from its origin.
    Moravel::Math::Matrix4 GetStartTransform() const;
    // Whether the step from previousPosition to position crossed the finish plane near the final tile; the
    // fraction of the step at the crossing is written only on true.
    bool HasCrossedFinishLine(const Moravel::Math::Vector3& previousPosition, const Moravel::Math::Vector3& position,
                              float& fraction) const;

    // Each replaces its catalogue; a missing file or array leaves it as it was.
    void LoadSegmentCatalogue(const std::string& path);
    void LoadObjectCatalogue(const std::string& path);
    static bool LoadPhysicsDefinition(PhysicsDefinition& definition, const Moravel::Core::DynamicStructure& physics);
    Moravel::Core::int64 FindObjectDefinitionByFile(const std::string& text) const;

    // The steps of LoadTrack; each is false after a report, having placed nothing.
    bool LoadTrackTiles(std::istream& input, Physics::CollisionMesh& collision);
    bool LoadTrackObjects(std::istream& input, Physics::PhysicalWorldInterface& world);
    void AddTrackObject(Physics::PhysicalWorldInterface& world, const std::shared_ptr<BaseTrackObjectEntity>& object,
                        const Moravel::Math::Matrix4& transform, const TrackObjectDefinition& definition);

    const SegmentCatalogue& GetSegmentCatalogue() const { return mSegments; }
    const ObjectCatalogue& GetObjectCatalogue() const { return mObjects; }
    const std::vector<PlacedTile>& GetTiles() const { return mTiles; }
    const std::vector<std::shared_ptr<BaseTrackObjectEntity>>& GetTrackObjects() const { return mTrackObjects; }
    const Physics::StaticMesh* GetTrackBody() const { return mTrackBody.get(); }
    const Moravel::Math::Matrix4& GetStartTileTransform() const { return mStartTransform; }
    const Moravel::Math::Matrix4& GetFinalTileTransform() const { return mFinalTransform; }
    const std::vector<Galvanor::Core::MeshHandle>& GetPreloadedMeshes() const { return mPreloadedMeshes; }

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnCollide(Ostrel::Game::Entity& other) override;
    void OnAdd() override;
    void OnRemove() override;

private:
    void PreloadMeshes();
    void PlaceTile(const TrackTileRecord& record, Physics::CollisionMesh& collision,
                   std::vector<Physics::CollisionMesh>& tileMeshes);
    void ReplaceTrackBody(const Physics::CollisionMesh& collision, Physics::PhysicalWorldInterface& world);
    void RemoveTrackBody();
    bool CheckTiles(const std::vector<TrackTileRecord>& records) const;
    bool CheckObjects(const std::vector<TrackObjectRecord>& records) const;
    void CreateTrackObject(Physics::PhysicalWorldInterface& world, const TrackObjectRecord& record);

    std::unique_ptr<Physics::StaticMesh> mTrackBody;
    Physics::PhysicalWorldInterface* mTrackBodyWorld;
    Moravel::Math::Matrix4 mStartTransform;
    Moravel::Math::Matrix4 mFinalTransform;
    std::vector<PlacedTile> mTiles;
    std::vector<std::shared_ptr<BaseTrackObjectEntity>> mTrackObjects;
    SegmentCatalogue mSegments;
    // Why the last segment catalogue file did not replace the catalogue; empty when it did.
    std::string mSegmentCatalogueProblem;
    ObjectCatalogue mObjects;
    std::vector<Galvanor::Core::MeshHandle> mPreloadedMeshes;
    // The file LoadTrack reads, named in its reports.
    std::string mTrackPath;
};

} // namespace Vantorra
