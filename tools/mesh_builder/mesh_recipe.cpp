#include "mesh_recipe.h"

#include "gvn/core/gvn_mesh_file.h"
#include "mesh_road.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/graphics/mv_color.h"

namespace MeshBuilder
{
namespace
{

using Moravel::Core::DynamicStructure;

const unsigned kMaximumSegments = 1024;

bool IsNumber(const DynamicStructure& value)
{
    return value.IsInteger() || value.IsFloat();
}

// Reads the members of one part, keeping the first problem found.
class PartReader
{
public:
    PartReader(const DynamicStructure& part, std::size_t index, std::string& error)
        : mPart(part), mError(error),
          mWhere("part " + std::to_string(index + 1) + " (" + part.GetMember("shape").GetString(true) + ")")
    {
    }

    // A number above zero: the measures of a shape.
    float Measure(const char* key)
    {
        const DynamicStructure& value = mPart.GetMember(key);
        if (!IsNumber(value) || !(value.GetFloat(true) > 0.0f))
        {
            Fail(std::string("\"") + key + "\" must be a number above 0");
            return 1.0f;
        }
        return value.GetFloat(true);
    }

    unsigned Count(const char* key, unsigned fallback, unsigned minimum)
    {
        const DynamicStructure& value = mPart.GetMember(key);
        if (value.IsNil())
        {
            return fallback;
        }
        if (!value.IsInteger() || value.GetInteger(true) < minimum ||
            value.GetInteger(true) > kMaximumSegments)
        {
            Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(minimum) +
                 " to " + std::to_string(kMaximumSegments));
            return minimum;
        }
        return static_cast<unsigned>(value.GetInteger(true));
    }

    Vector3 Triple(const char* key, const Vector3& fallback, bool positive)
    {
        const DynamicStructure& value = mPart.GetMember(key);
        if (value.IsNil() && !positive)
        {
            return fallback;
        }
        float numbers[3] = {0.0f, 0.0f, 0.0f};
        if (!ReadNumbers(value, numbers, 3) ||
            (positive && !(numbers[0] > 0 && numbers[1] > 0 && numbers[2] > 0)))
        {
            Fail(std::string("\"") + key + "\" must be three numbers" + (positive ? " above 0" : ""));
            return fallback;
        }
        return Vector3(numbers[0], numbers[1], numbers[2]);
    }

    std::vector<Vector2> Profile()
    {
        const DynamicStructure& value = mPart.GetMember("profile");
        std::vector<Vector2> corners;
        for (std::size_t index = 0; value.IsArray() && index < value.Size(); ++index)
        {
            float numbers[2] = {0.0f, 0.0f};
            if (!ReadNumbers(value.GetArrayValue(index), numbers, 2))
            {
                break;
            }
            corners.emplace_back(numbers[0], numbers[1]);
        }
        if (!value.IsArray() || corners.size() != value.Size() || corners.size() < 3)
        {
            Fail("\"profile\" must be a list of at least 3 corners [x, y]");
        }
        return corners;
    }

    uint32 Color()
    {
        const DynamicStructure& value = mPart.GetMember("color");
        Moravel::Graphics::Color color;
        if (!value.IsNil() && !Moravel::Graphics::ParseColor(color, value, false))
        {
            Fail("\"color\" must be \"0xAARRGGBB\" or a colour name");
        }
        return color.GetColorARGB();
    }

    void Fail(const std::string& problem)
    {
        if (mError.empty())
        {
            mError = mWhere + ": " + problem;
        }
    }
    bool Failed() const { return !mError.empty(); }

private:
    static bool ReadNumbers(const DynamicStructure& value, float* numbers, std::size_t count)
    {
        if (!value.IsArray() || value.Size() != count)
        {
            return false;
        }
        for (std::size_t index = 0; index < count; ++index)
        {
            if (!IsNumber(value.GetArrayValue(index)))
            {
                return false;
            }
            numbers[index] = value.GetArrayValue(index).GetFloat(true);
        }
        return true;
    }

    const DynamicStructure& mPart;
    std::string& mError;
    std::string mWhere;
};

std::unique_ptr<MeshData> BuildShape(PartReader& reader, const std::string& shape)
{
    const uint32 color = reader.Color();
    if ("box" == shape || "wedge" == shape)
    {
        const Vector3 size = reader.Triple("size", Vector3(1, 1, 1), true);
        return reader.Failed() ? nullptr : ("box" == shape) ? MakeBox(size, color) : MakeWedge(size, color);
    }
    if ("cylinder" == shape || "cone" == shape)
    {
        const float radius = reader.Measure("radius");
        const float height = reader.Measure("height");
        const unsigned segments = reader.Count("segments", 16, 3);
        return reader.Failed()         ? nullptr
               : ("cylinder" == shape) ? MakeCylinder(radius, height, segments, color)
                                       : MakeCone(radius, height, segments, color);
    }
    if ("sphere" == shape)
    {
        const float radius = reader.Measure("radius");
        const unsigned rings = reader.Count("rings", 8, 2);
        const unsigned segments = reader.Count("segments", 16, 3);
        return reader.Failed() ? nullptr : MakeSphere(radius, rings, segments, color);
    }
    if ("extrusion" == shape)
    {
        const std::vector<Vector2> profile = reader.Profile();
        const float depth = reader.Measure("depth");
        std::unique_ptr<MeshData> mesh = reader.Failed() ? nullptr : MakeExtrusion(profile, depth, color);
        if (nullptr == mesh)
        {
            reader.Fail("\"profile\" must be a simple polygon (no crossing sides) with an area");
        }
        return mesh;
    }
    reader.Fail("\"shape\" must be box, wedge, cylinder, cone, sphere or extrusion");
    return nullptr;
}

// Track tiles: a road swept along its centre line (mesh_road.h).
std::unique_ptr<MeshData> BuildRoad(const DynamicStructure& part, PartReader& reader)
{
    RoadShape road;
    std::string problem;
    if (!ReadRoadShape(part, road, problem))
    {
        reader.Fail(problem);
        return nullptr;
    }
    return MakeRoad(road);
}

} // namespace

std::unique_ptr<MeshData> BuildMeshFromRecipe(const DynamicStructure& recipe, std::string& error)
{
    error.clear();
    const DynamicStructure& parts = recipe.GetMember("parts");
    if (!parts.IsArray() || 0 == parts.Size())
    {
        error = "the recipe needs a non-empty list \"parts\"";
        return nullptr;
    }
    auto mesh = std::make_unique<MeshData>();
    mesh->meshType = kBuiltMeshType;
    for (std::size_t index = 0; index < parts.Size(); ++index)
    {
        const DynamicStructure& part = parts.GetArrayValue(index);
        PartReader reader(part, index, error);
        const std::string shapeName = part.GetMember("shape").GetString(true);
        const std::unique_ptr<MeshData> shape =
            ("road" == shapeName) ? BuildRoad(part, reader) : BuildShape(reader, shapeName);
        const Vector3 position = reader.Triple("position", Vector3(0, 0, 0), false);
        const Vector3 rotation = reader.Triple("rotation", Vector3(0, 0, 0), false);
        const Vector3 scale = reader.Triple("scale", Vector3(1, 1, 1), false);
        if (reader.Failed())
        {
            return nullptr;
        }
        mesh->AppendMesh(*shape, MakePartTransform(position, rotation, scale));
    }
    return mesh;
}

bool BuildMeshFile(const std::string& recipePath, const std::string& outputPath, bool textForm,
                   std::string& error)
{
    const DynamicStructure recipe = Moravel::Core::LoadJsonFile(recipePath);
    if (!recipe.IsStructure())
    {
        error = "\"" + recipePath + "\" is not a readable JSON recipe";
        return false;
    }
    const std::unique_ptr<MeshData> mesh = BuildMeshFromRecipe(recipe, error);
    if (nullptr == mesh)
    {
        error = recipePath + ": " + error;
        return false;
    }
    const int format = textForm ? Galvanor::Core::kTextMeshFormat : Galvanor::Core::kBinaryMeshFormat;
    if (!Galvanor::Core::SaveMeshFile(*mesh, outputPath, format))
    {
        error = "could not write \"" + outputPath + "\"";
        return false;
    }
    return true;
}

} // namespace MeshBuilder
