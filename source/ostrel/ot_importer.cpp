/*
 * Loads a JSON scene into three vectors of records and answers questions about them. The
 * constructor reads objects, paths and trigger areas in file order, then transposes the matrices
 * that came from the file if they are row-major, so that step has to follow the reading. A record
 * with an unexpected type is reported but kept under its default type. Lookups by name scan the
 * vectors and return pointers into them. SamplePath works on a path record alone and needs no
 * importer.
 */
#include "ostrel/ot_importer.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"

namespace Ostrel
{
namespace Game
{

using Moravel::Core::DynamicStructure;
using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

std::string ReadString(const DynamicStructure& data, const char* member)
{
    return data.GetMember(member).GetString(true);
}

float ReadFloat(const DynamicStructure& data, const char* member)
{
    return data.GetMember(member).GetFloat(true);
}

// Gives a at t = 0 and b at t = 1; from 2 to 6 with t = 0.25 it is (6 - 2) * 0.25 + 2 = 3.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return (b - a) * t + a;
}

// De Casteljau: repeated linear interpolation between the four control points.
Vector3 BezierPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t)
{
    // Each round leaves one point fewer. For 0, 1, 3, 4 on one axis and t = 0.5 the first round
    // gives 0.5, 2 and 3.5, the second 1.25 and 2.75, and the last 2.
    const Vector3 q0 = Lerp(p0, p1, t);
    const Vector3 q1 = Lerp(p1, p2, t);
    const Vector3 q2 = Lerp(p2, p3, t);
    return Lerp(Lerp(q0, q1, t), Lerp(q1, q2, t), t);
}

// The result points into the given vector, so it is valid only while that vector lives and is not
// changed.
template <typename Record>
const Record* FindByName(const std::vector<Record>& records, const std::string& name)
{
    for (const Record& record : records)
    {
        if (record.name == name)
        {
            return &record;
        }
    }
    return nullptr;
}

} // namespace

// Ignores the area's transform. For a sphere, width is the radius, as ReadTriggerAreas stores it.
BoundingVolume ImportedTriggerArea::ToBoundingVolume() const
{
    BoundingVolume volume =
        (TriggerAreaType::SPHERE == areaType) ? BoundingVolume(width) : BoundingVolume(width, height, depth);
    volume.SetCenter(position);
    return volume;
}

Importer::Importer() {}

Importer::Importer(const std::string& jsonPath)
{
    const DynamicStructure scene = Moravel::Core::LoadJsonFile(jsonPath);
    ReadObjects(scene.GetMember("objects"));
    ReadPaths(scene.GetMember("paths"));
    ReadTriggerAreas(scene.GetMember("trigger_areas"));
    // Files hold row-major matrices (translation in the last column) unless they say otherwise.
    if (!scene.GetMember("matrices_as_column_major").GetBoolean(true))
    {
        // Must run once only: a second transpose would bring back the file's order.
        TransposeMatrices();
    }
}

void Importer::ReadObjects(const DynamicStructure& objects)
{
    for (const DynamicStructure& data : objects.GetArray())
    {
        ImportedObject object;
        object.name = ReadString(data, "name");
        object.type = ReadString(data, "type");
        // Read from its own member rather than from the transform, so transposing the matrices
        // later does not affect it.
        object.position = ReadVector3(data.GetMember("position"), false);
        object.transform = ReadMatrix4(data.GetMember("transform"));
        object.properties = data.GetMember("properties");
        mObjects.push_back(std::move(object));
    }
}

void Importer::ReadPaths(const DynamicStructure& paths)
{
    for (const DynamicStructure& data : paths.GetArray())
    {
        ImportedPath path;
        path.name = ReadString(data, "name");
        const std::string type = ReadString(data, "type");
        // Points are read for this type only. A LINES path matches neither branch and keeps the
        // default type with no points, so SamplePath returns nothing for it.
        if ("BEZIER" == type)
        {
            path.pathType = PathType::BEZIER;
            for (const DynamicStructure& pointData : data.GetMember("points").GetArray())
            {
                PathPoint point;
                point.handleLeft = ReadVector3(pointData.GetMember("handle_left"), false);
                point.handleRight = ReadVector3(pointData.GetMember("handle_right"), false);
                point.position = ReadVector3(pointData.GetMember("position"), false);
                path.points.push_back(point);
            }
        }
        else if ("LINES" != type)
        {
            ReportError(__FILE__, __LINE__, "DataError: Unexpected type found for path.");
        }
        path.properties = data.GetMember("properties");
        mPaths.push_back(std::move(path));
    }
}

void Importer::ReadTriggerAreas(const DynamicStructure& areas)
{
    for (const DynamicStructure& data : areas.GetArray())
    {
        ImportedTriggerArea area;
        // Read first, because the type decides which transform and size members are read below. An
        // unexpected type is reported and then handled as a sphere, the default, so its radius is
        // read.
        const std::string type = ReadString(data, "type");
        if ("OOBB" == type)
        {
            area.areaType = TriggerAreaType::OOBB;
        }
        else if ("AABB" == type)
        {
            area.areaType = TriggerAreaType::AABB;
        }
        else if ("SPHERE" != type)
        {
            ReportError(__FILE__, __LINE__, "DataError: Unexpected type found for trigger area.");
        }
        area.name = ReadString(data, "name");
        area.position = ReadVector3(data.GetMember("position"), false);
        if (TriggerAreaType::OOBB == area.areaType)
        {
            area.transform = ReadMatrix4(data.GetMember("transform_without_scale"));
        }
        else
        {
            area.transform =
                Moravel::Math::CreateTranslationMatrix(area.position.x, area.position.y, area.position.z);
        }
        if (TriggerAreaType::SPHERE == area.areaType)
        {
            // A radius of 2 gives width, height and depth 2, so code that reads only one of them
            // still finds the radius.
            area.width = area.height = area.depth = ReadFloat(data, "radius");
        }
        else
        {
            area.width = ReadFloat(data, "width");
            area.height = ReadFloat(data, "height");
            area.depth = ReadFloat(data, "depth");
        }
        area.properties = data.GetMember("properties");
        mTriggerAreas.push_back(std::move(area));
    }
}

void Importer::TransposeMatrices()
{
    // Only matrices read from the file: the transforms of AABB and SPHERE areas are built from their
    // positions in the engine's convention already, translation in elements 12 to 14.
    for (ImportedObject& object : mObjects)
    {
        // Transposing swaps elements 3, 7 and 11, where a row-major file has the translation, with
        // 12, 13 and 14, where the engine expects it.
        object.transform = Moravel::Math::Transpose(object.transform);
    }
    for (ImportedTriggerArea& area : mTriggerAreas)
    {
        if (TriggerAreaType::OOBB == area.areaType)
        {
            area.transform = Moravel::Math::Transpose(area.transform);
        }
    }
}

const ImportedObject* Importer::FindObject(const std::string& name) const
{
    return FindByName(mObjects, name);
}

const ImportedPath* Importer::FindPath(const std::string& name) const
{
    return FindByName(mPaths, name);
}

const ImportedTriggerArea* Importer::FindTriggerArea(const std::string& name) const
{
    return FindByName(mTriggerAreas, name);
}

// Does not look at the path type, only at the points. Fewer than two points, or a sample count of
// zero or less, gives an empty result. Three points with segmentSamples 4 give 3 * (4 + 1) = 15
// samples, running from point 2 to 0, 0 to 1 and 1 to 2.
std::vector<Vector3> Importer::SamplePath(const ImportedPath& path, int segmentSamples)
{
    std::vector<Vector3> samples;
    const size_t count = path.points.size();
    if (segmentSamples <= 0 || count < 2)
    {
        return samples;
    }
    samples.reserve(count * (static_cast<size_t>(segmentSamples) + 1));
    // The start index adds count before taking 1 away, since an unsigned index would wrap below
    // zero: with three points, segment 0 starts at (0 + 3 - 1) % 3 = 2 and segment 1 at 0.
    for (size_t segment = 0; segment < count; ++segment)
    {
        // The loop closes first: segment 0 runs from the last point to the first.
        const PathPoint& a = path.points[(segment + count - 1) % count];
        const PathPoint& b = path.points[segment];
        for (int j = 0; j <= segmentSamples; ++j)
        {
            // Both casts matter, as integer division would give 0 for every step but the last.
            // With segmentSamples 4, t takes the values 0, 0.25, 0.5, 0.75 and 1.
            const float t = static_cast<float>(j) / static_cast<float>(segmentSamples);
            // The curve leaves a along its right handle and reaches b along its left one.
            samples.push_back(BezierPoint(a.position, a.handleRight, b.handleLeft, b.position, t));
        }
    }
    return samples;
}

Matrix4 Importer::ReadMatrix4(const DynamicStructure& data)
{
    // Longer arrays pass, and elements after the sixteenth are ignored. The numbers keep the
    // file's order here; a direct caller has to transpose row-major data itself.
    if (!data.IsArray() || data.GetArraySize() < 16)
    {
        ReportError(__FILE__, __LINE__, "Expected matrix4 data to be an array with 16 float elements.");
        return Matrix4();
    }
    Matrix4 matrix;
    for (int index = 0; index < 16; ++index)
    {
        matrix.m[index] = data.GetArrayValue(static_cast<Moravel::Core::uint64>(index)).GetFloat(true);
    }
    return matrix;
}

Vector3 Importer::ReadVector3(const DynamicStructure& data, bool asStructure)
{
    if (asStructure)
    {
        if (!data.IsStructure())
        {
            ReportError(__FILE__, __LINE__, "Expected vector3 data to be a structure.");
        }
        return Vector3(ReadFloat(data, "x"), ReadFloat(data, "y"), ReadFloat(data, "z"));
    }
    // Returning here keeps the reads below inside the array; elements after the third are ignored.
    if (!data.IsArray() || data.GetArraySize() < 3)
    {
        ReportError(__FILE__, __LINE__, "Expected vector3 data to be an array with 3 elements.");
        return Vector3();
    }
    return Vector3(data.GetArrayValue(0).GetFloat(true), data.GetArrayValue(1).GetFloat(true),
                   data.GetArrayValue(2).GetFloat(true));
}

} // namespace Game
} // namespace Ostrel
