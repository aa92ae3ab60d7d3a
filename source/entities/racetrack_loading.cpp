// Reading a track file into the racetrack: tiles with their merged collision body, then track objects.

#include "entities/armed_track_objects.h"
#include "entities/obstacle_track_objects.h"
#include "entities/racetrack_entity.h"
#include "entities/track_object_entities.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/system/mv_path_utilities.h"
#include "ostrel/ot_entity_manager.h"

#include <cmath>
#include <fstream>

namespace Vantorra
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;

const char* const RacetrackEntity::kSingleTireFile = "tire_stack_single.msh";

namespace
{

// Catalogue entries of this type are not placed as one object: CreateTrackObject turns each into
// kTiresInStack separate tires.
const char* const kTireStackType = "tire_stack_triple";
const int kTiresInStack = 3;

// The tire n of a stack: the stack's transform moved up its own y axis by n tire heights.
Matrix4 TireTransform(const Matrix4& stack, int tire, float tireHeight)
{
    // Elements 4 to 6 hold the stack's y axis and 12 to 14 its position, so the tires of a tilted
    // stack follow the tilt. With a tire height of 0.5 and an upright stack, tires 0, 1 and 2 are
    // lifted by 0, 0.5 and 1.
    Matrix4 transform = stack;
    const float lift = static_cast<float>(tire) * tireHeight;
    transform.m[12] += lift * stack.m[4];
    transform.m[13] += lift * stack.m[5];
    transform.m[14] += lift * stack.m[6];
    return transform;
}

// The file for a report; a reader given a stream of its own has none.
const char* TrackName(const std::string& path)
{
    return path.empty() ? "(not from a file)" : path.c_str();
}

// Reports the first element of the transform that is not a finite number; false when there is one.
bool ReportNonFiniteTransform(const char* what, size_t position, const Matrix4& transform,
                              const std::string& path)
{
    // The search stops at the first bad element, so a broken transform gives one report and not
    // sixteen. The position counts from 0 and is printed from 1.
    for (int element = 0; element < 16; ++element)
    {
        if (!std::isfinite(transform.m[element]))
        {
            ReportError(__FILE__, __LINE__,
                        "mvxDataError: %s %zu of the track \"%s\" has a transform that is not a number: "
                        "element %d is %f.",
                        what, position + 1, TrackName(path), element, static_cast<double>(transform.m[element]));
            return false;
        }
    }
    return true;
}

} // namespace

// The steps follow the order of the file: tile tag, tiles, object tag, objects. The old tiles and
// objects are gone whatever happens next, but the old track body stays until the new tiles have
// been read. A failure in the object part therefore leaves the new tiles and their body in place
// without track objects, and the caller must heed the result.
bool RacetrackEntity::LoadTrack(const std::string& path, Physics::PhysicalWorldInterface& world)
{
    ClearTrack();
    mTrackPath = path;
    if (nullptr == GetEntityManager())
    {
        ReportError(__FILE__, __LINE__, "Error: Racetrack must be added to EntityManager before LoadTrack is called.");
        return false;
    }
    // Binary mode matters: on Windows, text mode would translate line endings and so alter the
    // bytes of the records.
    std::ifstream input(path, std::ios::binary);
    if (!input.is_open())
    {
        ReportError(__FILE__, __LINE__, "Failed to open the track: \"%s\".", path.c_str());
        return false;
    }
    if (!TrackFile::ReadTag(input, TrackFile::kTileTag))
    {
        ReportError(__FILE__, __LINE__, "Expected inputFile to have STRK marker.");
        return false;
    }
    Physics::CollisionMesh collision;
    if (!LoadTrackTiles(input, collision))
    {
        return false;
    }
    ReplaceTrackBody(collision, world);
    if (!TrackFile::ReadTag(input, TrackFile::kObjectTag))
    {
        ReportError(__FILE__, __LINE__, "Expected inputFile to have TOBJ marker.");
        return false;
    }
    return LoadTrackObjects(input, world);
}

bool RacetrackEntity::LoadTrackTiles(std::istream& input, Physics::CollisionMesh& collision)
{
    std::vector<TrackTileRecord> records;
    if (!TrackFile::ReadTiles(input, records))
    {
        ReportError(__FILE__, __LINE__, "mvxDataError: The track file ends before its last tile.");
        return false;
    }
    // A track without tiles passes even with an empty catalogue. The first %s is a separating
    // space, printed only when a reason follows it.
    if (!records.empty() && mSegments.empty())
    {
        // The log of the catalogue's loading may be long gone from what the player reads: the report says it.
        ReportError(__FILE__, __LINE__, "mvxDataError: The track places tiles but there are no track segments.%s%s",
                    mSegmentCatalogueProblem.empty() ? "" : " ", mSegmentCatalogueProblem.c_str());
        return false;
    }
    // The whole list is checked before the first tile is placed, so a bad record leaves nothing
    // half built and the loop below can index mSegments without testing.
    if (!CheckTiles(records))
    {
        return false;
    }
    mTiles.reserve(records.size());
    // Each segment's collision mesh is read once per load, however many tiles use it.
    std::vector<Physics::CollisionMesh> tileMeshes(mSegments.size());
    std::vector<bool> tileMeshRead(mSegments.size(), false);
    bool finalSeen = false;
    for (size_t position = 0; position < records.size(); ++position)
    {
        const TrackTileRecord& record = records[position];
        // Catalogue entries 0 and 1 are the start and final tiles. A misplaced or repeated one is
        // reported but does not stop the load, and the last one read wins: with start tiles at
        // positions 0 and 4, the report comes at 4 and the race starts from that tile.
        if (0 == record.segmentIndex)
        {
            if (0 != position)
            {
                ReportError(__FILE__, __LINE__,
                            "Error: This track has more than one start tile, or not starting with a start tile.");
            }
            mStartTransform = record.transform;
        }
        else if (1 == record.segmentIndex)
        {
            if (finalSeen)
            {
                ReportError(__FILE__, __LINE__, "Error: This track has more than one final tile.");
            }
            finalSeen = true;
            mFinalTransform = record.transform;
        }
        const size_t segmentIndex = record.segmentIndex;
        const TrackSegmentDefinition& segment = mSegments[segmentIndex];
        PlacedTile tile;
        // The tile keeps its own copy of the definition, so replacing the catalogue later does not
        // disturb tiles already placed.
        tile.segment = segment;
        tile.graphic = std::make_shared<Galvanor::Graphics::Graphic>();
        tile.graphic->SetMesh(segment.file);
        tile.graphic->SetTransform(record.transform);
        tile.flags = record.flags;
        mTiles.push_back(std::move(tile));
        if (!tileMeshRead[segmentIndex])
        {
            // The index into tileMeshes is the segment's and not the tile's: three tiles of
            // segment 7 read its mesh once and append it three times, each with its own transform.
            tileMeshes[segmentIndex] =
                Physics::CollisionMesh(segment.collisionMesh.empty() ? segment.file : segment.collisionMesh);
            tileMeshRead[segmentIndex] = true;
        }
        // All tiles go into one mesh, from which ReplaceTrackBody makes a single static body for
        // the whole track.
        collision.Append(tileMeshes[segmentIndex], record.transform);
    }
    // A missing final tile is reported too, but the load still succeeds.
    if (!finalSeen)
    {
        ReportError(__FILE__, __LINE__, "Error: This track has no final tile.");
    }
    return true;
}

// Can be called with no body present, when it only clears empty pointers; the destructor and
// ReplaceTrackBody rely on this and call it without a test.
void RacetrackEntity::RemoveTrackBody()
{
    // The old body leaves its world before it is deleted; a world destroyed meanwhile has let go of it.
    if (mTrackBody && nullptr != mTrackBodyWorld && nullptr != mTrackBody->GetMembership())
    {
        mTrackBodyWorld->DestroyManagedObject(mTrackBody.get());
    }
    mTrackBody.reset();
    mTrackBodyWorld = nullptr;
}

void RacetrackEntity::ReplaceTrackBody(const Physics::CollisionMesh& collision,
                                       Physics::PhysicalWorldInterface& world)
{
    // The old body goes before the test for triangles, so a track with none is not left with the
    // previous track's collision.
    RemoveTrackBody();
    // A track without triangles has an empty body: nothing Bullet could collide with.
    if (collision.indices.empty())
    {
        return;
    }
    mTrackBody = std::make_unique<Physics::StaticMesh>(collision);
    // Without a rigid body there is nothing to add to the world. The object is dropped, and
    // GetTrackBody returns null as it does for an empty track.
    if (nullptr == mTrackBody->GetRigidBody())
    {
        mTrackBody.reset();
        return;
    }
    mTrackBody->SetFriction(0.2f);
    mTrackBody->SetEntity(this);
    SetCollidable(true);
    // mTrackBody remains the owner, so the world is remembered for RemoveTrackBody, which must
    // take the body out of it before deleting it.
    world.AddUnmanagedObject(mTrackBody.get());
    mTrackBodyWorld = &world;
}

// A tile with a segment beyond the catalogue is refused rather than taken modulo its size (which would place
// another segment), and so is a transform that is not a number (a race on it would never start).
bool RacetrackEntity::CheckTiles(const std::vector<TrackTileRecord>& records) const
{
    for (size_t position = 0; position < records.size(); ++position)
    {
        const TrackTileRecord& record = records[position];
        // Indices count from 0: with 10 entries, 9 is the last one accepted and 10 is refused.
        if (record.segmentIndex >= mSegments.size())
        {
            ReportError(__FILE__, __LINE__,
                        "mvxDataError: Tile %zu of the track \"%s\" names the track segment %u, beyond the %zu "
                        "entries of the segment catalogue.",
                        position + 1, TrackName(mTrackPath), static_cast<unsigned>(record.segmentIndex),
                        mSegments.size());
            return false;
        }
        if (!ReportNonFiniteTransform("Tile", position, record.transform, mTrackPath))
        {
            return false;
        }
    }
    return true;
}

bool RacetrackEntity::CheckObjects(const std::vector<TrackObjectRecord>& records) const
{
    for (size_t position = 0; position < records.size(); ++position)
    {
        const TrackObjectRecord& record = records[position];
        if (record.objectIndex >= mObjects.size())
        {
            ReportError(__FILE__, __LINE__,
                        "mvxDataError: Track object %zu of the track \"%s\" names the object catalogue entry %u, "
                        "beyond its %zu entries.",
                        position + 1, TrackName(mTrackPath), static_cast<unsigned>(record.objectIndex),
                        mObjects.size());
            return false;
        }
        if (!ReportNonFiniteTransform("Track object", position, record.transform, mTrackPath))
        {
            return false;
        }
        // Looked up here because CreateTrackObject uses the result as an index without testing it,
        // and a negative result means that no entry has that file.
        if (kTireStackType == mObjects[record.objectIndex].type && FindObjectDefinitionByFile(kSingleTireFile) < 0)
        {
            ReportError(__FILE__, __LINE__,
                        "mvxDataError: A tire stack needs an object catalogue entry with the file \"%s\".",
                        kSingleTireFile);
            return false;
        }
    }
    return true;
}

bool RacetrackEntity::LoadTrackObjects(std::istream& input, Physics::PhysicalWorldInterface& world)
{
    std::vector<TrackObjectRecord> records;
    if (!TrackFile::ReadObjects(input, records))
    {
        ReportError(__FILE__, __LINE__, "mvxDataError: The track file ends before its last track object.");
        return false;
    }
    // As with the tiles, every record is checked before the first object is created, so a refused
    // list adds nothing to the world or the entity manager.
    if (!CheckObjects(records))
    {
        return false;
    }
    mTrackObjects.reserve(records.size());
    for (const TrackObjectRecord& record : records)
    {
        CreateTrackObject(world, record);
    }
    return true;
}

// The order of the attempts decides the class: armed objects, then obstacles, then the tire stack.
// Each factory is asked in turn, and a null result passes the type on. A type that none of them
// takes becomes a plain PhysicalTrackObjectEntity instead of being refused. The record's index
// must already have passed CheckObjects.
void RacetrackEntity::CreateTrackObject(Physics::PhysicalWorldInterface& world, const TrackObjectRecord& record)
{
    const TrackObjectDefinition& definition = mObjects[record.objectIndex];
    if (const std::shared_ptr<BaseTrackObjectEntity> armed =
            MakeArmedTrackObject(definition.type, record.transform, definition.offsetCom))
    {
        AddTrackObject(world, armed, record.transform, definition);
        return;
    }
    if (const std::shared_ptr<BaseTrackObjectEntity> obstacle =
            MakeObstacleTrackObject(definition.type, record.transform, definition.offsetCom))
    {
        AddTrackObject(world, obstacle, record.transform, definition);
        return;
    }
    if (kTireStackType == definition.type)
    {
        // From here on the single tire's entry supplies the mesh, physics, center offset, penalty
        // and throttle cut; the stack's own entry has only given the type. CheckObjects has made
        // sure that the lookup succeeds.
        const TrackObjectDefinition& tire = mObjects[FindObjectDefinitionByFile(kSingleTireFile)];
        for (int index = 0; index < kTiresInStack; ++index)
        {
            // The spacing is the collider's height, so the tires rest on one another without a gap
            // or an overlap. One record adds three objects to mTrackObjects, each reset and
            // removed on its own.
            const Matrix4 transform = TireTransform(record.transform, index, tire.physics.collider.size.y);
            AddTrackObject(world, std::make_shared<PhysicalTrackObjectEntity>(transform, tire.offsetCom), transform,
                           tire);
        }
        return;
    }
    AddTrackObject(world, std::make_shared<PhysicalTrackObjectEntity>(record.transform, definition.offsetCom),
                   record.transform, definition);
}

void RacetrackEntity::AddTrackObject(Physics::PhysicalWorldInterface& world,
                                     const std::shared_ptr<BaseTrackObjectEntity>& object, const Matrix4& transform,
                                     const TrackObjectDefinition& definition)
{
    // CreatePhysics works on a copy, so nothing it does to its argument can reach the catalogue
    // entry, which other objects of the same kind share.
    PhysicsDefinition physics = definition.physics;
    object->CreatePhysics(world, physics);
    if (nullptr != GetEntityManager())
    {
        // The manager does not own the object; the shared pointer stored in mTrackObjects below
        // keeps it alive. ClearTrack must therefore remove it from the manager before that pointer
        // goes.
        GetEntityManager()->AddUnownedEntity(object.get());
    }
    object->GetGraphic().SetMesh(kObjectFolder + Moravel::System::GetFilename(definition.file, true));
    object->GetGraphic().SetTransform(transform);
    object->SetCatalogueValues(definition.contactEvent, definition.penalty, definition.throttleCut);
    mTrackObjects.push_back(object);
}

} // namespace Vantorra
