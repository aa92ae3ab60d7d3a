#pragma once

// The one place the 3D world is drawn. Every visible 3D Graphic holds one entry here. Each pass binds its
// target and shader and calls Render with a view matrix and a flag mask: the queue selects the nodes that
// carry the mask, sorts the opaque ones nearest first and the transparent ones farthest first, gathers
// opaque nodes sharing mesh, material and shader into clusters and draws each cluster with one instanced
// draw per 256 transforms, each draw's transforms copied into a ring of uniform data (InstanceRing) and
// its 16384-byte block bound there. Transparent nodes are drawn one by
// one, back faces before front faces, blended with premultiplied alpha. Static nodes are merged into
// static batches per material and shader. One queue per process (GetRenderQueue); main thread only, and
// Render is not re-entrant: its working lists are kept from frame to frame so steady frames allocate
// nothing.

#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_instance_ring.h"
#include "gvn/graphics/gvn_shadow_caster_grid.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/math/mv_matrix.h"

#include <map>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

struct RenderClusterKey
{
    uint32 mesh;
    uint32 material;
    uint32 shader;
};

class RenderQueue
{
public:
    // Transforms per instanced draw: the slots of the uniform block "ubInstancedObjectTransforms".
    static constexpr uint32 kInstancedSlots = 256;
    static constexpr uint32 kInstancedBufferBytes = kInstancedSlots * 64;

    RenderQueue();
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // A node is held at most once: false, and nothing changes, for a node already held here or in
    // another queue.
    bool AddGraphic(Graphic* graphic);
    // The last entry moves into the node's place; a node that is not held changes nothing.
    void RemoveGraphic(const Graphic* graphic);
    bool HasGraphic(const Graphic* graphic) const;
    const std::vector<Graphic*>& GetGraphics() const { return mGraphics; }

    void CreateGraphicsContext();
    void DestroyGraphicsContext();
    unsigned GetInstancedTransformBuffer() const { return mInstances.GetBuffer(); }
    const InstanceRing& GetInstanceRing() const { return mInstances; }

    // One pass: the nodes whose flags hold requiredFlags (0 selects all), each transform drawn
    // instancesPerGraphic times. Decals are drawn into the target between opaque and transparent nodes.
    void Render(const Moravel::Math::Matrix4& worldToView, Moravel::Graphics::RenderTarget* decalDepthTarget,
                const uint32& requiredFlags, int instancesPerGraphic);
    void RenderGraphic(Graphic& graphic);
    void RenderGraphicsCluster(const RenderClusterKey& key,
                               const std::vector<Moravel::Math::Matrix4>& transforms);

    // Rebuilds the static batches from the static nodes of the list.
    void BuildStaticBatches(const std::vector<Graphic*>& graphics);
    size_t GetStaticBatchCount() const { return mStaticBatches.size(); }
    // Calls visit with each static batch's merged mesh (placed in the world as it is); every pass draws them.
    template <typename Visit> void VisitStaticBatchMeshes(Visit visit) const
    {
        for (const auto& entry : mStaticBatches)
        {
            visit(entry.second.combined);
        }
    }

    void SetIgnoreMaterials(bool ignore) { mIgnoreMaterials = ignore; }
    void SetBatchingEnabled(bool enabled) { mBatchingEnabled = enabled; }
    int GetInstancesPerGraphic() const { return mInstancesPerGraphic; }

    // The processor's share of a pass, as Render makes it: the selection and depth sort, then the
    // clusters of the opaque nodes and the nodes drawn alone. Exposed for inspection and measurement.
    void SelectAndSort(const Moravel::Math::Matrix4& worldToView, uint32 requiredFlags);
    void GatherClusters();
    const std::vector<Graphic*>& GetOpaqueList() const { return mOpaque; }
    const std::vector<Graphic*>& GetTransparentList() const { return mTransparent; }
    const std::vector<Graphic*>& GetSingleList() const { return mSingles; }
    // The nodes drawn with their shadow lookup split (see SetShadowReach), after the clusters.
    const std::vector<Graphic*>& GetSplitList() const { return mSplits; }
    // The background nodes held back to the end of the opaque ones in the last pass.
    const std::vector<Graphic*>& GetBackgroundList() const { return mBackgrounds; }
    // The transforms gathered for a cluster in the last pass; null when there is none.
    const std::vector<Moravel::Math::Matrix4>* FindCluster(const RenderClusterKey& key) const;
    // Clusters that received transforms in the last pass, in drawing order.
    std::vector<RenderClusterKey> GetClusterKeys() const;

    // Nodes are drawn with their own shaders; the environment and shadow passes clear it around Render.
    bool useGraphicShaders;

    // The most clip volumes one pass culls against (the shadow cascades).
    static constexpr size_t kMaximumCullingVolumes = 4;
    // While set, Render leaves out every node whose bounding sphere lies wholly outside all of the volumes,
    // each given as a world-to-clip matrix (row vectors; inside is -w <= x, y, z <= w): the clipper would
    // have thrown all of its triangles away. Nodes whose vertices may move in the vertex stage are never
    // left out: animated ones, and those drawn with their own shader. More than the maximum keeps the
    // first ones; a count of 0 culls nothing.
    void SetCullingVolumes(const Moravel::Math::Matrix4* worldToClip, size_t count);
    void ClearCullingVolumes() { mCullingVolumeCount = 0; }
    // Whether the node would be left out by the volumes now set.
    bool IsCulled(const Graphic& graphic) const;

    // While set (by a pass that tests depth), opaque background nodes are drawn after all other opaque
    // nodes: the depth test then leaves out every pixel that something nearer covers, before the fragment
    // stage runs, and the picture is the one drawing them first gives. A pass without a depth buffer keeps
    // the order: there what is drawn last covers.
    void SetBackgroundsLast(bool last) { mBackgroundsLast = last; }
    bool AreBackgroundsLast() const { return mBackgroundsLast; }

    // While set (by the main pass), the nodes that split their shadow lookup (Graphic::SetShadowLookupSplit)
    // are drawn after the clusters, and where the split pays (SplitsShadowLookups) in two sets of their
    // mesh's parts: those on which the grid says a shadow can fall, with their program, and the rest with its
    // build that skips the lookup; elsewhere whole. depthBias is the lookup's bias per cascade; normalOffset
    // the farthest the lookup moves its point along the surface's normal, in world units. The grid is
    // borrowed until cleared.
    void SetShadowReach(const ShadowCasterGrid* grid, const float depthBias[ShadowCasterGrid::kCascades],
                        float normalOffset);
    void ClearShadowReach() { mShadowReach = nullptr; }
    // The index counts of the runs the last split node was drawn in, with its lookup or without it; none
    // when it was drawn whole.
    const std::vector<int32>& GetSplitRunCounts(bool withLookup) const
    {
        return mRunCounts[withLookup ? 0 : 1];
    }

    // While set, a pass that draws the nodes with the bound program (useGraphicShaders clear) draws the
    // opaque nodes that cannot be cut out with this program instead. The bound program discards fragments
    // whose alpha (vertex colour x "uMaterialColor" x albedo texture) is below cutOutAlpha; the given one
    // must compute what the bound one does for every fragment it keeps. Without a discard, a software
    // rasteriser tests depth before it runs the fragment stage.
    void SetSolidShader(const ShaderHandle& shader, float cutOutAlpha);
    void ClearSolidShader() { mSolidShader = InvalidShaderHandle(); }
    // True when no fragment of the mesh drawn with the material can have alpha below cutOutAlpha: the
    // smallest vertex alpha times the tint's alpha times the albedo texture's smallest alpha reaches it.
    static bool CannotBeCutOut(const MeshHandle& mesh, const MaterialHandle& material, float cutOutAlpha);

private:
    // The merged mesh of the static nodes sharing one material and shader.
    struct StaticBatch
    {
        StaticBatch() = default;
        ~StaticBatch();
        StaticBatch(const StaticBatch&) = delete;
        StaticBatch& operator=(const StaticBatch&) = delete;

        void Append(const MeshHandle& mesh, const Moravel::Math::Matrix4& world);
        void Register();

        MeshHandle combined;
        VisualMeshHandle visual;
    };
    using StaticBatchKey = std::pair<uint32, uint32>;
    // Clusters of opaque materials come before those of transparent ones, then by mesh, material and
    // shader. The transparency is taken when the cluster is made, so a material reloaded with the other
    // setting cannot break the table's order.
    struct OrderedKey
    {
        bool transparent;
        RenderClusterKey key;
        bool operator<(const OrderedKey& other) const;
    };
    // A cluster's transforms of the current pass, and how many passes in a row it has had none.
    struct Cluster
    {
        std::vector<Moravel::Math::Matrix4> transforms;
        uint32 idlePasses = 0;
    };
    using ClusterTable = std::map<OrderedKey, Cluster>;

    // The cluster of the key, made from a spare table entry where there is one.
    std::vector<Moravel::Math::Matrix4>& ClusterTransforms(const OrderedKey& key);
    void RetireCluster(ClusterTable::iterator& entry);

    void RenderOpaque();
    void RenderTransparent();
    void BindInstancedBlock(unsigned program) const;
    void UnbindInstancedBlock() const;
    void DrawInstanced(const MeshHandle& mesh, const std::vector<Moravel::Math::Matrix4>& transforms);
    bool DrawsShadowLookupSplit(const Graphic& graphic) const;
    // False when the node is not drawn split (then it is drawn whole).
    bool DrawShadowLookupSplit(const Graphic& graphic);
    void FindSplitRuns(const Moravel::Math::Matrix4& transform, const std::vector<AxisAlignedBox>& parts,
                       size_t indices);
    bool DrawsWithSolidShader(const MeshHandle& mesh, const MaterialHandle& material) const;

    std::vector<Graphic*> mGraphics;
    int mInstancesPerGraphic;
    bool mIgnoreMaterials;
    bool mBatchingEnabled;
    InstanceRing mInstances;
    std::vector<Graphic*> mOpaque;
    std::vector<Graphic*> mTransparent;
    std::vector<Graphic*> mSingles;
    std::vector<Graphic*> mSplits;
    std::vector<Graphic*> mBackgrounds;
    // The one identity transform a static batch is drawn with.
    const std::vector<Moravel::Math::Matrix4> mIdentity;
    ClusterTable mClusters;
    // Entries of clusters that went idle, kept with their storage so that a mesh coming back into view
    // after a while costs no allocation (a steady frame allocates nothing).
    std::vector<ClusterTable::node_type> mSpareClusters;
    std::map<StaticBatchKey, StaticBatch> mStaticBatches;
    // Six planes (a, b, c, d; inside where a x + b y + c z + d >= 0) per culling volume.
    float mCullingPlanes[kMaximumCullingVolumes][6][4];
    size_t mCullingVolumeCount;
    bool mBackgroundsLast;
    ShaderHandle mSolidShader;
    float mSolidCutOutAlpha;
    const ShadowCasterGrid* mShadowReach;
    float mShadowReachBias[ShadowCasterGrid::kCascades];
    float mShadowReachOffset;
    // The runs of a split node's index list, for its parts with the lookup ([0]) and without it ([1]): index
    // counts and byte offsets, kept from frame to frame.
    std::vector<int32> mRunCounts[2];
    std::vector<const void*> mRunOffsets[2];
};

RenderQueue& GetRenderQueue();

} // namespace Graphics
} // namespace Galvanor
