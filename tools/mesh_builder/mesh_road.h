#pragma once

// A piece of road for track tiles: a slab swept along a centre line that runs from the origin toward -z,
// straight or curving left or right, rising or falling with a chosen easing, banking in its middle and
// changing width, with kerbs along both edges and optional walls outside them. The road surface at the
// start spans (-width / 2, 0, 0) to (width / 2, 0, 0); RoadFrameAt gives the frame anywhere along it, so
// the end where the next tile attaches is known exactly. Computed in double precision.

#include "gvn/core/gvn_mesh_data.h"
#include "moravel/core/mv_dynamic_structure.h"

#include <memory>
#include <string>

namespace MeshBuilder
{

enum class RoadEase
{
    Both,   // level at both ends (smoothstep)
    In,     // level at the start, steepest at the end (a kicker)
    Out,    // steepest at the start, level at the end (a landing)
    Linear, // one slope throughout
};

struct RoadShape
{
    float length = 10.0f;   // of a straight piece
    float radius = 0.0f;    // of the centre line of a curve
    float angle = 0.0f;     // degrees turned; positive turns left
    float width = 10.0f;
    float widthEnd = 10.0f;
    float rise = 0.0f;      // height gained from start to end
    RoadEase ease = RoadEase::Both;
    float bank = 0.0f;      // degrees in the middle; positive raises the right edge
    float thickness = 0.6f;
    float kerbWidth = 0.7f;
    float kerbLength = 2.0f;
    float wallHeight = 0.0f;
    float wallWidth = 0.5f;
    unsigned segments = 0;  // slices along; 0 chooses about one per 2 units or 5 degrees
    Galvanor::Core::uint32 color = 0xFF3A3D42u;
    Galvanor::Core::uint32 kerbColor = 0xFFD42A2Au;
    Galvanor::Core::uint32 kerbColor2 = 0xFFF2F2F2u;
    Galvanor::Core::uint32 lineColor = 0xFFE8E8E8u;
    Galvanor::Core::uint32 sideColor = 0xFF5B5147u;
    Galvanor::Core::uint32 wallColor = 0xFFB8BCC2u;
};

struct RoadPoint
{
    double x = 0.0, y = 0.0, z = 0.0;
};

// The road's frame at u from 0 (start) to 1 (end): the centre of the surface, the unit axes across (to
// the right), up out of the surface and along (the direction of travel), and the width there.
struct RoadFrame
{
    RoadPoint centre;
    RoadPoint right;
    RoadPoint up;
    RoadPoint forward;
    double width = 0.0;
};

RoadFrame RoadFrameAt(const RoadShape& road, double u);
// Slices along the road.
unsigned RoadSegments(const RoadShape& road);

std::unique_ptr<Galvanor::Core::MeshData> MakeRoad(const RoadShape& road);

// The measures of a recipe part of the shape "road" (see mesh_recipe.h); false with the problem named.
bool ReadRoadShape(const Moravel::Core::DynamicStructure& part, RoadShape& road, std::string& problem);

} // namespace MeshBuilder
