#include "corsaline/graphics/skidmark_graphic.h"

#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_visualization.h"

#include <GL/glew.h>

namespace Corsaline
{
namespace Graphics
{

using Galvanor::Core::MeshVertex;
using Galvanor::Core::uint32;
using Moravel::Math::Vector3;

namespace
{

// Opaque dark grey in the vertex colour layout (every colour byte the same, so either byte order).
const uint32 kMarkColor = 0xFF404040;
// A point closer than two widths to the one before it, heading within about 18 degrees of it, moves.
const float kMergeWidths = 2.0f;
const float kMergeDirectionDot = 0.95f;

// The arguments are copies: a caller may pass one vector as both.
Vector3 SideOf(const Vector3 direction, const Vector3 normal)
{
    Vector3 cross;
    Moravel::Math::CrossProduct(&cross, &direction, &normal);
    Vector3 side;
    Moravel::Math::Normalize(&side, &cross);
    return side;
}

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const Vector3 offset = a - b;
    return Moravel::Math::DotProduct(offset, offset);
}

MeshVertex MakeVertex(const Vector3& position, const Vector3& normal)
{
    MeshVertex vertex{};
    Galvanor::Core::SetVertexPosition(vertex, position);
    Galvanor::Core::SetVertexNormal(vertex, normal);
    vertex.color = kMarkColor;
    return vertex;
}

// The quad from the point before to the point: its two edges across the mark, corners 0, 1, 2 and 0, 2, 3
// making the triangles (before's left, before's right, right) and (before's left, right, left).
void WriteQuad(const SkidPoint& before, const SkidPoint& point, MeshVertex* quad)
{
    const Vector3 beforeHalf = before.side * (0.5f * before.width);
    const Vector3 half = point.side * (0.5f * point.width);
    quad[0] = MakeVertex(before.position + beforeHalf, point.normal);
    quad[1] = MakeVertex(before.position - beforeHalf, point.normal);
    quad[2] = MakeVertex(point.position - half, point.normal);
    quad[3] = MakeVertex(point.position + half, point.normal);
}

// The engine's debug-line program: it writes the vertex colour as it is, unlit, whatever pass is running.
Galvanor::Graphics::ShaderHandle MarkShader()
{
    return Galvanor::Graphics::GetVisualizationShader();
}

} // namespace

SkidmarkGraphic::SkidmarkGraphic(float width)
    : mSkidPoints(kPointCapacity), mQuads(static_cast<uint32>(kPointCapacity - 1)), mWidth(width), mVisible(true)
{
}

SkidmarkGraphic::~SkidmarkGraphic() {}

void SkidmarkGraphic::AppendPoint(const Vector3& position, const Vector3& direction, const Vector3& normal,
                                  bool startsMark)
{
    if (mSkidPoints.IsFull())
    {
        DropOldestPoint();
    }
    mSkidPoints.PushBack(
        SkidPoint{position, direction, normal, SideOf(direction, normal), mWidth, startsMark});
    if (OwnsQuad(mSkidPoints.GetCount() - 1))
    {
        mQuads.Append();
    }
}

void SkidmarkGraphic::DropOldestPoint()
{
    mSkidPoints.PopFront();
    // The new oldest point kept its place in the list but is no longer joined to anything before it.
    if (!mSkidPoints.IsEmpty() && !mSkidPoints.Front().startsMark)
    {
        mQuads.DropOldest();
    }
}

void SkidmarkGraphic::StartSkidmark(const Vector3& position, const Vector3& direction, const Vector3& normal)
{
    while (mSkidPoints.GetCount() + 2 > kPointCapacity)
    {
        DropOldestPoint();
    }
    AppendPoint(position + direction * mWidth, direction, normal, true);
    AppendPoint(position, direction, normal, false);
}

void SkidmarkGraphic::AddSkidPoint(const Vector3& position, const Vector3& direction, const Vector3& normal)
{
    if (mSkidPoints.GetCount() < 2)
    {
        StartSkidmark(position, direction, normal);
        return;
    }
    // Compared with the point before it in the same mark, so a long slide keeps adding points at about two
    // widths apart instead of one every step.
    SkidPoint& newest = mSkidPoints.Back();
    const SkidPoint& previous = mSkidPoints[mSkidPoints.GetCount() - 2];
    const float reach = kMergeWidths * mWidth;
    const bool close =
        !newest.startsMark && reach * reach > DistanceSquared(newest.position, previous.position);
    if (close && Moravel::Math::DotProduct(newest.direction, direction) > kMergeDirectionDot)
    {
        newest.position = position;
        newest.direction = direction;
        newest.normal = normal;
        newest.side = SideOf(direction, normal);
        newest.width = mWidth;
        mQuads.ChangeNewest();
        return;
    }
    AppendPoint(position, direction, normal, false);
    while (mSkidPoints.GetCount() > kMaximumPoints)
    {
        DropOldestPoint();
    }
}

void SkidmarkGraphic::ClearSkidmarks()
{
    mSkidPoints.Clear();
    mQuads.Clear();
}

void SkidmarkGraphic::UploadQuads()
{
    // The point of the oldest quad that waits: as many quads back from the newest point.
    size_t index = mSkidPoints.GetCount();
    for (uint32 found = 0; found < mQuads.GetWaitingCount() && index > 0;)
    {
        --index;
        found += OwnsQuad(index) ? 1 : 0;
    }
    mQuads.Upload([this, &index](MeshVertex* quad) {
        while (index < mSkidPoints.GetCount() && !OwnsQuad(index))
        {
            ++index;
        }
        if (index < mSkidPoints.GetCount())
        {
            WriteQuad(mSkidPoints[index - 1], mSkidPoints[index], quad);
            ++index;
        }
    });
}

void SkidmarkGraphic::Render()
{
    if (!mVisible)
    {
        return;
    }
    UploadQuads();
    if (0 == mQuads.GetCount() || !mQuads.HasBuffers())
    {
        return;
    }
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -0.1f);
    Galvanor::Graphics::theShaderManager.PushShader(MarkShader());
    mQuads.Render();
    Galvanor::Graphics::theShaderManager.PopShader();
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

} // namespace Graphics
} // namespace Corsaline
