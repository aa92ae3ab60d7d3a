#include "corsaline/graphics/skidmark_graphic.h"

#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_visualization.h"
#include "moravel/math/mv_casts.h"

#include <GL/glew.h>

namespace Corsaline
{
namespace Graphics
{

using Galvanor::Core::MeshHandle;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::theMeshManager;
using Galvanor::Core::uint32;
using Moravel::Math::Vector3;

namespace
{

// Opaque dark grey in the vertex colour layout (every colour byte the same, so either byte order).
const uint32 kMarkColor = 0xFF404040;
// A point closer than two widths to the one before it, heading within about 18 degrees of it, moves.
const float kMergeWidths = 2.0f;
const float kMergeDirectionDot = 0.95f;
const Galvanor::Core::uint8 kMeshFormat = Galvanor::Core::MeshPositions | Galvanor::Core::MeshNormals |
                                          Galvanor::Core::MeshTextureUVs | Galvanor::Core::MeshColors;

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

// The engine's debug-line program: it writes the vertex colour as it is, unlit, whatever pass is running.
Galvanor::Graphics::ShaderHandle MarkShader()
{
    return Galvanor::Graphics::GetVisualizationShader();
}

} // namespace

SkidmarkGraphic::SkidmarkGraphic(float width) : mWidth(width), mDirty(false), mVisible(true) {}

SkidmarkGraphic::~SkidmarkGraphic() {}

void SkidmarkGraphic::AppendPoint(const Vector3& position, const Vector3& direction, const Vector3& normal,
                                  bool startsMark)
{
    mSkidPoints.push_back(
        SkidPoint{position, direction, normal, SideOf(direction, normal), mWidth, startsMark});
}

void SkidmarkGraphic::StartSkidmark(const Vector3& position, const Vector3& direction, const Vector3& normal)
{
    AppendPoint(position + direction * mWidth, direction, normal, true);
    AppendPoint(position, direction, normal, false);
    mDirty = true;
}

void SkidmarkGraphic::AddSkidPoint(const Vector3& position, const Vector3& direction, const Vector3& normal)
{
    if (mSkidPoints.size() < 2)
    {
        StartSkidmark(position, direction, normal);
        return;
    }
    // Compared with the point before it in the same mark, so a long slide keeps adding points at about two
    // widths apart instead of one every step.
    SkidPoint& newest = mSkidPoints.back();
    const SkidPoint& previous = mSkidPoints[mSkidPoints.size() - 2];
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
    }
    else
    {
        AppendPoint(position, direction, normal, false);
        if (mSkidPoints.size() > kMaximumPoints)
        {
            mSkidPoints.pop_front();
        }
    }
    mDirty = true;
}

void SkidmarkGraphic::ClearSkidmarks()
{
    mSkidPoints.clear();
    mDirty = true;
}

void SkidmarkGraphic::RebuildMesh()
{
    if (!mDirty)
    {
        return;
    }
    mDirty = false;
    mMesh.Assign(MeshHandle());
    if (mSkidPoints.size() < 2)
    {
        return;
    }
    mVertices.clear();
    mIndices.clear();
    const Vector3 normal = mSkidPoints.front().normal;
    uint32 markStart = 0;
    for (const SkidPoint& point : mSkidPoints)
    {
        const Vector3 halfSide = point.side * (0.5f * point.width);
        const uint32 a = Moravel::Core::RangedCast<uint32>(mVertices.size());
        mVertices.push_back(MakeVertex(point.position + halfSide, normal));
        mVertices.push_back(MakeVertex(point.position - halfSide, normal));
        const uint32 b = Moravel::Core::RangedCast<uint32>(mVertices.size() - 1);
        if (point.startsMark)
        {
            markStart = a;
        }
        // Every point after a mark's first joins the one before it with a quad.
        if (b > markStart + 2)
        {
            mIndices.insert(mIndices.end(), {a - 2, b - 2, b, a - 2, b, a});
        }
    }
    const MeshHandle mesh = theMeshManager.CreateMeshFromData(mVertices, mIndices, kMeshFormat);
    if (mesh.IsValid())
    {
        // The visual handle takes its own reference; ours goes.
        mMesh.Assign(mesh);
        theMeshManager.DestroyMeshReference(mesh);
    }
}

void SkidmarkGraphic::Render()
{
    if (!mVisible)
    {
        return;
    }
    RebuildMesh();
    if (!GetMesh().IsValid())
    {
        return;
    }
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -0.1f);
    Galvanor::Graphics::theShaderManager.PushShader(MarkShader());
    Galvanor::Graphics::RenderMesh(GetMesh());
    Galvanor::Graphics::theShaderManager.PopShader();
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

} // namespace Graphics
} // namespace Corsaline
