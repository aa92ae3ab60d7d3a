#include "gvn/graphics/gvn_shadow_casters.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"

#include <algorithm>
#include <cstddef>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Math::Matrix4;

namespace
{

// Casters go to the grid by runs of this many of their mesh's parts, each run as one box: parts are finer
// than a caster needs, and every box costs a transform per cascade.
const size_t kPartsPerCasterBox = 4;
// Boxes handed to the grid at once, from a buffer on the stack.
const size_t kCasterBoxesAtOnce = 64;

void Enclose(AxisAlignedBox& box, const AxisAlignedBox& part)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        box.minimum[axis] = std::min(box.minimum[axis], part.minimum[axis]);
        box.maximum[axis] = std::max(box.maximum[axis], part.maximum[axis]);
    }
}

// False when the mesh's parts are unknown: the caller counts such a caster as lying anywhere.
bool AddMeshParts(const MeshHandle& mesh, const Matrix4& meshToWorld, ShadowCasterGrid& grid)
{
    const std::vector<AxisAlignedBox>* parts = GetVisualMeshPartBounds(mesh);
    if (nullptr == parts)
    {
        return false;
    }
    AxisAlignedBox boxes[kCasterBoxesAtOnce];
    size_t filled = 0;
    for (size_t first = 0; first < parts->size(); first += kPartsPerCasterBox)
    {
        AxisAlignedBox box = (*parts)[first];
        for (size_t part = first + 1; part < std::min(parts->size(), first + kPartsPerCasterBox); ++part)
        {
            Enclose(box, (*parts)[part]);
        }
        boxes[filled++] = box;
        if (kCasterBoxesAtOnce == filled)
        {
            grid.AddCasters(boxes, filled, meshToWorld);
            filled = 0;
        }
    }
    grid.AddCasters(boxes, filled, meshToWorld);
    return true;
}

// The shadow pass draws the node with the bound program unless it has an animation or its own internal
// program, whose vertex stages may place its vertices elsewhere.
bool KeepsItsVerticesInTheShadowPass(const Graphic& graphic)
{
    const ShaderHandle shader = graphic.GetRenderShader();
    return graphic.GetAnimation() == InvalidAnimationHandle() &&
           !(shader.IsValid() && gvnImplementation::IsInternalShader(shader));
}

} // namespace

void AddShadowCasters(const RenderQueue& queue, ShadowCasterGrid& grid)
{
    bool bounded = true;
    const Matrix4 identity;
    queue.VisitStaticBatchMeshes(
        [&](const MeshHandle& mesh)
        {
            if (mesh.IsValid() && !AddMeshParts(mesh, identity, grid))
            {
                bounded = false;
            }
        });
    for (const Graphic* graphic : queue.GetGraphics())
    {
        if (!bounded)
        {
            break;
        }
        if (graphic->IsStatic() || !graphic->HasFlags(CastsShadows) || !graphic->GetMesh().IsValid())
        {
            continue;
        }
        bounded = KeepsItsVerticesInTheShadowPass(*graphic) &&
                  AddMeshParts(graphic->GetMesh(), graphic->GetTransform(), grid);
    }
    if (!bounded)
    {
        grid.AddUnboundedCaster();
    }
}

} // namespace Graphics
} // namespace Galvanor
