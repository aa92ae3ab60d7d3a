#pragma once

// Vertex layouts handed to OpenGL unchanged, and the primitive kinds a batch is drawn as.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Graphics
{

enum PrimitiveType : Core::int32
{
    Triangles = 0,
    TriangleStrip = 1,
    TriangleFan = 2,
    Lines = 3,
    LineStrip = 4,
    LineLoop = 5,
};

// 20 bytes; the colour is packed 0xAABBGGRR (bytes red, green, blue, alpha in memory).
struct Vertex2D
{
    float x;
    float y;
    Core::uint32 color;
    float u;
    float v;
};
static_assert(sizeof(Vertex2D) == 20, "Vertex2D is the vertex buffer layout");

// 36 bytes, for the 3D layer's debug drawing.
struct Vertex3D
{
    float x;
    float y;
    float z;
    float nx;
    float ny;
    float nz;
    Core::uint32 color;
    float u;
    float v;
};
static_assert(sizeof(Vertex3D) == 36, "Vertex3D is the vertex buffer layout");

} // namespace Graphics
} // namespace Moravel
