/*
 * Turns a JSON recipe into one merged mesh, and a folder of recipes into saved mesh files.
 * BuildRecipe takes the parts in order: a PartReader pulls checked values out of the JSON, a shape
 * builder makes the part's mesh from them, and the result is appended under its placement. A part
 * that names another recipe leads back into BuildRecipe through IncludeRecipe, with RecipePlace
 * carrying the folder and the nesting depth. All readers of one recipe share its error string, and
 * a non-empty string means failure. They return usable values even after a problem, so Failed()
 * has to be asked before anything is built from them.
 */
#include "mesh_recipe.h"

#include "gvn/core/gvn_mesh_file.h"
#include "mesh_road.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/system/mv_file_utilities.h"

#include <algorithm>

namespace MeshBuilder
{
namespace
{

using Moravel::Core::DynamicStructure;

// Upper limit for every value read by PartReader::Count, so it bounds rings and cells as well as
// segments; a plane can reach 1024 x 1024 cells.
const unsigned kMaximumSegments = 1024;
// Recipes may include recipes this deep; deeper means an include loop.
const unsigned kMaximumIncludeDepth = 8;

// Where the recipe being read lives (includes are found relative to it) and how deep it is nested.
struct RecipePlace
{
    // Either empty or ending in '/', because IncludeRecipe puts the file name straight behind it.
    std::string folder;
    // 0 for the outermost recipe and one more for each include. IncludeRecipe refuses to go on
    // from depth 8, so at most nine recipes are nested, the outermost included.
    unsigned depth = 0;
};

// Declared ahead because IncludeRecipe and BuildRecipe call each other.
std::unique_ptr<MeshData> BuildRecipe(const DynamicStructure& recipe, const RecipePlace& place,
                                      std::string& error);

// Keeps the closing slash so that a file name can be added directly: "a/b.json" gives "a/", and
// "b.json" gives an empty string.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return (std::string::npos == slash) ? std::string() : path.substr(0, slash + 1);
}

// Both number kinds count, so a measure may be written as 1 or as 1.5.
bool IsNumber(const DynamicStructure& value)
{
    return value.IsInteger() || value.IsFloat();
}

// Reads the members of one part, keeping the first problem found.
class PartReader
{
public:
    // Only references to part and error are kept, so both must outlive the reader. Messages count
    // parts from 1: index 0 is reported as "part 1 (box)".
    PartReader(const DynamicStructure& part, std::size_t index, std::string& error)
        : mPart(part), mError(error),
          mWhere("part " + std::to_string(index + 1) + " (" + part.GetMember("shape").GetString(true) + ")")
    {
    }

    // A number above zero: the measures of a shape.
    float Measure(const char* key)
    {
        const DynamicStructure& value = mPart.GetMember(key);
        // Written as a negated comparison so that NaN is refused together with zero and negative
        // numbers.
        if (!IsNumber(value) || !(value.GetFloat(true) > 0.0f))
        {
            Fail(std::string("\"") + key + "\" must be a number above 0");
            return 1.0f;
        }
        return value.GetFloat(true);
    }

    // An optional measure: the fallback when the key is missing.
    float OptionalMeasure(const char* key, float fallback)
    {
        // Only a missing key gives the fallback; a key that is present but not above zero is still
        // an error.
        return mPart.GetMember(key).IsNil() ? fallback : Measure(key);
    }

    // After a problem the text is returned all the same and may be empty, so the caller has to ask
    // Failed() before using it.
    std::string Text(const char* key)
    {
        const DynamicStructure& value = mPart.GetMember(key);
        if (!value.IsString() || value.GetString(true).empty())
        {
            Fail(std::string("\"") + key + "\" must be a non-empty text");
        }
        return value.GetString(true);
    }

    // A missing key gives the fallback; a given value must lie from minimum to kMaximumSegments,
    // both ends included.
    unsigned Count(const char* key, unsigned fallback, unsigned minimum)
    {
        const DynamicStructure& value = mPart.GetMember(key);
        if (value.IsNil())
        {
            return fallback;
        }
        // The range is checked on the integer before the cast below, so a negative count is
        // refused instead of wrapping round to a huge unsigned one.
        if (!value.IsInteger() || value.GetInteger(true) < minimum ||
            value.GetInteger(true) > kMaximumSegments)
        {
            Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(minimum) +
                 " to " + std::to_string(kMaximumSegments));
            return minimum;
        }
        return static_cast<unsigned>(value.GetInteger(true));
    }

    // The positive flag does two things: it demands numbers above zero and it makes the key
    // required. Without it a missing key gives the fallback, and zero or negative numbers pass,
    // which mirrored scales need.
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

    // Reads the corners in list order, which becomes the order of the polygon's sides. Whether the
    // sides cross is left to MakeExtrusion.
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
        // The loop stops at the first malformed corner, which leaves fewer corners than list
        // entries. With three entries and a bad second one, corners holds 1 against a size of 3
        // and the profile is refused.
        if (!value.IsArray() || corners.size() != value.Size() || corners.size() < 3)
        {
            Fail("\"profile\" must be a list of at least 3 corners [x, y]");
        }
        return corners;
    }

    // A missing key leaves the default-constructed colour in place; only a key that is present and
    // cannot be parsed is a problem.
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

    // Tells a missing key from one that happens to hold the default, a difference the reading
    // methods hide.
    bool HasMember(const char* key) const { return !mPart.GetMember(key).IsNil(); }

    // Later problems are dropped, since they often follow from the first. Callers may therefore
    // report a general reason without covering a more exact one.
    void Fail(const std::string& problem)
    {
        if (mError.empty())
        {
            mError = mWhere + ": " + problem;
        }
    }
    // Looks at the shared string and not at this reader alone, which is why BuildRecipe clears it
    // before the first part.
    bool Failed() const { return !mError.empty(); }

private:
    // The list must have exactly count entries. On failure numbers may be partly overwritten, so
    // callers must not use it then.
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

// Gives every vertex one colour (packed 0xAARRGGBB), as a single-coloured copy of a finished mesh.
void RecolourMesh(MeshData& mesh, uint32 colorARGB)
{
    // Alpha and green stay while red and blue change places, the order the vertices keep:
    // 0xFFC02010 is stored as 0xFF1020C0.
    const uint32 stored = (colorARGB & 0xFF00FF00u) | ((colorARGB >> 16) & 0xFFu) | ((colorARGB & 0xFFu) << 16);
    for (Galvanor::Core::MeshVertex& vertex : mesh.vertices)
    {
        vertex.color = stored;
    }
}

// The mesh of another recipe file, named relative to the including recipe.
std::unique_ptr<MeshData> IncludeRecipe(PartReader& reader, const RecipePlace& place)
{
    const std::string file = reader.Text("file");
    // Also true when the part's colour was refused before, so the file is not loaded for a part
    // that has already failed.
    if (reader.Failed())
    {
        return nullptr;
    }
    // This is what ends an include loop: a recipe that includes itself is read at depths 0 to 8,
    // and the next include is refused.
    if (place.depth >= kMaximumIncludeDepth)
    {
        reader.Fail("recipes are included more than " + std::to_string(kMaximumIncludeDepth) +
                    " deep (an include loop?)");
        return nullptr;
    }
    const std::string path = place.folder + file;
    const DynamicStructure recipe = Moravel::Core::LoadJsonFile(path);
    if (!recipe.IsStructure())
    {
        reader.Fail("\"" + path + "\" is not a readable JSON recipe");
        return nullptr;
    }
    // A string of its own, because BuildRecipe clears the one it is given. Messages then chain
    // from the outside in, such as "part 2 (recipe): parts/wheel.json: part 1 (box): ...".
    std::string problem;
    std::unique_ptr<MeshData> mesh = BuildRecipe(recipe, RecipePlace{FolderOf(path), place.depth + 1}, problem);
    if (nullptr == mesh)
    {
        reader.Fail(path + ": " + problem);
    }
    return mesh;
}

// Each path that returns null has recorded a problem in the reader; BuildRecipe relies on this
// when it uses the mesh after asking only Failed().
std::unique_ptr<MeshData> BuildShape(PartReader& reader, const std::string& shape, const RecipePlace& place)
{
    if ("recipe" == shape)
    {
        // Holds true when the part has no "color". The included mesh then keeps its own colours; a
        // given colour is painted over all its vertices.
        const bool recolour = !reader.HasMember("color");
        const uint32 color = reader.Color();
        std::unique_ptr<MeshData> mesh = IncludeRecipe(reader, place);
        if (nullptr != mesh && !recolour)
        {
            RecolourMesh(*mesh, color);
        }
        return mesh;
    }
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
        // A missing "top_radius" gives exactly the value of radius, so the equality test further
        // down picks the plain cylinder without any tolerance. A cone does not read the key.
        const float topRadius = ("cylinder" == shape) ? reader.OptionalMeasure("top_radius", radius) : radius;
        if (reader.Failed())
        {
            return nullptr;
        }
        if ("cone" == shape)
        {
            return MakeCone(radius, height, segments, color);
        }
        return (topRadius == radius) ? MakeCylinder(radius, height, segments, color)
                                     : MakeFrustum(radius, topRadius, height, segments, color);
    }
    if ("tube" == shape)
    {
        const float radius = reader.Measure("radius");
        const float innerRadius = reader.Measure("inner_radius");
        const float height = reader.Measure("height");
        const unsigned segments = reader.Count("segments", 16, 3);
        // Compared only once all measures were read well, as a failed one comes back as 1. Equal
        // radii are refused too, since the wall would have no thickness.
        if (!reader.Failed() && !(innerRadius < radius))
        {
            reader.Fail("\"inner_radius\" must be below \"radius\"");
        }
        return reader.Failed() ? nullptr : MakeTube(radius, innerRadius, height, segments, color);
    }
    if ("plane" == shape)
    {
        const float sizeX = reader.Measure("size_x");
        const float sizeZ = reader.Measure("size_z");
        const unsigned cellsX = reader.Count("cells_x", 1, 1);
        const unsigned cellsZ = reader.Count("cells_z", 1, 1);
        return reader.Failed() ? nullptr : MakePlane(sizeX, sizeZ, cellsX, cellsZ, color);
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
        // Null means either an earlier problem or a polygon that cannot be cut; in the first case
        // Fail keeps the earlier message.
        if (nullptr == mesh)
        {
            reader.Fail("\"profile\" must be a simple polygon (no crossing sides) with an area");
        }
        return mesh;
    }
    reader.Fail("\"shape\" must be box, wedge, cylinder, cone, tube, plane, sphere, extrusion or recipe");
    return nullptr;
}

// Track tiles: a road swept along its centre line (mesh_road.h).
std::unique_ptr<MeshData> BuildRoad(const DynamicStructure& part, PartReader& reader)
{
    // ReadRoadShape works on the JSON directly and reports through its own string; passing that to
    // Fail adds the part's number and shape.
    RoadShape road;
    std::string problem;
    if (!ReadRoadShape(part, road, problem))
    {
        reader.Fail(problem);
        return nullptr;
    }
    return MakeRoad(road);
}

// A mirrored placement (an odd number of negative scales) turns every triangle inside out; its
// corners are put back in the order that faces out again.
void FaceOutAfterMirroring(MeshData& mesh, const Vector3& scale)
{
    // Only the sign of the product matters: (-1, 1, 1) gives -1 and is turned, while (-1, -1, 1)
    // gives 1, which is a half turn and keeps the facing. A zero scale leaves the triangles alone.
    if (scale.x * scale.y * scale.z < 0.0f)
    {
        for (std::size_t first = 0; first + 2 < mesh.indices.size(); first += 3)
        {
            std::swap(mesh.indices[first + 1], mesh.indices[first + 2]);
        }
    }
}

std::unique_ptr<MeshData> BuildRecipe(const DynamicStructure& recipe, const RecipePlace& place, std::string& error)
{
    // Any text left over from the caller would make Failed() true for the first part.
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
            ("road" == shapeName) ? BuildRoad(part, reader) : BuildShape(reader, shapeName, place);
        // The shape may be null here. The placement is read regardless, and the mesh is touched
        // only after the Failed() test below.
        const Vector3 position = reader.Triple("position", Vector3(0, 0, 0), false);
        const Vector3 rotation = reader.Triple("rotation", Vector3(0, 0, 0), false);
        const Vector3 scale = reader.Triple("scale", Vector3(1, 1, 1), false);
        if (reader.Failed())
        {
            return nullptr;
        }
        // Changes the part's own mesh before it is merged; afterwards its triangles could no
        // longer be told from those of other parts.
        FaceOutAfterMirroring(*shape, scale);
        mesh->AppendMesh(*shape, MakePartTransform(position, rotation, scale));
    }
    return mesh;
}

// Every recipe file below folder (sorted, so the order never depends on the file system), skipping
// the folders named "parts" that hold pieces only meant to be included.
void CollectRecipes(const std::string& folder, const std::string& relative, std::vector<std::string>& recipes)
{
    // relative grows in step with folder, so that a file found deep down is listed by its path
    // below the starting folder.
    std::vector<std::string> entries;
    Moravel::System::ListDirectory(folder, entries);
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
    {
        const std::string name = entry.substr(entry.find_last_of('/') + 1);
        if (Moravel::System::IsDirectory(entry))
        {
            if ("parts" != name)
            {
                CollectRecipes(entry, relative + name + "/", recipes);
            }
        }
        else if (name.size() > 5 && 0 == name.compare(name.size() - 5, 5, ".json"))
        {
            // Only names longer than five characters get here, so a file called just ".json" is
            // left out.
            recipes.push_back(relative + name);
        }
    }
}

} // namespace

// With no folder given, an included file is opened by its name exactly as the recipe writes it.
std::unique_ptr<MeshData> BuildMeshFromRecipe(const DynamicStructure& recipe, std::string& error)
{
    return BuildRecipe(recipe, RecipePlace{}, error);
}

std::unique_ptr<MeshData> BuildMeshFromRecipe(const DynamicStructure& recipe, const std::string& recipeFolder,
                                              std::string& error)
{
    // Adds the slash that RecipePlace::folder needs; an empty folder stays empty, as a lone "/"
    // would point at the root.
    std::string folder = recipeFolder;
    if (!folder.empty() && '/' != folder.back())
    {
        folder += '/';
    }
    return BuildRecipe(recipe, RecipePlace{folder, 0}, error);
}

std::vector<std::string> ListRecipeOutputs(const std::string& recipesFolder)
{
    std::vector<std::string> recipes;
    CollectRecipes(recipesFolder, std::string(), recipes);
    for (std::string& recipe : recipes)
    {
        // Cutting five characters is sound because CollectRecipes lists only names ending in
        // ".json". BuildAllMeshes undoes this mapping by the same lengths, so the two must change
        // together.
        recipe = "data/" + recipe.substr(0, recipe.size() - 5) + ".msh";
    }
    return recipes;
}

bool BuildAllMeshes(const std::string& recipesFolder, const std::string& outputRoot,
                    std::vector<std::string>& written, std::string& error)
{
    // After a failure written holds the meshes saved up to then; their files stay on disk.
    written.clear();
    for (const std::string& output : ListRecipeOutputs(recipesFolder))
    {
        // For "data/meshes/a.msh", 17 characters long, this takes 8 characters from position 5:
        // "meshes/a".
        const std::string relative = output.substr(5, output.size() - 5 - 4); // between data/ and .msh
        const std::string target = outputRoot + "/" + output;
        if (!Moravel::System::CreateDirectory(FolderOf(target)))
        {
            error = "cannot create the folder of \"" + target + "\"";
            return false;
        }
        if (!BuildMeshFile(recipesFolder + "/" + relative + ".json", target, false, error))
        {
            return false;
        }
        written.push_back(output);
    }
    return true;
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
    // The mesh is complete in memory before the output path is touched, so a faulty recipe cannot
    // spoil an existing file.
    const std::unique_ptr<MeshData> mesh = BuildMeshFromRecipe(recipe, FolderOf(recipePath), error);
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
