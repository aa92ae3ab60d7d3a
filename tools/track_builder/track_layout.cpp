/*
 * Turns JSON recipes into binary meshes, a segment catalogue and track files. BuildAll drives it:
 * tiles are loaded, their meshes and the catalogue are written, and then the track recipes are
 * laid out and saved one after another. The link between tiles is a chain of transforms: the road
 * frames of a tile say where it joins its neighbours, and LayOutTrack sets each tile's start on
 * the end of the one before. Track records refer to tiles and object types by index, so reordering
 * either list changes what an existing track file means. The loading and writing steps report
 * failure by returning false with a message in error, and BuildAll stops at the first one.
 */
#include "track_layout.h"

#include "gvn/core/gvn_mesh_file.h"
#include "mesh_primitives.h"
#include "mesh_recipe.h"
#include "moravel/core/mv_json_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace TrackBuilder
{

using Moravel::Core::DynamicStructure;
using MeshBuilder::RoadFrame;
using MeshBuilder::RoadPoint;

namespace
{

const double kPi = 3.14159265358979323846;

// The rigid inverse: transposed axes, the position taken back through them.
Transform Inverse(const Transform& transform)
{
    // Valid only for a rotation plus a move, because transposing does not undo a scale. The last
    // column is never written here, so this relies on a default Transform being the identity.
    Transform inverse;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            inverse.m[4 * row + column] = transform.m[4 * column + row];
        }
    }
    for (int column = 0; column < 3; ++column)
    {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            // Each entry is the position's dot product with one axis row, negated below: a plain
            // move by (5, 0, 0) gives 5 * 1 and so -5 in m[12].
            sum += transform.m[12 + k] * transform.m[4 * column + k];
        }
        inverse.m[12 + column] = -sum;
    }
    return inverse;
}

Moravel::Math::Vector3 ReadVector(const DynamicStructure& value, const Moravel::Math::Vector3& fallback)
{
    // All or nothing: a list of two numbers yields the whole fallback, not a partly filled vector.
    if (!value.IsArray() || 3 != value.Size())
    {
        return fallback;
    }
    return Moravel::Math::Vector3(value.GetArrayValue(0).GetFloat(true), value.GetArrayValue(1).GetFloat(true),
                                  value.GetArrayValue(2).GetFloat(true));
}

// The recipe without the parts marked "collision": false.
DynamicStructure CollisionRecipe(const DynamicStructure& recipe)
{
    DynamicStructure parts = DynamicStructure::EmptyArray();
    for (const DynamicStructure& part : recipe.GetMember("parts").GetArray())
    {
        // A part without the flag counts as solid, so only an explicit false removes it.
        if (part.GetMember("collision").GetBooleanWithDefault(true, true))
        {
            parts.PushValue(part);
        }
    }
    // Only the parts are carried over; other top-level members of the recipe do not reach the
    // collision mesh.
    DynamicStructure collision = DynamicStructure::EmptyStructure();
    collision.AddMember("parts", parts);
    return collision;
}

std::string Point(const RoadPoint& point)
{
    std::ostringstream text;
    // Nine significant digits are enough to restore any 32-bit float exactly when the catalogue is
    // read back.
    text << std::setprecision(9) << "[" << point.x << ", " << point.y << ", " << point.z << "]";
    return text.str();
}

std::string Quoted(const std::string& text)
{
    return "\"" + Moravel::Core::EscapeJsonString(text) + "\"";
}

bool BuildMesh(const DynamicStructure& recipe, const std::string& path, std::string& error)
{
    std::unique_ptr<Galvanor::Core::MeshData> mesh = MeshBuilder::BuildMeshFromRecipe(recipe, error);
    if (nullptr == mesh)
    {
        return false;
    }
    if (!Galvanor::Core::SaveMeshFile(*mesh, path, Galvanor::Core::kBinaryMeshFormat))
    {
        error = "could not write \"" + path + "\"";
        return false;
    }
    return true;
}

// Fills a tile from its catalogue entry and its own recipe file. The order of the road parts
// matters: the first one's start is where the tile is entered and the last one's end is where it
// is left.
bool ReadTile(const std::string& folder, const DynamicStructure& entry, Tile& tile, std::string& error)
{
    tile.name = entry.GetMember("name").GetString(true);
    tile.canFlip = entry.GetMember("can_flip").GetBooleanWithDefault(true, true);
    const DynamicStructure& tags = entry.GetMember("tags");
    // The array test sits in the loop condition, so a tile without tags simply gets none.
    for (size_t tag = 0; tags.IsArray() && tag < tags.Size(); ++tag)
    {
        tile.tags.push_back(tags.GetArrayValue(tag).GetString(true));
    }
    const std::string path = folder + "/segments/" + tile.name + ".json";
    tile.recipe = Moravel::Core::LoadJsonFile(path);
    if (!tile.recipe.GetMember("parts").IsArray())
    {
        error = "\"" + path + "\" is not a readable tile recipe";
        return false;
    }
    for (const DynamicStructure& part : tile.recipe.GetMember("parts").GetArray())
    {
        // Skipped parts do not count towards the road index that objects use: with the parts box,
        // road, road, index 1 means the third part.
        if ("road" != part.GetMember("shape").GetString(true))
        {
            continue;
        }
        TileRoad road;
        if (!MeshBuilder::ReadRoadShape(part, road.shape, error))
        {
            error = path + ": " + error;
            return false;
        }
        // The scale is fixed at one, which keeps the placement rigid; Inverse could not undo a
        // scaled one.
        road.placement = Transform::FromMatrix4(MeshBuilder::MakePartTransform(
            ReadVector(part.GetMember("position"), Moravel::Math::Vector3(0, 0, 0)),
            ReadVector(part.GetMember("rotation"), Moravel::Math::Vector3(0, 0, 0)),
            Moravel::Math::Vector3(1, 1, 1)));
        tile.roads.push_back(road);
    }
    // Later code takes front() and back() of the roads without a test, which is undefined on an
    // empty vector.
    if (tile.roads.empty())
    {
        error = path + ": a tile needs at least one \"road\" part";
        return false;
    }
    return true;
}

} // namespace

// Points are row vectors, so a.Then(b) applies a first and b second. The order matters: a move by
// (1, 0, 0) then a yaw of 90 degrees takes the origin to (0, 0, -1), while the yaw followed by the
// move takes it to (1, 0, 0).
Transform Transform::Then(const Transform& other) const
{
    Transform product;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                sum += m[4 * row + k] * other.m[4 * k + column];
            }
            product.m[4 * row + column] = sum;
        }
    }
    return product;
}

// Meant for positions, not directions, because the translation in m[12] to m[14] is added as well.
RoadPoint Transform::Apply(const RoadPoint& point) const
{
    return {point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12],
            point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13],
            point.x * m[2] + point.y * m[6] + point.z * m[10] + m[14]};
}

// The layout is computed in doubles and narrowed to float only here, so rounding does not build up
// from tile to tile along a track.
Moravel::Math::Matrix4 Transform::ToMatrix4() const
{
    Moravel::Math::Matrix4 matrix;
    for (int index = 0; index < 16; ++index)
    {
        matrix.m[index] = static_cast<float>(m[index]);
    }
    return matrix;
}

Transform Transform::FromMatrix4(const Moravel::Math::Matrix4& matrix)
{
    Transform transform;
    for (int index = 0; index < 16; ++index)
    {
        transform.m[index] = matrix.m[index];
    }
    return transform;
}

Transform Transform::FromRoadFrame(const RoadFrame& frame)
{
    Transform transform;
    // The rows are the images of the local axes. Forward is negated because the road runs along
    // local -z, which leaves +x to the right and +y up.
    const RoadPoint rows[4] = {frame.right, frame.up, {-frame.forward.x, -frame.forward.y, -frame.forward.z},
                               frame.centre};
    for (int row = 0; row < 4; ++row)
    {
        transform.m[4 * row] = rows[row].x;
        transform.m[4 * row + 1] = rows[row].y;
        transform.m[4 * row + 2] = rows[row].z;
    }
    return transform;
}

// Positive angles turn left seen from above: at 90 degrees m[8] is 1 and m[10] is 0, so the
// forward direction (0, 0, -1) becomes (-1, 0, 0). The entries not set here must already be those
// of the identity.
Transform Transform::YawAt(double degrees, const RoadPoint& position)
{
    const double angle = degrees * kPi / 180.0;
    Transform transform;
    transform.m[0] = std::cos(angle);
    transform.m[2] = -std::sin(angle);
    transform.m[8] = std::sin(angle);
    transform.m[10] = std::cos(angle);
    transform.m[12] = position.x;
    transform.m[13] = position.y;
    transform.m[14] = position.z;
    return transform;
}

// The frame comes out in the road part's own space, and the placement then carries it into the
// tile's space. A u of 0 is the start of the road and 1 its end; road must be a valid index, as it
// is not checked here.
Transform Tile::FrameAt(size_t road, double u) const
{
    return Transform::FromRoadFrame(MeshBuilder::RoadFrameAt(roads[road].shape, u)).Then(roads[road].placement);
}

// Keeps the order of segments.json, since a tile's position in this list is the number stored in
// track files. On failure the tiles read so far stay in the vector.
bool LoadTiles(const std::string& folder, std::vector<Tile>& tiles, std::string& error)
{
    const DynamicStructure list = Moravel::Core::LoadJsonFile(folder + "/segments.json");
    if (!list.GetMember("segments").IsArray())
    {
        error = "\"" + folder + "/segments.json\" needs an array \"segments\"";
        return false;
    }
    for (const DynamicStructure& entry : list.GetMember("segments").GetArray())
    {
        Tile tile;
        if (!ReadTile(folder, entry, tile, error))
        {
            return false;
        }
        tiles.push_back(std::move(tile));
    }
    return true;
}

bool WriteTiles(const std::vector<Tile>& tiles, const std::string& outputRoot, std::string& error)
{
    const std::string folder = outputRoot + "/data/track_segments/";
    std::ostringstream catalogue;
    catalogue << "{\n  \"track_segments\": [\n";
    for (size_t index = 0; index < tiles.size(); ++index)
    {
        const Tile& tile = tiles[index];
        // The full mesh is built first, and a failure there skips the collision mesh.
        if (!BuildMesh(tile.recipe, folder + tile.name + ".msh", error) ||
            !BuildMesh(CollisionRecipe(tile.recipe), folder + tile.name + "_collision.msh", error))
        {
            error = tile.name + ": " + error;
            return false;
        }
        const RoadFrame start = MeshBuilder::RoadFrameAt(tile.roads.front().shape, 0.0);
        const RoadFrame end = MeshBuilder::RoadFrameAt(tile.roads.back().shape, 1.0);
        const Transform startPlace = tile.roads.front().placement;
        const Transform endPlace = tile.roads.back().placement;
        // Steps half the width from the centre along the right axis: with the centre at x = 0,
        // right = (1, 0, 0) and a width of 8, side -1 gives x = -4 and side 1 gives x = 4. The
        // result is still in the road part's space, so the placement is applied to it below.
        auto edge = [](const RoadFrame& frame, double side) {
            return RoadPoint{frame.centre.x + frame.right.x * side * frame.width / 2.0,
                             frame.centre.y + frame.right.y * side * frame.width / 2.0,
                             frame.centre.z + frame.right.z * side * frame.width / 2.0};
        };
        catalogue << "    {\"file\": " << Quoted(tile.name + ".msh")
                  << ", \"collision_mesh\": " << Quoted(tile.name + "_collision.msh")
                  << ", \"can_flip\": " << (tile.canFlip ? "true" : "false") << ", \"tags\": [";
        for (size_t tag = 0; tag < tile.tags.size(); ++tag)
        {
            catalogue << (tag ? ", " : "") << Quoted(tile.tags[tag]);
        }
        catalogue << "],\n     \"attachment_points\": [{\"left\": " << Point(startPlace.Apply(edge(start, -1.0)))
                  << ", \"right\": " << Point(startPlace.Apply(edge(start, 1.0))) << "},\n"
                  << "                           {\"left\": " << Point(endPlace.Apply(edge(end, -1.0)))
                  << ", \"right\": " << Point(endPlace.Apply(edge(end, 1.0))) << "}]}"
                  << (index + 1 < tiles.size() ? "," : "") << "\n";
    }
    catalogue << "  ]\n}\n";
    std::ofstream file(folder + "track_segments_list.json", std::ios::binary);
    file << catalogue.str();
    // Also catches a failed open, which leaves the stream in a failed state. The stream does not
    // create folders, so the target folder must already exist.
    if (!file.good())
    {
        error = "could not write the segment catalogue";
        return false;
    }
    return true;
}

// The position of a name in the returned list is the number written to track files. The built-in
// list is used when the catalogue is absent or has no "track_objects" array, and its order matters
// just as much: "cannon" is stored as 3.
std::vector<std::string> LoadObjectTypes(const std::string& cataloguePath)
{
    const DynamicStructure catalogue = Moravel::Core::DoesJsonFileExist(cataloguePath)
                                           ? Moravel::Core::LoadJsonFile(cataloguePath)
                                           : DynamicStructure();
    if (!catalogue.GetMember("track_objects").IsArray())
    {
        return {"exploding_barrel", "stick_of_tnt",  "nuclear_bomb",      "cannon",
                "rocket_base",      "proximity_mine", "oil_spill",        "spike_strip",
                "timed_spike_strip", "domino",       "blocker",           "plank_barrier_single",
                "plank_barrier_double", "tire_stack_triple"};
    }
    std::vector<std::string> types;
    for (const DynamicStructure& entry : catalogue.GetMember("track_objects").GetArray())
    {
        // An entry without a type still takes a slot, as an empty name, so the entries after it
        // keep their numbers.
        types.push_back(entry.GetMember("type").GetStringWithDefault("", true));
    }
    return types;
}

namespace
{

// The first match wins if a name occurs twice. When nothing matches, index is left at
// tiles.size(), so it may be used only after a true result.
bool FindTile(const std::vector<Tile>& tiles, const std::string& name, size_t& index)
{
    for (index = 0; index < tiles.size(); ++index)
    {
        if (tiles[index].name == name)
        {
            return true;
        }
    }
    return false;
}

// Turns one recipe entry into one or more records. It can run only once the tiles are placed,
// because tileOf and placed are parallel lists indexed by position along the track, not by
// catalogue number.
bool PlaceObjects(const DynamicStructure& entry, const std::vector<Tile>& tiles, const std::vector<size_t>& tileOf,
                  const std::vector<Transform>& placed, const std::vector<std::string>& objectTypes,
                  std::vector<Vantorra::TrackObjectRecord>& records, std::string& error)
{
    const std::string type = entry.GetMember("type").GetString(true);
    size_t typeIndex = 0;
    while (typeIndex < objectTypes.size() && objectTypes[typeIndex] != type)
    {
        ++typeIndex;
    }
    // A missing tile number becomes -1 and is refused by the range test below.
    const Moravel::Core::int64 tile = entry.GetMember("tile").GetIntegerWithDefault(-1, false);
    if (typeIndex == objectTypes.size() || tile < 0 || static_cast<size_t>(tile) >= placed.size())
    {
        error = "object \"" + type + "\" names an unknown type or a tile outside the track";
        return false;
    }
    const Tile& definition = tiles[tileOf[tile]];
    // A negative number wraps to a huge unsigned value, so the single comparison below refuses it
    // too.
    const size_t road = static_cast<size_t>(entry.GetMember("road").GetIntegerWithDefault(0, false));
    if (road >= definition.roads.size())
    {
        error = "object \"" + type + "\" names a road part the tile does not have";
        return false;
    }
    const double along = entry.GetMember("along").GetFloatWithDefault(0.5f, true);
    const double lift = entry.GetMember("lift").GetFloatWithDefault(0.0f, true);
    const double turn = entry.GetMember("turn").GetFloatWithDefault(0.0f, true);
    // From road space to tile space to world space, in that order.
    const Transform frame = definition.FrameAt(road, along).Then(placed[tile]);
    // Either one number or a list: [-2, 0, 2] places three objects side by side at the same point
    // along the road.
    const DynamicStructure& across = entry.GetMember("across");
    std::vector<double> offsets;
    if (across.IsArray())
    {
        for (const DynamicStructure& offset : across.GetArray())
        {
            offsets.push_back(offset.GetFloat(true));
        }
    }
    else
    {
        offsets.push_back(across.GetFloatWithDefault(0.0f, true));
    }
    for (double offset : offsets)
    {
        // The object turns about its own up axis and is then shifted in the road's frame. Offset
        // and lift therefore follow the road's right and up directions, so on a banked road the
        // object leans with it.
        const Transform object = Transform::YawAt(turn, RoadPoint{offset, lift, 0.0}).Then(frame);
        records.push_back(Vantorra::TrackObjectRecord{static_cast<Moravel::Core::uint16>(typeIndex), object.ToMatrix4()});
    }
    return true;
}

} // namespace

// Appends to both record lists without clearing them, and on failure leaves what was added so far.
// A recipe without tiles gives an empty track, on which any object is refused.
bool LayOutTrack(const DynamicStructure& recipe, const std::vector<Tile>& tiles,
                 const std::vector<std::string>& objectTypes, std::vector<Vantorra::TrackTileRecord>& tileRecords,
                 std::vector<Vantorra::TrackObjectRecord>& objectRecords, std::string& error)
{
    const Moravel::Math::Vector3 origin = ReadVector(recipe.GetMember("origin"), Moravel::Math::Vector3(0, 0, 0));
    // Holds the frame where the next tile has to begin; at first that is the recipe's origin and
    // heading.
    Transform world = Transform::YawAt(recipe.GetMember("heading").GetFloatWithDefault(0.0f, true),
                                       RoadPoint{origin.x, origin.y, origin.z});
    std::vector<size_t> tileOf;
    std::vector<Transform> placed;
    const DynamicStructure& names = recipe.GetMember("tiles");
    for (size_t position = 0; names.IsArray() && position < names.Size(); ++position)
    {
        size_t index = 0;
        const std::string name = names.GetArrayValue(position).GetString(true);
        if (!FindTile(tiles, name, index))
        {
            error = "unknown tile \"" + name + "\"";
            return false;
        }
        // Undoing the tile's own start frame first makes that start land exactly on world,
        // wherever the tile was modelled.
        const Transform here = Inverse(tiles[index].StartFrame()).Then(world);
        // Moves the join to this tile's end. With no heading, a straight tile that starts at its
        // origin and ends at z = -10 takes the join from z = 0 to z = -10, and a second one takes
        // it to z = -20.
        world = tiles[index].EndFrame().Then(here);
        tileOf.push_back(index);
        placed.push_back(here);
        tileRecords.push_back(Vantorra::TrackTileRecord{static_cast<Moravel::Core::uint16>(index), here.ToMatrix4(), 0});
    }
    const DynamicStructure& objects = recipe.GetMember("objects");
    // Runs after the tile loop, so an object may name any tile of the track.
    for (size_t index = 0; objects.IsArray() && index < objects.Size(); ++index)
    {
        if (!PlaceObjects(objects.GetArrayValue(index), tiles, tileOf, placed, objectTypes, objectRecords, error))
        {
            return false;
        }
    }
    return true;
}

namespace
{

bool WriteTrack(const std::string& recipePath, const std::vector<Tile>& tiles,
                const std::vector<std::string>& objectTypes, const std::string& outputRoot,
                std::vector<std::string>& written, std::string& error)
{
    const Moravel::Core::DynamicStructure recipe = Moravel::Core::LoadJsonFile(recipePath);
    const std::string file = recipe.GetMember("file").GetString(true);
    // The name goes straight into the output path. Refusing separators and dots keeps the file
    // inside data/tracks and leaves a single ending: "oval" becomes oval.trk, "oval.trk" is an
    // error.
    if (file.empty() || std::string::npos != file.find_first_of("/\\."))
    {
        error = recipePath + ": \"file\" must name the track without folder or ending";
        return false;
    }
    std::vector<Vantorra::TrackTileRecord> tileRecords;
    std::vector<Vantorra::TrackObjectRecord> objectRecords;
    if (!LayOutTrack(recipe, tiles, objectTypes, tileRecords, objectRecords, error))
    {
        error = recipePath + ": " + error;
        return false;
    }
    const std::string bytes = Vantorra::TrackFile::Format(tileRecords, objectRecords);
    // Added before the file is opened because written.back() supplies the path below.
    written.push_back("data/tracks/" + file + ".trk");
    std::ofstream output(outputRoot + "/" + written.back(), std::ios::binary);
    output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!output.good())
    {
        error = "could not write " + file + ".trk";
        return false;
    }
    return true;
}

} // namespace

bool BuildAll(const std::string& recipeFolder, const std::string& outputRoot, const std::string& objectCatalogue,
              std::vector<std::string>& written, std::string& error)
{
    std::vector<Tile> tiles;
    // Tiles come first, since the tracks need both their frames and their catalogue numbers. The
    // meshes are written before any track is read, so they remain on disk if a track recipe fails
    // later.
    if (!LoadTiles(recipeFolder, tiles, error) || !WriteTiles(tiles, outputRoot, error))
    {
        return false;
    }
    for (const Tile& tile : tiles)
    {
        written.push_back("data/track_segments/" + tile.name + ".msh");
        written.push_back("data/track_segments/" + tile.name + "_collision.msh");
    }
    written.push_back("data/track_segments/track_segments_list.json");
    const std::vector<std::string> objectTypes = LoadObjectTypes(objectCatalogue);
    std::vector<std::string> recipes;
    for (const auto& entry : std::filesystem::directory_iterator(recipeFolder + "/tracks"))
    {
        if (".json" == entry.path().extension())
        {
            recipes.push_back(entry.path().string());
        }
    }
    // Directory iteration has no defined order. Sorting makes the list of written files and the
    // first reported error the same on each run; if two recipes give the same "file", the later
    // path overwrites the earlier.
    std::sort(recipes.begin(), recipes.end());
    for (const std::string& recipe : recipes)
    {
        if (!WriteTrack(recipe, tiles, objectTypes, outputRoot, written, error))
        {
            return false;
        }
    }
    return true;
}

} // namespace TrackBuilder
