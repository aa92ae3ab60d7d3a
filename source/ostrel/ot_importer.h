#pragma once

// Reads a scene description exported by a level-editing tool (a JSON file) into plain records: named objects
// with a type, position, transform and free-form properties; named paths of Bezier points; and named
// trigger areas (spheres, axis-aligned and oriented boxes). A game walks the records to spawn entities,
// samples paths into polylines and turns trigger areas into bounding volumes.

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"
#include "ostrel/ot_bounding_volume.h"

#include <string>
#include <vector>

namespace Ostrel
{
namespace Game
{

struct ImportedObject
{
    std::string type;
    std::string name;
    Moravel::Math::Vector3 position;
    Moravel::Math::Matrix4 transform;
    Moravel::Core::DynamicStructure properties;
};

enum class PathType : int
{
    LINES = 0,
    BEZIER = 1,
};

struct PathPoint
{
    Moravel::Math::Vector3 handleLeft;
    Moravel::Math::Vector3 handleRight;
    Moravel::Math::Vector3 position;
};

struct ImportedPath
{
    std::string name;
    PathType pathType = PathType::LINES;
    Moravel::Core::DynamicStructure properties;
    // Bezier paths only.
    std::vector<PathPoint> points;
    // Left for the game to fill (see SamplePath); the importer leaves it empty.
    std::vector<Moravel::Math::Vector3> sampledPoints;
};

enum class TriggerAreaType : int
{
    SPHERE = 0,
    AABB = 1,
    OOBB = 2,
};

struct ImportedTriggerArea
{
    TriggerAreaType areaType = TriggerAreaType::SPHERE;
    std::string name;
    Moravel::Math::Vector3 position;
    Moravel::Math::Matrix4 transform;
    Moravel::Core::DynamicStructure properties;
    // A sphere stores its radius in all three.
    float width = 0.0f;
    float height = 0.0f;
    float depth = 0.0f;

    // A box of the area's size (an oriented box loses its rotation) or a sphere of radius width, centred on
    // the area's position.
    BoundingVolume ToBoundingVolume() const;
};

class Importer
{
public:
    Importer();
    // Reads the file; an unreadable or broken file is reported and leaves the importer empty.
    explicit Importer(const std::string& jsonPath);

    const std::vector<ImportedObject>& GetObjects() const { return mObjects; }
    const std::vector<ImportedPath>& GetPaths() const { return mPaths; }
    const std::vector<ImportedTriggerArea>& GetTriggerAreas() const { return mTriggerAreas; }

    // The first record of that exact name in file order, or null.
    const ImportedObject* FindObject(const std::string& name) const;
    const ImportedPath* FindPath(const std::string& name) const;
    const ImportedTriggerArea* FindTriggerArea(const std::string& name) const;

    // The path as a closed loop of cubic Bezier segments, each sampled at segmentSamples + 1 points (both
    // ends included, so joints appear twice), starting with the segment from the last point to the first.
    static std::vector<Moravel::Math::Vector3> SamplePath(const ImportedPath& path, int segmentSamples);

    // Sixteen numbers in storage order; anything else is reported and gives the identity.
    static Moravel::Math::Matrix4 ReadMatrix4(const Moravel::Core::DynamicStructure& data);
    // An array of three numbers, or a structure with members x, y and z.
    static Moravel::Math::Vector3 ReadVector3(const Moravel::Core::DynamicStructure& data, bool asStructure);

private:
    void ReadObjects(const Moravel::Core::DynamicStructure& objects);
    void ReadPaths(const Moravel::Core::DynamicStructure& paths);
    void ReadTriggerAreas(const Moravel::Core::DynamicStructure& areas);
    void TransposeMatrices();

    std::vector<ImportedObject> mObjects;
    std::vector<ImportedPath> mPaths;
    std::vector<ImportedTriggerArea> mTriggerAreas;
};

} // namespace Game
} // namespace Ostrel
