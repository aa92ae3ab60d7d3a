/*
 * Draws the registered graphics, one pass per Render call. A pass draws the prebuilt static
 * batches first, then picks the moving nodes by flags and culling volumes, sorts them by view
 * depth and draws opaque nodes, decals and transparent nodes in that order. With batching on,
 * opaque nodes that share mesh, material and shader are gathered into clusters, and a cluster
 * without a shader of its own in force is drawn instanced from transforms copied into the instance
 * ring. Culling volumes, the solid shader and the shadow reach are state that stays until set
 * again, so they have to be right before Render. The instance buffer needs CreateGraphicsContext
 * first, and static nodes appear only after BuildStaticBatches.
 */
#include "gvn/graphics/gvn_render_queue.h"

#include "gvn/graphics/gvn_cascaded_shadow_maps.h"
#include "gvn/graphics/gvn_decal.h"
#include "gvn/graphics/gvn_full_passes.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_shader_includes.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
namespace Renderer = mvImplementation::Renderer;

// Has to match the uniform block's name in the shaders; BindInstancedBlock looks it up and ties it
// to binding point 0.
const char* const kInstancedBlockName = "ubInstancedObjectTransforms";
// Least capacity of a cluster in use, so its first 128 transforms are added without the vector
// growing.
const size_t kClusterReserve = 128;
// The passes of one frame (environment faces, shadows, main view) select different nodes, so a cluster
// idle in one pass is usually needed again in the next: only clusters idle this many passes in a row go.
const Moravel::Core::uint32 kClusterIdlePassLimit = 64;
// Idle clusters kept for reuse; beyond these they are freed.
const size_t kSpareClusterLimit = 64;
// Counted in elements, not bytes, and applied to the vertices and to the indices of a batch alike.
const size_t kStaticBatchReserve = 500000;

// An invalid material counts as opaque and is not looked up. The answer is part of a cluster's
// key, so FindCluster has to compute it the same way as GatherClusters or it would miss the
// cluster.
bool IsMaterialTransparent(uint32 material)
{
    return material != InvalidMaterialHandle() && GetMaterial(MaterialHandle(material)).IsTransparent();
}

// The view-space z of the node's origin; recomputed at every comparison.
float ViewDepth(const Graphic* graphic, const Matrix4& worldToView)
{
    // Elements 12 to 14 are the translation, as vectors are rows multiplied from the left.
    const float* p = graphic->GetTransform().m + 12;
    const float* v = worldToView.m;
    // Only the z column of the view matrix is needed. With an identity view, a node at z = -5
    // gives -5 and one at z = -2 gives -2, so the larger value is the nearer node.
    return p[0] * v[2] + p[1] * v[6] + p[2] * v[10] + v[14];
}

// Slot i of the block holds transform i column by column, so the shader's row-vector product matches ours.
void WriteColumns(float* slot, const Matrix4& transform)
{
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            // The x translation, for example, sits in m[12] (row 3, column 0) and lands in
            // slot[3].
            slot[4 * column + row] = transform.m[4 * row + column];
        }
    }
}

// A frame's transforms fill some tens of kilobytes: the ring takes fresh storage every hundred frames or so.
const Moravel::Core::uint32 kInstanceRingBytes = 4u << 20;

} // namespace

// False sorts before true, so a walk over the cluster table meets clusters with opaque materials
// before those with transparent ones. Within each group, equal meshes and then equal materials
// come next to each other.
bool RenderQueue::OrderedKey::operator<(const OrderedKey& other) const
{
    return std::tie(transparent, key.mesh, key.material, key.shader) <
           std::tie(other.transparent, other.key.mesh, other.key.material, other.key.shader);
}

// mIdentity holds a single matrix, the transform list for static batches, whose vertices are
// already in world space.
RenderQueue::RenderQueue()
    : useGraphicShaders(true), mInstancesPerGraphic(1), mIgnoreMaterials(false), mBatchingEnabled(true),
      mInstances(kInstancedBufferBytes, kInstanceRingBytes), mIdentity(1), mCullingPlanes(), mCullingVolumeCount(0), mBackgroundsLast(false),
      mSolidShader(), mSolidCutOutAlpha(0.0f), mShadowReach(nullptr), mShadowReachBias(),
      mShadowReachOffset(0.0f)
{
    // RetireCluster stops at the same limit, so adding a spare does not reallocate this vector.
    mSpareClusters.reserve(kSpareClusterLimit);
}

// Graphics are not owned and may outlive the queue. Clearing their back pointer keeps them from
// referring to a dead queue and lets another one take them.
RenderQueue::~RenderQueue()
{
    for (Graphic* graphic : mGraphics)
    {
        graphic->mQueuedIn = nullptr;
    }
}

// A graphic is in one queue at most: false means it is already in this or another one, and nothing
// changes. The pointer must not be null.
bool RenderQueue::AddGraphic(Graphic* graphic)
{
    if (nullptr != graphic->mQueuedIn)
    {
        return false;
    }
    graphic->mQueuedIn = this;
    // The size before the push is the index the graphic is about to get; RemoveGraphic relies on
    // it.
    graphic->mQueueSlot = mGraphics.size();
    mGraphics.push_back(graphic);
    return true;
}

// Removes in constant time by moving the last graphic into the gap, so the list's order changes:
// taking A from A, B, C leaves C, B. Null or a graphic of another queue is ignored.
void RenderQueue::RemoveGraphic(const Graphic* graphic)
{
    if (!HasGraphic(graphic))
    {
        return;
    }
    const size_t slot = graphic->mQueueSlot;
    Graphic* last = mGraphics.back();
    mGraphics[slot] = last;
    last->mQueueSlot = slot;
    mGraphics.pop_back();
    // Done after the move, because the removed graphic may itself be the last one and would
    // otherwise get its old slot written back.
    Graphic* removed = const_cast<Graphic*>(graphic);
    removed->mQueuedIn = nullptr;
    removed->mQueueSlot = 0;
}

bool RenderQueue::HasGraphic(const Graphic* graphic) const
{
    return nullptr != graphic && this == graphic->mQueuedIn;
}

void RenderQueue::CreateGraphicsContext()
{
    if (!Renderer::HasGraphicsContext())
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: Expected the renderer to be available when creating RenderQueue().");
    }
    // A buffer still present means that contexts were created twice without DestroyGraphicsContext
    // in between.
    if (mInstances.HasBuffer())
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: Expected instanced uniform buffer to be 0.");
    }
    mInstances.CreateGraphicsContext();
}

void RenderQueue::DestroyGraphicsContext()
{
    // Without a context the name died with it and must not be deleted in the next one.
    mInstances.DestroyGraphicsContext();
}

// Stores six planes for each volume, for IsCulled to test against. A count of 0 turns culling off,
// and volumes past kMaximumCullingVolumes are ignored.
void RenderQueue::SetCullingVolumes(const Matrix4* worldToClip, size_t count)
{
    mCullingVolumeCount = std::min(count, kMaximumCullingVolumes);
    for (size_t volume = 0; volume < mCullingVolumeCount; ++volume)
    {
        // Clip coordinate j of a point p is p . column j (with w = 1): the planes are w + x, w - x, ...
        const float* m = worldToClip[volume].m;
        for (int axis = 0; axis < 3; ++axis)
        {
            for (int side = 0; side < 2; ++side)
            {
                const float sign = (0 == side) ? 1.0f : -1.0f;
                // Planes 0 and 1 are w + x and w - x, 2 and 3 the same for y, 4 and 5 for z.
                float* plane = mCullingPlanes[volume][axis * 2 + side];
                for (int row = 0; row < 4; ++row)
                {
                    // A point is on the inner side where the plane's value is not negative. The
                    // planes are left unnormalised; IsCulled makes up for their length.
                    plane[row] = m[4 * row + 3] + sign * m[4 * row + axis];
                }
            }
        }
    }
}

// True only when the node's bounding sphere lies wholly outside some plane of each volume, so a
// node seen by just one of several volumes is kept. When nothing certain can be said, the answer
// is false and the node is drawn.
bool RenderQueue::IsCulled(const Graphic& graphic) const
{
    // The bounds describe the mesh at rest. An animation or the node's own shader can move
    // vertices beyond them, so such nodes are not tested.
    if (0 == mCullingVolumeCount || graphic.GetAnimation() != InvalidAnimationHandle() ||
        (graphic.GetRenderShader().IsValid() && useGraphicShaders))
    {
        return false;
    }
    Moravel::Math::Vector3 centre;
    float radius = 0.0f;
    if (!GetVisualMeshBounds(graphic.GetMesh(), centre, radius))
    {
        return false;
    }
    // The sphere in the world: the centre moved by the node's matrix, the radius grown by its largest scale.
    const float* w = graphic.GetTransform().m;
    const float world[3] = {centre.x * w[0] + centre.y * w[4] + centre.z * w[8] + w[12],
                            centre.x * w[1] + centre.y * w[5] + centre.z * w[9] + w[13],
                            centre.x * w[2] + centre.y * w[6] + centre.z * w[10] + w[14]};
    float largestScale = 0.0f;
    for (int row = 0; row < 3; ++row)
    {
        const float* r = w + 4 * row;
        // The longest row is the largest scale: scales of 1, 3 and 2 with a radius of 2 give a
        // world radius of 6.
        largestScale = std::max(largestScale, std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]));
    }
    const float worldRadius = radius * largestScale;
    for (size_t volume = 0; volume < mCullingVolumeCount; ++volume)
    {
        bool inside = true;
        for (const float* plane : mCullingPlanes[volume])
        {
            const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            const float distance = plane[0] * world[0] + plane[1] * world[1] + plane[2] * world[2] + plane[3];
            // The distance carries the plane's length as a factor, so the radius gets the same
            // one. With length 2 and radius 3, the sphere is outside below -6.
            if (distance < -worldRadius * length)
            {
                inside = false;
                break;
            }
        }
        if (inside)
        {
            return false;
        }
    }
    return true;
}

// An invalid handle turns the replacement off. It takes effect only while useGraphicShaders is
// false.
void RenderQueue::SetSolidShader(const ShaderHandle& shader, float cutOutAlpha)
{
    mSolidShader = shader;
    mSolidCutOutAlpha = cutOutAlpha;
}

// Multiplies the smallest vertex alpha, the tint's alpha and the smallest texture alpha. The
// product is the least alpha the surface can reach, so if it passes the threshold no pixel can be
// cut out. A material without an albedo texture is judged by the blank texture.
bool RenderQueue::CannotBeCutOut(const MeshHandle& mesh, const MaterialHandle& material, float cutOutAlpha)
{
    const Material& surface = GetMaterial(material);
    const Moravel::Graphics::TextureHandle& albedo = surface.GetAlbedoTexture();
    const float textureAlpha = Moravel::Graphics::theTextureManager.GetMinimumAlpha(
        albedo.IsValid() ? albedo : Moravel::Graphics::kBlankTexture);
    // A hair above the threshold: the shader's product of the three is rounded.
    const float smallest =
        GetVisualMeshMinimumVertexAlpha(mesh) * surface.GetTintColor().GetAlpha() * textureAlpha;
    // With a threshold of 0.5, a product of 0.56 passes, but exactly 0.5 does not reach 0.5005 and
    // keeps the shader that tests alpha.
    return smallest >= cutOutAlpha * 1.001f;
}

// The cheap checks come first, so the material and texture are examined only in passes that could
// use the solid shader.
bool RenderQueue::DrawsWithSolidShader(const MeshHandle& mesh, const MaterialHandle& material) const
{
    return mSolidShader.IsValid() && !useGraphicShaders && CannotBeCutOut(mesh, material, mSolidCutOutAlpha);
}

// Fills the two lists for this pass. The node's Transparent flag picks the list, not its material:
// a node with a transparent material but no flag stays among the opaque ones and is only ordered
// later by its cluster key.
void RenderQueue::SelectAndSort(const Matrix4& worldToView, uint32 requiredFlags)
{
    mOpaque.clear();
    mTransparent.clear();
    for (Graphic* graphic : mGraphics)
    {
        // Static nodes are left out because their geometry is already drawn as part of the static
        // batches.
        if (graphic->IsStatic() || !graphic->HasFlags(requiredFlags) || IsCulled(*graphic))
        {
            continue;
        }
        (graphic->HasFlags(Transparent) ? mTransparent : mOpaque).push_back(graphic);
    }
    // View space looks down -z: opaque nodes nearest first, transparent ones farthest first.
    std::sort(mOpaque.begin(), mOpaque.end(),
              [&worldToView](const Graphic* left, const Graphic* right)
              { return ViewDepth(left, worldToView) > ViewDepth(right, worldToView); });
    // Blending depends on order: a node at z = -20 has to be drawn before one at z = -3 that
    // covers it.
    std::sort(mTransparent.begin(), mTransparent.end(),
              [&worldToView](const Graphic* left, const Graphic* right)
              { return ViewDepth(left, worldToView) < ViewDepth(right, worldToView); });
}

// Each draw repeats its geometry instancesPerGraphic times. A value other than 1 also turns off
// the shadow lookup split.
void RenderQueue::Render(const Matrix4& worldToView, Moravel::Graphics::RenderTarget* decalDepthTarget,
                         const uint32& requiredFlags, int instancesPerGraphic)
{
    if (!mInstances.HasBuffer())
    {
        ReportError(__FILE__, __LINE__, "gvnError: Expected CreateGraphicsContext() to have been called.");
    }
    mInstancesPerGraphic = instancesPerGraphic;
    PushMatrix();
    SetWorldToView(worldToView);

    // The batches are neither culled nor filtered by requiredFlags. Their key holds material and
    // shader; the combined mesh completes the cluster key.
    for (const auto& entry : mStaticBatches)
    {
        RenderGraphicsCluster(
            RenderClusterKey{entry.second.combined.GetIndex(), entry.first.first, entry.first.second},
            mIdentity);
    }

    // Transparent nodes blend with what is already in the target, so the opaque nodes and decals
    // have to be there first.
    SelectAndSort(worldToView, requiredFlags);
    RenderOpaque();
    RenderDecals(decalDepthTarget);
    RenderTransparent();
    PopMatrix();
}

// Deals the opaque nodes out to four places: backgrounds, split receivers, singles and clusters.
// The first test that fits wins, and the near-to-far order of mOpaque is kept within each.
void RenderQueue::GatherClusters()
{
    mSingles.clear();
    mSplits.clear();
    mBackgrounds.clear();
    // Clusters long unused go; the others keep their storage.
    for (auto entry = mClusters.begin(); entry != mClusters.end();)
    {
        Cluster& cluster = entry->second;
        // The transforms still here are those of the previous gathering, so this has to run before
        // they are cleared. One unused gathering makes the count 1, and the cluster goes when it
        // reaches 65.
        cluster.idlePasses = cluster.transforms.empty() ? cluster.idlePasses + 1 : 0;
        if (cluster.idlePasses > kClusterIdlePassLimit)
        {
            // RetireCluster has already moved the iterator on, so it must not be advanced again.
            RetireCluster(entry);
            continue;
        }
        cluster.transforms.clear();
        ++entry;
    }
    for (Graphic* graphic : mOpaque)
    {
        if (mBackgroundsLast && graphic->IsBackground())
        {
            mBackgrounds.push_back(graphic);
            continue;
        }
        if (DrawsShadowLookupSplit(*graphic))
        {
            mSplits.push_back(graphic);
            continue;
        }
        const ShaderHandle shader = graphic->GetRenderShader();
        // A cluster sets no uniforms per node, so a node with its own values cannot share one.
        // While graphic shaders are off those values are not used, and the node may be clustered.
        const bool ownUniforms = shader.IsValid() && graphic->GetUniformCount() > 0 && useGraphicShaders;
        if (ownUniforms || graphic->GetAnimation() != InvalidAnimationHandle())
        {
            mSingles.push_back(graphic);
            continue;
        }
        // A cluster without a mesh would draw nothing.
        if (!graphic->GetMesh().IsValid())
        {
            continue;
        }
        const RenderClusterKey key{graphic->GetMesh().GetIndex(), graphic->GetMaterial(), shader.GetIndex()};
        std::vector<Matrix4>& transforms = ClusterTransforms(OrderedKey{IsMaterialTransparent(key.material), key});
        if (transforms.capacity() < kClusterReserve)
        {
            transforms.reserve(kClusterReserve);
        }
        transforms.push_back(graphic->GetTransform());
    }
}

void RenderQueue::RenderOpaque()
{
    if (!mBatchingEnabled)
    {
        // GatherClusters does not run on this path, so the backgrounds of an earlier pass would
        // still be listed.
        mBackgrounds.clear();
        for (Graphic* graphic : mOpaque)
        {
            if (mBackgroundsLast && graphic->IsBackground())
            {
                mBackgrounds.push_back(graphic);
                continue;
            }
            RenderGraphic(*graphic);
        }
        for (Graphic* graphic : mBackgrounds)
        {
            RenderGraphic(*graphic);
        }
        return;
    }
    GatherClusters();
    // Nodes with their own uniforms or an animation are drawn alone, before every cluster.
    for (Graphic* graphic : mSingles)
    {
        RenderGraphic(*graphic);
    }
    for (const auto& entry : mClusters)
    {
        // Empty clusters are idle ones, kept only for their storage.
        if (!entry.second.transforms.empty())
        {
            RenderGraphicsCluster(entry.first.key, entry.second.transforms);
        }
    }
    // Large receivers: after what stands on them, so the depth test leaves out the parts it covers.
    for (Graphic* graphic : mSplits)
    {
        RenderGraphic(*graphic);
    }
    for (Graphic* graphic : mBackgrounds)
    {
        RenderGraphic(*graphic);
    }
}

// Finds the key's cluster, or makes one, preferably from a spare whose vector keeps its capacity.
std::vector<Matrix4>& RenderQueue::ClusterTransforms(const OrderedKey& key)
{
    const auto found = mClusters.find(key);
    if (mClusters.end() != found)
    {
        return found->second.transforms;
    }
    if (mSpareClusters.empty())
    {
        return mClusters[key].transforms;
    }
    ClusterTable::node_type spare = std::move(mSpareClusters.back());
    mSpareClusters.pop_back();
    // The detached node can take a new key without being allocated again. The insertion succeeds
    // because the lookup above found no such key.
    spare.key() = key;
    spare.mapped().idlePasses = 0;
    return mClusters.insert(std::move(spare)).position->second.transforms;
}

// Takes a cluster out of the table, to the spares or for good when they are full. Either way the
// iterator is left at the following cluster, so the caller can go on with its loop.
void RenderQueue::RetireCluster(ClusterTable::iterator& entry)
{
    if (mSpareClusters.size() >= kSpareClusterLimit)
    {
        entry = mClusters.erase(entry);
        return;
    }
    // Taken before the extraction, which makes the old iterator useless for stepping on.
    const auto next = std::next(entry);
    mSpareClusters.push_back(mClusters.extract(entry));
    mSpareClusters.back().mapped().transforms.clear();
    entry = next;
}

// Answers for the latest gathering; an idle cluster counts as absent. The transforms behind the
// pointer are replaced by the next gathering.
const std::vector<Matrix4>* RenderQueue::FindCluster(const RenderClusterKey& key) const
{
    const auto found = mClusters.find(OrderedKey{IsMaterialTransparent(key.material), key});
    if (mClusters.end() == found || found->second.transforms.empty())
    {
        return nullptr;
    }
    return &found->second.transforms;
}

std::vector<RenderClusterKey> RenderQueue::GetClusterKeys() const
{
    std::vector<RenderClusterKey> keys;
    for (const auto& entry : mClusters)
    {
        if (!entry.second.transforms.empty())
        {
            keys.push_back(entry.first.key);
        }
    }
    return keys;
}

void RenderQueue::RenderTransparent()
{
    glEnable(GL_BLEND);
    // Blending for colours already multiplied by their alpha: the source is added whole, and the
    // target is scaled by one minus the source's alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (Graphic* graphic : mTransparent)
    {
        // Back faces are drawn first and front faces second, so the near side of a node blends
        // over its far side. The loop leaves back faces culled.
        glCullFace(GL_FRONT);
        RenderGraphic(*graphic);
        glCullFace(GL_BACK);
        RenderGraphic(*graphic);
    }
    glDisable(GL_BLEND);
}

void RenderQueue::BindInstancedBlock(unsigned program) const
{
    // A program without the block is left as it is; the buffer is bound in either case.
    if (0 != program)
    {
        const GLuint index = Moravel::Graphics::GLPrograms::GetUniformBlockIndex(program, kInstancedBlockName);
        if (GL_INVALID_INDEX != index)
        {
            Moravel::Graphics::GLPrograms::SetUniformBlockBinding(program, index, 0);
        }
    }
    glBindBuffer(GL_UNIFORM_BUFFER, mInstances.GetBuffer());
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, mInstances.GetBuffer());
}

void RenderQueue::UnbindInstancedBlock() const
{
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Draws one node by itself. State is set up in the order shader, animation, material, matrix, and
// what was pushed or switched is put back before returning. A node without a mesh changes nothing.
void RenderQueue::RenderGraphic(Graphic& graphic)
{
    const MeshHandle& mesh = graphic.GetMesh();
    if (!mesh.IsValid())
    {
        return;
    }
    theShaderManager.SetShaderUniform("uInstancedRendering", 0);
    BindInstancedBlock(theShaderManager.GetBoundProgram());

    ShaderHandle current = theShaderManager.GetBoundShader();
    const ShaderHandle renderShader = graphic.GetRenderShader();
    // An internal shader is used even in passes with graphic shaders off, because an animated node
    // cannot be drawn without the animation shader checked for below.
    const bool pushed =
        renderShader.IsValid() && (useGraphicShaders || gvnImplementation::IsInternalShader(renderShader));
    if (pushed)
    {
        theShaderManager.PushShader(renderShader);
        current = renderShader;
        graphic.ApplyUniforms();
    }

    const AnimationHandle animation = graphic.GetAnimation();
    const bool animated = animation != InvalidAnimationHandle();
    // The solid shader would take the place of the node's own shader or of the animation, so it is
    // considered only when there is neither.
    const bool solid = !pushed && !animated && DrawsWithSolidShader(mesh, graphic.GetMaterial());
    if (solid)
    {
        theShaderManager.PushShader(mSolidShader);
    }
    if (animated)
    {
        if (current != gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Animation))
        {
            ReportError(__FILE__, __LINE__, "gvnInternalError: This expected animation shader.");
        }
        theAnimationManager.GetAnimation(animation).BindTransforms(current);
    }

    const Material& material = GetMaterial(graphic.GetMaterial());
    const bool doubleSided = material.IsDoubleSided();
    // Culling is switched back on afterwards without asking for its earlier state, so it is
    // expected to be enabled on entry.
    if (doubleSided)
    {
        glDisable(GL_CULL_FACE);
    }
    if (!mIgnoreMaterials)
    {
        ApplyMaterial(material, 0);
    }

    PushMatrix();
    MultiplyMatrix(graphic.GetTransform());
    // Needs the node's matrix in place already. False means nothing was drawn, and the mesh is
    // drawn whole instead.
    if (!DrawShadowLookupSplit(graphic))
    {
        RenderMeshInstanced(mesh, static_cast<uint32>(mInstancesPerGraphic));
    }
    PopMatrix();

    if (animated)
    {
        theAnimationManager.GetAnimation(animation).UnbindTransforms();
    }
    if (doubleSided)
    {
        glEnable(GL_CULL_FACE);
    }
    // At most one of the two is true, so a single pop matches the single push.
    if (pushed || solid)
    {
        theShaderManager.PopShader();
    }
    UnbindInstancedBlock();
    Renderer::DebugMarker("gvn RenderQueue::RenderGraphic()");
}

// Draws one mesh at many transforms in one of two ways: a shader of its own gets a draw per
// transform through the matrix stack, otherwise the bound or solid shader reads the transforms
// from the instanced block.
void RenderQueue::RenderGraphicsCluster(const RenderClusterKey& key, const std::vector<Matrix4>& transforms)
{
    const MeshHandle mesh(key.mesh);
    if (!mesh.IsValid())
    {
        return;
    }
    const Material& material = GetMaterial(MaterialHandle(key.material));
    const bool doubleSided = material.IsDoubleSided();
    if (doubleSided)
    {
        glDisable(GL_CULL_FACE);
    }
    if (!mIgnoreMaterials)
    {
        ApplyMaterial(material, 0);
    }

    const ShaderHandle shader(key.shader);
    if (shader.IsValid() && useGraphicShaders)
    {
        theShaderManager.PushShader(shader);
        theShaderManager.SetShaderUniform("uInstancedRendering", 0);
        const VisualMeshHandle held(mesh);
        for (const Matrix4& transform : transforms)
        {
            PushMatrix();
            MultiplyMatrix(transform);
            RenderMeshInstanced(held, static_cast<uint32>(mInstancesPerGraphic));
            PopMatrix();
        }
        theShaderManager.PopShader();
        Renderer::DebugMarker("gvn RenderGraphicsCluster() Non-Instanced");
    }
    else
    {
        const bool solid = DrawsWithSolidShader(mesh, MaterialHandle(key.material));
        if (solid)
        {
            theShaderManager.PushShader(mSolidShader);
        }
        // Read after the possible push, so the block is bound for the program that really draws.
        const unsigned program = theShaderManager.GetBoundProgram();
        theShaderManager.SetShaderUniform("uInstancedRendering", 1);
        ApplyTransformUniforms(Matrix4());
        BindInstancedBlock(program);
        DrawInstanced(mesh, transforms);
        UnbindInstancedBlock();
        // Reset before the pop, while the shader that was given 1 is still bound; a later single
        // draw with it would otherwise take its transform from the block.
        theShaderManager.SetShaderUniform("uInstancedRendering", 0);
        if (solid)
        {
            theShaderManager.PopShader();
        }
        Renderer::DebugMarker("gvn RenderGraphicsCluster() Instanced");
    }

    if (doubleSided)
    {
        glEnable(GL_CULL_FACE);
    }
    Renderer::DebugMarker("gvn RenderGraphicsCluster() Complete");
}

// The grid is kept by pointer and has to live as long as it is set; null turns the split off. The
// biases are copied, so depthBias needs kCascades entries even with a null grid.
void RenderQueue::SetShadowReach(const ShadowCasterGrid* grid,
                                 const float depthBias[ShadowCasterGrid::kCascades], float normalOffset)
{
    mShadowReach = grid;
    std::copy(depthBias, depthBias + ShadowCasterGrid::kCascades, mShadowReachBias);
    // Only the size matters: a negative offset would shrink the boxes in FindSplitRuns instead of
    // growing them.
    mShadowReachOffset = std::abs(normalOffset);
}

// GatherClusters and RenderGraphic both rely on this test. It asks for one instance per graphic
// because the index runs are drawn without an instance count.
bool RenderQueue::DrawsShadowLookupSplit(const Graphic& graphic) const
{
    return graphic.IsShadowLookupSplit() && nullptr != mShadowReach && 1 == mInstancesPerGraphic;
}

// Draws the mesh in two sets of index runs, one with the shadow lookup and one without. Returns
// true if it drew; on false the caller draws the mesh whole.
bool RenderQueue::DrawShadowLookupSplit(const Graphic& graphic)
{
    if (!DrawsShadowLookupSplit(graphic))
    {
        return false;
    }
    // Where the split does not pay, the node is drawn whole, still after what stands on it.
    if (!SplitsShadowLookups())
    {
        mRunCounts[0].clear();
        mRunCounts[1].clear();
        return false;
    }
    const std::vector<AxisAlignedBox>* parts = GetVisualMeshPartBounds(graphic.GetMesh());
    VisualMesh* visual = GetVisualMesh(graphic.GetMesh());
    if (nullptr == parts || nullptr == visual || !visual->IsBuilt())
    {
        return false;
    }
    CountFrameSaving(FrameSaving::ShadowLookupSplit);
    FindSplitRuns(graphic.GetTransform(), *parts, visual->GetIndexCount());
    const ShaderHandle program = theShaderManager.GetBoundShader();
    for (int set = 0; set < 2; ++set)
    {
        theShaderManager.SetShaderUniform(program, gvnImplementation::kShadowLookupSkippedSwitch, set);
        // Set 0 holds the parts a shadow may reach and set 1 the rest, so the set's number is also
        // the value of the switch.
        visual->RenderIndexRuns(mRunCounts[set].data(), mRunOffsets[set].data(), mRunCounts[set].size());
    }
    // Other passes draw the node whole, with its lookup.
    theShaderManager.SetShaderUniform(program, gvnImplementation::kShadowLookupSkippedSwitch, 0);
    return true;
}

// Each part's world bounds, grown by the lookup's normal offset, ask the grid; consecutive parts with the
// same answer make one run of the index list.
void RenderQueue::FindSplitRuns(const Matrix4& transform, const std::vector<AxisAlignedBox>& parts, size_t indices)
{
    const size_t indicesPerPart = 3 * VisualMesh::kTrianglesPerPart;
    for (int set = 0; set < 2; ++set)
    {
        mRunCounts[set].clear();
        mRunOffsets[set].clear();
        mRunCounts[set].reserve(parts.size());
        mRunOffsets[set].reserve(parts.size());
    }
    int previous = -1;
    // Stops at the end of the index list even if there are bounds for more parts.
    for (size_t part = 0; part < parts.size() && part * indicesPerPart < indices; ++part)
    {
        AxisAlignedBox box = TransformBox(parts[part], transform);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The lookup point is shifted along the normal by up to this much, so a shadow just
            // outside the part can still matter.
            box.minimum[axis] -= mShadowReachOffset;
            box.maximum[axis] += mShadowReachOffset;
        }
        const int set = mShadowReach->MayShadow(box, mShadowReachBias) ? 0 : 1;
        const size_t first = part * indicesPerPart;
        // The last part may be short: with 300 indices per part and 700 in all, the parts hold
        // 300, 300 and 100.
        const int32 count = static_cast<int32>(std::min(indicesPerPart, indices - first));
        // Answers 0, 0, 1, 0 give set 0 two runs, parts 0 to 1 and part 3, and set 1 one run. The
        // start value -1 equals neither set, so the first part opens a run.
        if (set == previous)
        {
            mRunCounts[set].back() += count;
            continue;
        }
        mRunCounts[set].push_back(count);
        // The draw call takes byte offsets written as pointers: index 300 becomes 1200 with 32-bit
        // indices.
        mRunOffsets[set].push_back(reinterpret_cast<const void*>(first * sizeof(uint32)));
        previous = set;
    }
}

// Draws the transforms 256 at a time, each draw's copied into the ring and its block bound there. Without a
// buffer the draws are skipped: there is nowhere to put the transforms.
void RenderQueue::DrawInstanced(const MeshHandle& mesh, const std::vector<Matrix4>& transforms)
{
    if (!mInstances.HasBuffer())
    {
        return;
    }
    const uint32 instances = static_cast<uint32>(mInstancesPerGraphic);
    float* slots = mInstances.Records();
    uint32 used = 0;
    const auto draw = [&]()
    {
        // A transform is 16 floats, 64 bytes. 600 transforms make draws of 256, 256 and 88, the
        // last submitting 5632 bytes.
        mInstances.Submit(used * 64, 0);
        // 100 transforms at 2 instances per graphic are drawn as 200 instances.
        RenderMeshInstanced(mesh, used * instances);
        used = 0;
    };
    for (const Matrix4& transform : transforms)
    {
        if (kInstancedSlots == used)
        {
            draw();
        }
        WriteColumns(slots + 16 * used, transform);
        ++used;
    }
    if (0 != used)
    {
        draw();
    }
}

// The batch owns its combined mesh and has to give it back. A batch whose meshes were all unknown
// has none.
RenderQueue::StaticBatch::~StaticBatch()
{
    if (combined.IsValid())
    {
        Core::theMeshManager.DestroyMeshReference(combined);
    }
    visual.Assign(MeshHandle());
}

// The first mesh is copied and moved to world space to become the batch; later ones are appended
// with their own transform. A mesh the manager does not know is skipped.
void RenderQueue::StaticBatch::Append(const MeshHandle& mesh, const Matrix4& world)
{
    const Core::MeshData* data = Core::theMeshManager.GetMesh(mesh);
    if (nullptr == data)
    {
        return;
    }
    if (!combined.IsValid())
    {
        combined = Core::theMeshManager.CreateCopyOfMesh(mesh);
        Core::MeshData* copy = Core::theMeshManager.GetMesh(combined);
        if (nullptr == copy)
        {
            return;
        }
        copy->Transform(world);
        copy->vertices.reserve(std::max(copy->vertices.capacity(), kStaticBatchReserve));
        copy->indices.reserve(std::max(copy->indices.capacity(), kStaticBatchReserve));
        return;
    }
    if (Core::MeshData* batch = Core::theMeshManager.GetMesh(combined))
    {
        batch->AppendMesh(*data, world);
    }
}

// Called after the last Append, when the combined mesh holds all of the batch's geometry.
void RenderQueue::StaticBatch::Register()
{
    visual.Assign(MeshHandle());
    visual.Assign(combined);
}

// Replaces all batches with new ones made from the given graphics, which need not be in the queue.
// Transforms are baked into the vertices, so a static node that moves or changes material shows it
// only after another call.
void RenderQueue::BuildStaticBatches(const std::vector<Graphic*>& graphics)
{
    mStaticBatches.clear();
    for (const Graphic* graphic : graphics)
    {
        if (!graphic->IsStatic() || !graphic->GetMesh().IsValid())
        {
            continue;
        }
        // The mesh is not part of the key: different meshes with the same material and shader are
        // merged into one.
        const StaticBatchKey key(graphic->GetMaterial(), graphic->GetRenderShader().GetIndex());
        mStaticBatches[key].Append(graphic->GetMesh(), graphic->GetTransform());
    }
    for (auto& entry : mStaticBatches)
    {
        entry.second.Register();
    }
}

// Never destroyed: nodes that outlive everything else still leave the queue at exit.
RenderQueue& GetRenderQueue()
{
    static RenderQueue* queue = new RenderQueue();
    return *queue;
}

} // namespace Graphics
} // namespace Galvanor
