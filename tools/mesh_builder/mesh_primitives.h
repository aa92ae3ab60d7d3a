#pragma once

// Solid primitives for the game's meshes, built as engine mesh data (mesh type 15: positions, normals,
// texture coordinates, colours). Every primitive sits around the origin of its own frame with Y up,
// has normals pointing out of the solid and triangles wound so the engine's flat normal of each
// triangle agrees with them. Colours are packed 0xAARRGGBB. Output depends only on the arguments.

#include "gvn/core/gvn_mesh_data.h"

#include <memory>
#include <string>
#include <vector>

namespace MeshBuilder
{

using Galvanor::Core::MeshData;
using Galvanor::Core::uint32;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;

// The mesh type of everything built here.
constexpr Galvanor::Core::uint8 kBuiltMeshType = 15;

// A box of the given edge lengths.
std::unique_ptr<MeshData> MakeBox(const Vector3& size, uint32 color);
// A ramp inside the box of the given size: full height along its back edge (-z), sloping down to the
// bottom at its front edge (+z).
std::unique_ptr<MeshData> MakeWedge(const Vector3& size, uint32 color);
// Axis along Y, centred; smooth sides and flat caps. At least 3 segments.
std::unique_ptr<MeshData> MakeCylinder(float radius, float height, unsigned segments, uint32 color);
// A cylinder whose top is narrower or wider than its base (a truncated cone): base radius at
// -height / 2, top radius at +height / 2, smooth sides and flat caps. At least 3 segments.
std::unique_ptr<MeshData> MakeFrustum(float baseRadius, float topRadius, float height, unsigned segments,
                                      uint32 color);
// A hollow cylinder (a pipe, a tyre): axis along Y, centred, smooth outer and inner walls and flat
// rings at both ends; innerRadius below radius. At least 3 segments.
std::unique_ptr<MeshData> MakeTube(float radius, float innerRadius, float height, unsigned segments,
                                   uint32 color);
// A flat grid in the XZ plane facing up (+Y), centred, cut into cellsX x cellsZ squares; the texture
// coordinates count cells (0 to cellsX across, 0 to cellsZ along), so a texture repeats once per cell.
std::unique_ptr<MeshData> MakePlane(float sizeX, float sizeZ, unsigned cellsX, unsigned cellsZ, uint32 color);
// Base at -height / 2, apex at +height / 2; smooth sides and a flat base. At least 3 segments.
std::unique_ptr<MeshData> MakeCone(float radius, float height, unsigned segments, uint32 color);
// Smooth; at least 2 rings (bands from pole to pole) and 3 segments.
std::unique_ptr<MeshData> MakeSphere(float radius, unsigned rings, unsigned segments, uint32 color);
// A simple polygon in the XY plane (either winding, no crossing sides) extruded along Z from
// -depth / 2 to +depth / 2, with flat sides and caps. Null when the polygon has fewer than 3 corners
// or cannot be cut into triangles (crossing sides).
std::unique_ptr<MeshData> MakeExtrusion(const std::vector<Vector2>& profile, float depth, uint32 color);

// Scale, then rotation about X, Y and Z in that order (degrees), then translation.
Matrix4 MakePartTransform(const Vector3& position, const Vector3& rotationDegrees, const Vector3& scale);

// Triangles of a simple polygon (counter-clockwise or clockwise) as index triples into it, by ear
// clipping; empty when it cannot be cut.
std::vector<unsigned> TriangulatePolygon(const std::vector<Vector2>& polygon);

} // namespace MeshBuilder
