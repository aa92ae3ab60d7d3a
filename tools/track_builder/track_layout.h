#pragma once

// The track authoring tool's model: track tiles made from mesh recipes whose "road" parts give the ends
// where tiles join, and tracks laid out tile after tile from a recipe naming the tiles in driving order
// and the objects placed on them. Transforms are chained in double precision, so a long track still
// joins its tiles exactly; they are stored as the float matrices of the track file.

#include "entities/track_file.h"
#include "mesh_road.h"
#include "moravel/core/mv_dynamic_structure.h"

#include <map>
#include <string>
#include <vector>

namespace TrackBuilder
{

// Row-vector 4x4 transform in double precision: rows 0 to 2 are the axes, row 3 the position.
struct Transform
{
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // This transform followed by the other (a point goes through this one first).
    Transform Then(const Transform& other) const;
    MeshBuilder::RoadPoint Apply(const MeshBuilder::RoadPoint& point) const;
    Moravel::Math::Matrix4 ToMatrix4() const;
    static Transform FromMatrix4(const Moravel::Math::Matrix4& matrix);
    // The frame at a point of the road: x across to the right, y up, z backward (travel is toward -z).
    static Transform FromRoadFrame(const MeshBuilder::RoadFrame& frame);
    static Transform YawAt(double degrees, const MeshBuilder::RoadPoint& position);
};

// One road part of a tile recipe, placed by its part transform.
struct TileRoad
{
    MeshBuilder::RoadShape shape;
    Transform placement;
};

struct Tile
{
    std::string name;
    std::vector<std::string> tags;
    bool canFlip = true;
    // The recipe's road parts in order: the first starts the tile, the last ends it.
    std::vector<TileRoad> roads;
    Moravel::Core::DynamicStructure recipe;

    // Where the road's frame is at u along the given road part, in tile space.
    Transform FrameAt(size_t road, double u) const;
    Transform StartFrame() const { return FrameAt(0, 0.0); }
    Transform EndFrame() const { return FrameAt(roads.size() - 1, 1.0); }
};

// Reads the tile list (segments.json, catalogue order) and every tile recipe under segments/.
bool LoadTiles(const std::string& folder, std::vector<Tile>& tiles, std::string& error);

// Builds every tile's visual and collision meshes into outputRoot/data/track_segments/ and the catalogue.
bool WriteTiles(const std::vector<Tile>& tiles, const std::string& outputRoot, std::string& error);

// The object catalogue's type names by index: read from the catalogue file when it exists, otherwise the
// order the game lists its object types in.
std::vector<std::string> LoadObjectTypes(const std::string& cataloguePath);

// Lays out one track recipe into the records of a track file.
bool LayOutTrack(const Moravel::Core::DynamicStructure& recipe, const std::vector<Tile>& tiles,
                 const std::vector<std::string>& objectTypes, std::vector<Vantorra::TrackTileRecord>& tileRecords,
                 std::vector<Vantorra::TrackObjectRecord>& objectRecords, std::string& error);

// Everything: the tiles into outputRoot/data/track_segments/ and every tracks/*.json recipe into
// outputRoot/data/tracks/<file>.trk, objects numbered by the given object catalogue. written receives the
// "data/..." paths; false with the reason in error at the first failure.
bool BuildAll(const std::string& recipeFolder, const std::string& outputRoot, const std::string& objectCatalogue,
              std::vector<std::string>& written, std::string& error);

} // namespace TrackBuilder
