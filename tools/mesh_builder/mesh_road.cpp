/*
 * Reads a road's description from JSON and sweeps its cross-section along the centre line into a
 * mesh. ReadRoadShape fills and checks a RoadShape; MakeRoad then steps along it from u = 0 to u =
 * 1 and asks RoadFrameAt for the position, directions and width at each step. Neighbouring frames
 * are joined by quads for the surface, underside, sides and walls, which RoadMesh collects.
 * Positions are worked out in double and become float only when a vertex is stored.
 */
#include "mesh_road.h"

#include "moravel/graphics/mv_color.h"

#include <cmath>

namespace MeshBuilder
{
namespace
{

using Galvanor::Core::MeshData;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::uint32;
using Moravel::Core::DynamicStructure;

const double kRoadPi = 3.14159265358979323846;

RoadPoint Add(const RoadPoint& a, const RoadPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RoadPoint Scale(const RoadPoint& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// The order of the arguments matters, since swapping them flips the result: x cross y gives +z.
// The winding test and the frame's up direction both depend on it.
RoadPoint RoadCross(const RoadPoint& a, const RoadPoint& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of length zero comes back unchanged instead of being divided by zero.
RoadPoint RoadUnit(const RoadPoint& a)
{
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return length > 0.0 ? Scale(a, 1.0 / length) : a;
}
double Dot(const RoadPoint& a, const RoadPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Every curve runs from 0 at u = 0 to 1 at u = 1, so the road reaches its full rise whichever is
// chosen. Half-way, In gives 0.25, Out 0.75, and Linear and the default 0.5.
double Ease(RoadEase ease, double u)
{
    switch (ease)
    {
    case RoadEase::In:
        return u * u;
    case RoadEase::Out:
        return 2.0 * u - u * u;
    case RoadEase::Linear:
        return u;
    default:
        return u * u * (3.0 - 2.0 * u);
    }
}

// The derivative of Ease by u, case for case; a change to one needs the matching change to the
// other, or the surface tilts differently from the way it climbs. The default is 0 at both ends
// and 1.5 in the middle.
double EaseSlope(RoadEase ease, double u)
{
    switch (ease)
    {
    case RoadEase::In:
        return 2.0 * u;
    case RoadEase::Out:
        return 2.0 - 2.0 * u;
    case RoadEase::Linear:
        return 1.0;
    default:
        return 6.0 * u * (1.0 - u);
    }
}

// Length measured on the ground, without the rise. An angle of exactly 0 means a straight road;
// otherwise it is the arc, for example radius 10 and 90 degrees give about 15.7, and "length"
// plays no part.
double CentreLength(const RoadShape& road)
{
    return (0.0f != road.angle) ? road.radius * std::abs(road.angle) * kRoadPi / 180.0 : road.length;
}

// Colours are given as 0xAARRGGBB; the vertex record keeps red and blue swapped.
uint32 VertexColor(uint32 argb)
{
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// Collects quads into one mesh. Each quad brings its own four vertices, so neighbours can differ
// in colour and normal along a shared edge.
class RoadMesh
{
public:
    // The same number as kBuiltMeshType, the type of the mesh that BuildRecipe appends this one
    // to.
    RoadMesh() : mMesh(std::make_unique<MeshData>()) { mMesh->meshType = 15; }

    // Corners in order around the quad, all with the one normal; wound so the engine's flat normal,
    // (p2 - p0) x (p1 - p0), points along outward.
    void Quad(const RoadPoint (&corners)[4], const RoadPoint& normal, const RoadPoint& outward, uint32 color)
    {
        uint32 first = static_cast<uint32>(mMesh->vertices.size());
        for (const RoadPoint& corner : corners)
        {
            mMesh->vertices.push_back(MeshVertex{static_cast<float>(corner.x), static_cast<float>(corner.y),
                                                 static_cast<float>(corner.z), static_cast<float>(normal.x),
                                                 static_cast<float>(normal.y), static_cast<float>(normal.z),
                                                 VertexColor(color), 0.0f, 0.0f});
        }
        // Cuts the quad along the diagonal from corner 0 to corner 2. All four vertices must be in
        // the mesh by now, because Triangle counts back from the end of the list.
        Triangle(first, first + 1, first + 2, corners, outward);
        Triangle(first, first + 2, first + 3, corners, outward);
    }

    // Hands over the mesh and leaves this object without one, so no quad may be added afterwards.
    std::unique_ptr<MeshData> Finish() { return std::move(mMesh); }

private:
    void Triangle(uint32 a, uint32 b, uint32 c, const RoadPoint (&corners)[4], const RoadPoint& outward)
    {
        // Index of the quad's first vertex, which turns mesh indices back into positions in
        // corners. This holds only while the quad's vertices are the last four.
        const uint32 base = static_cast<uint32>(mMesh->vertices.size()) - 4;
        const RoadPoint& p0 = corners[a - base];
        const RoadPoint& p1 = corners[b - base];
        const RoadPoint& p2 = corners[c - base];
        const RoadPoint flat = RoadCross(Add(p2, Scale(p0, -1.0)), Add(p1, Scale(p0, -1.0)));
        const double facing = Dot(flat, outward);
        // The triangle has no area or stands edge-on to outward, so no winding could be chosen; it
        // is left out while its vertices stay.
        if (0.0 == facing)
        {
            return;
        }
        // Exchanging two corners reverses the winding. A level strip with p0 (-1, 0, 0), p1 (1, 0,
        // 0) and p2 (1, 0, -1) gives a flat normal of (0, -2, 0); against an upward outward that
        // is negative, so b and c are swapped.
        if (facing < 0.0)
        {
            std::swap(b, c);
        }
        mMesh->indices.insert(mMesh->indices.end(), {a, b, c});
    }

    std::unique_ptr<MeshData> mMesh;
};

// A point of the cross-section: offset is positive to the right of the centre line, and a negative
// lift goes below the surface.
RoadPoint Across(const RoadFrame& frame, double offset, double lift)
{
    return Add(Add(frame.centre, Scale(frame.right, offset)), Scale(frame.up, lift));
}

// The strips of the surface across the road, from the left edge: kerb, asphalt, centre line, asphalt, kerb.
void AddSurface(RoadMesh& mesh, const RoadShape& road, const RoadFrame& near, const RoadFrame& far, int stripe)
{
    const double kerb = road.kerbWidth;
    const double line = 0.15;
    const double nearHalf = near.width / 2.0;
    const double farHalf = far.width / 2.0;
    // The edges must rise from left to right. A width of 8 with kerbs of 0.5 gives -4, -3.5,
    // -0.15, 0.15, 3.5 and 4; the width check in ReadRoadShape keeps the kerbs off the centre
    // line.
    const double nearEdges[6] = {-nearHalf, -nearHalf + kerb, -line, line, nearHalf - kerb, nearHalf};
    const double farEdges[6] = {-farHalf, -farHalf + kerb, -line, line, farHalf - kerb, farHalf};
    const bool even = 0 == stripe % 2;
    // Odd stripes paint the line in the asphalt colour, which makes it dashed in step with the two
    // kerb colours.
    const uint32 colors[5] = {even ? road.kerbColor : road.kerbColor2, road.color,
                              even ? road.lineColor : road.color, road.color,
                              even ? road.kerbColor : road.kerbColor2};
    // One normal for the whole slice, half-way between its two ends, as a banked or climbing slice
    // has a different up at each.
    const RoadPoint normal = RoadUnit(Add(near.up, far.up));
    for (int strip = 0; strip < 5; ++strip)
    {
        mesh.Quad({Across(near, nearEdges[strip], 0.0), Across(near, nearEdges[strip + 1], 0.0),
                   Across(far, farEdges[strip + 1], 0.0), Across(far, farEdges[strip], 0.0)},
                  normal, normal, colors[strip]);
    }
}

// Below the surface, and either the slab's sides or the walls standing outside the edges.
void AddBodyAndWalls(RoadMesh& mesh, const RoadShape& road, const RoadFrame& near, const RoadFrame& far)
{
    const double depth = road.thickness;
    // Zero stands for a road without walls, whatever wallWidth says; the loop below tests for
    // exactly this value.
    const double wall = road.wallHeight > 0.0f ? road.wallWidth : 0.0;
    const RoadPoint down = Scale(RoadUnit(Add(near.up, far.up)), -1.0);
    // The underside reaches out beneath the walls: a width of 8 with walls of 0.3 gives 4.3 to
    // each side.
    const double nearOuter = near.width / 2.0 + wall;
    const double farOuter = far.width / 2.0 + wall;
    mesh.Quad({Across(near, -nearOuter, -depth), Across(near, nearOuter, -depth), Across(far, farOuter, -depth),
               Across(far, -farOuter, -depth)},
              down, down, road.sideColor);
    // -1 is the left side and 1 the right; multiplying by it mirrors offsets and directions, and
    // RoadMesh sorts out the winding.
    for (double side : {-1.0, 1.0})
    {
        const RoadPoint outward = Scale(RoadUnit(Add(near.right, far.right)), side);
        const double nearEdge = side * near.width / 2.0;
        const double farEdge = side * far.width / 2.0;
        if (0.0 == wall)
        {
            mesh.Quad({Across(near, nearEdge, 0.0), Across(near, nearEdge, -depth), Across(far, farEdge, -depth),
                       Across(far, farEdge, 0.0)},
                      outward, outward, road.sideColor);
            continue;
        }
        const double height = road.wallHeight;
        const RoadPoint inward = Scale(outward, -1.0);
        const RoadPoint up = RoadUnit(Add(near.up, far.up));
        // A wall has three faces: this inner one, the top, and an outer one that runs down to the
        // underside and so covers the slab's side as well.
        mesh.Quad({Across(near, nearEdge, 0.0), Across(near, nearEdge, height), Across(far, farEdge, height),
                   Across(far, farEdge, 0.0)},
                  inward, inward, road.wallColor);
        mesh.Quad({Across(near, nearEdge, height), Across(near, side * nearOuter, height),
                   Across(far, side * farOuter, height), Across(far, farEdge, height)},
                  up, up, road.kerbColor2);
        mesh.Quad({Across(near, side * nearOuter, height), Across(near, side * nearOuter, -depth),
                   Across(far, side * farOuter, -depth), Across(far, side * farOuter, height)},
                  outward, outward, road.sideColor);
    }
}

// A missing key counts as success and leaves value untouched, so the defaults already in the
// RoadShape stand. On failure value is not changed either.
bool ReadNumber(const DynamicStructure& part, const char* key, float& value, bool positive, std::string& problem)
{
    const DynamicStructure& member = part.GetMember(key);
    if (member.IsNil())
    {
        return true;
    }
    if ((!member.IsInteger() && !member.IsFloat()) || (positive && !(member.GetFloat(true) > 0.0f)))
    {
        problem = std::string("\"") + key + "\" must be a number" + (positive ? " above 0" : "");
        return false;
    }
    value = member.GetFloat(true);
    return true;
}

// Follows the same rule as ReadNumber: a missing key keeps the colour that value already holds.
bool ReadColor(const DynamicStructure& part, const char* key, uint32& value, std::string& problem)
{
    const DynamicStructure& member = part.GetMember(key);
    if (member.IsNil())
    {
        return true;
    }
    Moravel::Graphics::Color color;
    if (!Moravel::Graphics::ParseColor(color, member, false))
    {
        problem = std::string("\"") + key + "\" must be \"0xAARRGGBB\" or a colour name";
        return false;
    }
    value = color.GetColorARGB();
    return true;
}

} // namespace

RoadFrame RoadFrameAt(const RoadShape& road, double u)
{
    // Signed turn so far, in radians: positive to the left and 0 all along a straight road.
    const double heading = road.angle * kRoadPi / 180.0 * u;
    const double length = CentreLength(road);
    RoadFrame frame;
    if (0.0f != road.angle)
    {
        // The circle's centre lies radius away to the left or right of the origin. Radius 10 and
        // angle 90 end at x = -10, z = -10, heading along -x.
        const double side = road.angle > 0.0f ? 1.0 : -1.0;
        frame.centre.x = -side * road.radius * (1.0 - std::cos(heading));
        frame.centre.z = -road.radius * std::sin(std::abs(heading));
    }
    else
    {
        frame.centre.z = -road.length * u;
    }
    frame.centre.y = road.rise * Ease(road.ease, u);
    // Climb per unit of ground travelled: the derivative by u is divided by the length that u
    // covers. A rise of 2 over length 20 with the default easing gives 2 * 1.5 / 20 = 0.15 in the
    // middle.
    const double slope = road.rise * EaseSlope(road.ease, u) / length;
    const RoadPoint level = {-std::sin(heading), 0.0, -std::cos(heading)};
    const RoadPoint across = {std::cos(heading), 0.0, -std::sin(heading)};
    frame.forward = RoadUnit({level.x, slope, level.z});
    // In this order the cross product points up: on a level straight road, (1, 0, 0) cross (0, 0,
    // -1) is (0, 1, 0).
    const RoadPoint normal = RoadCross(across, frame.forward);
    // Banked only between the ends, so tiles always meet level.
    const double bank = (u > 0.0 && u < 1.0) ? road.bank * kRoadPi / 180.0 * std::sin(kRoadPi * u) : 0.0;
    // Turns right and up by the same angle about forward, which keeps all three at right angles. A
    // positive bank mixes the upward normal into right and so lifts the right edge.
    frame.right = Add(Scale(across, std::cos(bank)), Scale(normal, std::sin(bank)));
    frame.up = Add(Scale(normal, std::cos(bank)), Scale(across, -std::sin(bank)));
    // The width takes the smooth curve whatever "ease" says, so the edges run parallel to the
    // centre line at both ends. From 8 to 6 it is 7 half-way.
    frame.width = road.width + (road.widthEnd - road.width) * Ease(RoadEase::Both, u);
    return frame;
}

// A count above 0 is used as given. Otherwise there is one slice per 2 units of length or per 5
// degrees, whichever gives more, and at least one: radius 10 with 90 degrees asks for 8 and 18, so
// 18.
unsigned RoadSegments(const RoadShape& road)
{
    if (road.segments > 0)
    {
        return road.segments;
    }
    const double byLength = std::ceil(CentreLength(road) / 2.0);
    const double byAngle = std::ceil(std::abs(road.angle) / 5.0);
    return static_cast<unsigned>(std::max(1.0, std::max(byLength, byAngle)));
}

std::unique_ptr<MeshData> MakeRoad(const RoadShape& road)
{
    RoadMesh mesh;
    const unsigned segments = RoadSegments(road);
    const double length = CentreLength(road);
    RoadFrame near = RoadFrameAt(road, 0.0);
    for (unsigned slice = 1; slice <= segments; ++slice)
    {
        // Dividing the slice number instead of adding up steps makes the last u exactly 1, where
        // RoadFrameAt takes the bank off.
        const double u = static_cast<double>(slice) / segments;
        const RoadFrame far = RoadFrameAt(road, u);
        // Distance to the middle of the slice, which picks one stripe for all of it. Colours thus
        // change only at slice edges, and rounding at the edges themselves cannot tip the choice.
        // With length 20, 10 slices and a kerbLength of 2, the first two middles are 1 and 3,
        // stripes 0 and 1.
        const double middle = (u - 0.5 / segments) * length;
        AddSurface(mesh, road, near, far, static_cast<int>(std::floor(middle / road.kerbLength)));
        AddBodyAndWalls(mesh, road, near, far);
        // The next slice starts from this very frame, so the two meet without a gap.
        near = far;
    }
    return mesh.Finish();
}

bool ReadRoadShape(const DynamicStructure& part, RoadShape& road, std::string& problem)
{
    // Starts from the defaults, so nothing of the caller's earlier road remains. After a failure
    // road is only partly filled and must not be built.
    road = RoadShape();
    const struct
    {
        const char* key;
        float* value;
        bool positive;
    } numbers[] = {{"length", &road.length, true},         {"radius", &road.radius, true},
                   {"angle", &road.angle, false},          {"width", &road.width, true},
                   {"width_end", &road.widthEnd, true},    {"rise", &road.rise, false},
                   {"bank", &road.bank, false},            {"thickness", &road.thickness, true},
                   {"kerb_width", &road.kerbWidth, true},  {"kerb_length", &road.kerbLength, true},
                   {"wall_height", &road.wallHeight, false}, {"wall_width", &road.wallWidth, true}};
    // Marks "width_end" as not given. The table accepts only values above 0 for it, so a given
    // width cannot be mistaken for the mark; the mark must be set before the loop reads the keys.
    road.widthEnd = -1.0f;
    for (const auto& number : numbers)
    {
        if (!ReadNumber(part, number.key, *number.value, number.positive, problem))
        {
            return false;
        }
    }
    if (road.widthEnd < 0.0f)
    {
        road.widthEnd = road.width;
    }
    if (0.0f != road.angle && !(road.radius > 0.0f))
    {
        problem = "a curve (\"angle\") needs a \"radius\" above 0";
        return false;
    }
    // The negated comparisons refuse NaN as well. "wall_height" is tested here and not in the
    // table because 0 is allowed and means no walls.
    if (!(std::abs(road.angle) < 360.0f) || !(std::abs(road.bank) < 60.0f) || road.wallHeight < 0.0f)
    {
        problem = "\"angle\" must stay below 360, \"bank\" below 60 degrees and \"wall_height\" at or above 0";
        return false;
    }
    // 0.3 is the full width of the centre line, twice the 0.15 in AddSurface, so the two must
    // change together. The narrower end decides, since widths in between never fall below it:
    // kerbs of 0.5 need more than 1.3.
    if (!(2.0f * road.kerbWidth + 0.3f < std::min(road.width, road.widthEnd)))
    {
        problem = "the road must be wider than both kerbs and the centre line";
        return false;
    }
    const std::string ease = part.GetMember("ease").GetStringWithDefault("both", true);
    const struct
    {
        const char* name;
        RoadEase ease;
    } eases[] = {{"both", RoadEase::Both}, {"in", RoadEase::In}, {"out", RoadEase::Out}, {"linear", RoadEase::Linear}};
    bool known = false;
    for (const auto& entry : eases)
    {
        if (ease == entry.name)
        {
            road.ease = entry.ease;
            known = true;
        }
    }
    if (!known)
    {
        problem = "\"ease\" must be both, in, out or linear";
        return false;
    }
    const DynamicStructure& segments = part.GetMember("segments");
    if (!segments.IsNil())
    {
        // A given count starts at 1, because RoadSegments takes 0 as the sign to work the number
        // out itself.
        if (!segments.IsInteger() || segments.GetInteger(true) < 1 || segments.GetInteger(true) > 1024)
        {
            problem = "\"segments\" must be a whole number from 1 to 1024";
            return false;
        }
        road.segments = static_cast<unsigned>(segments.GetInteger(true));
    }
    const struct
    {
        const char* key;
        uint32* value;
    } colors[] = {{"color", &road.color},           {"kerb_color", &road.kerbColor}, {"kerb_color2", &road.kerbColor2},
                  {"line_color", &road.lineColor}, {"side_color", &road.sideColor}, {"wall_color", &road.wallColor}};
    for (const auto& color : colors)
    {
        if (!ReadColor(part, color.key, *color.value, problem))
        {
            return false;
        }
    }
    return true;
}

} // namespace MeshBuilder
