/*
 * Checks how a render queue picks, orders and groups its nodes. The fixture owns a queue, one
 * triangle mesh and the nodes; a test adds nodes at chosen depths, calls SelectAndSort with a view
 * matrix and a flag mask, and reads the opaque and transparent lists. GatherClusters works on the
 * result of the last SelectAndSort, so the cluster tests call the two in that order on each pass.
 * Clusters live on between passes, which is why some tests run several passes and look at storage,
 * sizes and leftovers.
 */
#include "gvn/graphics/gvn_render_queue.h"
#include "support/mesh_fixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::Graphic;
using Galvanor::Graphics::Material;
using Galvanor::Graphics::MeshHandle;
using Galvanor::Graphics::RenderClusterKey;
using Galvanor::Graphics::RenderQueue;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::MakeVertex;
namespace Graphics = Galvanor::Graphics;

// Nodes on a queue of the test's own, so the process-wide queue's other nodes stay out of the picture.
class RenderQueueSelectionTest : public ::testing::Test
{
protected:
    // One triangle is enough, since these tests compare handles and transforms and never draw. The
    // reference got here is held until the destructor gives it back.
    RenderQueueSelectionTest()
        : mMesh(theMeshManager.CreateMeshFromData(
              {MakeVertex(0, 0, 0), MakeVertex(1, 0, 0), MakeVertex(0, 1, 0)}, {0, 1, 2}, 1))
    {
    }
    ~RenderQueueSelectionTest() override
    {
        // The nodes go first, so that none of them still names the mesh when its reference is
        // given back.
        mNodes.clear();
        theMeshManager.DestroyMeshReference(mMesh);
    }

    // A node of our queue with the mesh, placed at z.
    Graphic* AddNode(float z,
                     Moravel::Core::uint32 flags = Graphics::CastsShadows | Graphics::InEnvironmentMaps)
    {
        mNodes.push_back(std::make_unique<Graphic>(mQueue));
        Graphic* node = mNodes.back().get();
        node->SetMesh(mMesh);
        node->SetTransform(Moravel::Math::CreateTranslationMatrix(0, 0, z));
        // Clears whatever flags the node has by now, so it carries exactly the flags asked for;
        // with 0 it has none and passes only a mask of 0.
        node->RemoveFlags(0xFFFFFFFF);
        node->AddFlags(flags);
        return node;
    }

    // Declared before mNodes and so destroyed after it: the queue still exists whenever a node
    // goes away.
    RenderQueue mQueue;
    MeshHandle mMesh;
    // Held by pointer, so the Graphic* that AddNode returned stays valid when the vector grows.
    std::vector<std::unique_ptr<Graphic>> mNodes;
};

TEST_F(RenderQueueSelectionTest, MasksSelectNodesAndTransparentOnesGoApart)
{
    Graphic* plain = AddNode(-1, 0);
    Graphic* shadow = AddNode(-2, Graphics::CastsShadows);
    Graphic* environment = AddNode(-3, Graphics::InEnvironmentMaps);
    Graphic* glass = AddNode(-4, Graphics::Transparent | Graphics::CastsShadows);
    // Has both flags and would pass each mask below, yet stands in no expected list: MakeStatic
    // takes it out of the selection.
    Graphic* fixed = AddNode(-5, Graphics::CastsShadows | Graphics::InEnvironmentMaps);
    fixed->MakeStatic();

    struct Case
    {
        Moravel::Core::uint32 mask;
        std::vector<Graphic*> opaque;
        std::vector<Graphic*> transparent;
    };
    // A node passes when it has every flag of the mask. Mask 0 lets all the nodes but the static
    // one through; with both flags asked for, each of the others lacks at least one, so both lists
    // are empty.
    const Case cases[] = {
        {0, {plain, shadow, environment}, {glass}},
        {Graphics::CastsShadows, {shadow}, {glass}},
        {Graphics::InEnvironmentMaps, {environment}, {}},
        {Graphics::CastsShadows | Graphics::InEnvironmentMaps, {}, {}},
    };
    // The same queue runs through the masks in turn, so a list that kept entries of the pass
    // before would fail here.
    for (const Case& pass : cases)
    {
        mQueue.SelectAndSort(Matrix4(), pass.mask);
        EXPECT_EQ(pass.opaque, mQueue.GetOpaqueList()) << "mask " << pass.mask;
        EXPECT_EQ(pass.transparent, mQueue.GetTransparentList()) << "mask " << pass.mask;
    }
}

TEST_F(RenderQueueSelectionTest, OpaqueNodesSortNearestFirstAndTransparentOnesFarthestFirst)
{
    // A camera at z = 10 looking down -z: view depth = z - 10.
    Graphic* middle = AddNode(0);
    Graphic* near = AddNode(5);
    Graphic* far = AddNode(-20);
    Graphic* glassNear = AddNode(4, Graphics::Transparent);
    Graphic* glassFar = AddNode(-9, Graphics::Transparent);
    Graphic* glassMiddle = AddNode(1, Graphics::Transparent);
    // With this view the opaque nodes lie at depths -10, -5 and -30 and the glass ones at -6, -19
    // and -9, in the order they were added; neither group was added in its expected order.
    const Matrix4 view = Moravel::Math::CreateTranslationMatrix(0, 0, -10);

    mQueue.SelectAndSort(view, 0);
    EXPECT_EQ((std::vector<Graphic*>{near, middle, far}), mQueue.GetOpaqueList());
    EXPECT_EQ((std::vector<Graphic*>{glassFar, glassMiddle, glassNear}), mQueue.GetTransparentList());

    // Turned round (looking down +z from z = -30) the order reverses.
    Matrix4 turned = Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), 3.14159265f);
    turned.m[14] = -30;
    Matrix4 backwards;
    const Matrix4 position = Moravel::Math::CreateTranslationMatrix(0, 0, 30);
    // The half turn about y negates z, so the view depth is a constant minus z whatever the
    // translations add. The node at -20 now has the greatest depth value and comes first, the one
    // at 5 the smallest.
    Moravel::Math::MultiplyMatrices(&backwards, &position, &turned);
    mQueue.SelectAndSort(backwards, 0);
    EXPECT_EQ((std::vector<Graphic*>{far, middle, near}), mQueue.GetOpaqueList());
}

TEST_F(RenderQueueSelectionTest, OpaqueNodesGatherIntoClustersByMeshMaterialAndShader)
{
    for (int index = 0; index < 300; ++index)
    {
        // Depths run from 0 to -49 and the run repeats six times, so the nodes arrive out of depth
        // order and with ties.
        AddNode(-static_cast<float>(index % 50));
    }
    Material tinted(Moravel::Graphics::Color(0xFF00FF00), Moravel::Graphics::TextureHandle());
    const Graphics::MaterialHandle green = Graphics::AddOrReplaceMaterial("render queue test green", tinted);
    Material glass(Moravel::Graphics::Color(0x80FFFFFF), Moravel::Graphics::TextureHandle());
    glass.SetTransparent(true);
    const Graphics::MaterialHandle clear = Graphics::AddOrReplaceMaterial("render queue test glass", glass);
    Graphic* greenNode = AddNode(-3);
    greenNode->SetMaterial(green);
    // Transparent by its material but not by its flags (as after a material reload): still opaque-listed,
    // its cluster drawn after the others.
    Graphic* staleNode = AddNode(-2);
    staleNode->SetMaterial(clear);
    staleNode->RemoveFlags(Graphics::Transparent);
    Graphic* meshless = AddNode(-1);
    meshless->SetMesh(MeshHandle());

    mQueue.SelectAndSort(Matrix4(), 0);
    mQueue.GatherClusters();
    // The plain nodes never got a material or a shader, so their key carries the invalid handles.
    const RenderClusterKey plainKey{mMesh.GetIndex(), Graphics::InvalidMaterialHandle(),
                                    Graphics::InvalidShaderHandle().GetIndex()};
    const RenderClusterKey greenKey{mMesh.GetIndex(), green, Graphics::InvalidShaderHandle().GetIndex()};
    const RenderClusterKey staleKey{mMesh.GetIndex(), clear, Graphics::InvalidShaderHandle().GetIndex()};
    const std::vector<RenderClusterKey> keys = mQueue.GetClusterKeys();
    ASSERT_EQ(3u, keys.size()) << "the node without a mesh makes no cluster";
    EXPECT_EQ(green, keys[0].material) << "by material handle, the default one last among opaque materials";
    EXPECT_EQ(Graphics::InvalidMaterialHandle(), keys[1].material);
    EXPECT_EQ(clear, keys[2].material) << "transparent materials sort last";
    ASSERT_NE(nullptr, mQueue.FindCluster(plainKey));
    ASSERT_NE(nullptr, mQueue.FindCluster(greenKey));
    ASSERT_NE(nullptr, mQueue.FindCluster(staleKey));
    const std::vector<Matrix4>& plain = *mQueue.FindCluster(plainKey);
    ASSERT_EQ(300u, plain.size());
    for (size_t index = 1; index < plain.size(); ++index)
    {
        // m[14] is the node's z: from 0 down to -49 it may fall or stay equal, but not rise.
        ASSERT_GE(plain[index - 1].m[14], plain[index].m[14]) << "the depth order holds within a cluster";
    }
    EXPECT_EQ(1u, mQueue.FindCluster(greenKey)->size());
    // Empty even though the queue holds an opaque node without a mesh: that node is not moved to
    // this list either.
    EXPECT_TRUE(mQueue.GetSingleList().empty());

    // A cluster gone from the next pass is found no more; the others keep their storage.
    greenNode->SetVisible(false);
    // Read before the next pass, since plain refers to the queue's own vector, which the next
    // gathering refills.
    const size_t capacity = plain.capacity();
    mQueue.SelectAndSort(Matrix4(), 0);
    mQueue.GatherClusters();
    EXPECT_EQ(nullptr, mQueue.FindCluster(greenKey));
    // An unchanged capacity shows that the 300 transforms went into the room already there.
    EXPECT_EQ(capacity, mQueue.FindCluster(plainKey)->capacity());
}

// A cluster idle for long is retired, and its table entry serves the next new cluster: whatever key that
// is, it sorts in its place and holds only its own transforms.
TEST_F(RenderQueueSelectionTest, ARetiredClusterServesTheNextNewOneWithNothingLeftOver)
{
    Material red(Moravel::Graphics::Color(0xFFFF0000), Moravel::Graphics::TextureHandle());
    const Graphics::MaterialHandle redHandle = Graphics::AddOrReplaceMaterial("render queue test red", red);
    Material blue(Moravel::Graphics::Color(0xFF0000FF), Moravel::Graphics::TextureHandle());
    const Graphics::MaterialHandle blueHandle = Graphics::AddOrReplaceMaterial("render queue test blue", blue);
    // Only the material differs between the clusters of this test; mesh and default shader are
    // shared, so the material alone decides their order.
    const auto keyOf = [this](Graphics::MaterialHandle material) {
        return RenderClusterKey{mMesh.GetIndex(), material, Graphics::InvalidShaderHandle().GetIndex()};
    };
    AddNode(-1);
    Graphic* redNode = AddNode(-2);
    redNode->SetMaterial(redHandle);
    AddNode(-3)->SetMaterial(redHandle);
    mQueue.SelectAndSort(Matrix4(), 0);
    mQueue.GatherClusters();
    ASSERT_EQ(2u, mQueue.FindCluster(keyOf(redHandle))->size());

    redNode->SetVisible(false);
    // mNodes.back() is the red node at -3, so from here on no visible node belongs to the red
    // cluster.
    mNodes.back()->SetVisible(false);
    for (int pass = 0; pass < 100; ++pass)
    {
        mQueue.SelectAndSort(Matrix4(), 0);
        mQueue.GatherClusters();
    }
    EXPECT_EQ(nullptr, mQueue.FindCluster(keyOf(redHandle)));
    // Only the cluster of the default material is left.
    EXPECT_EQ(1u, mQueue.GetClusterKeys().size());

    Graphic* blueNode = AddNode(-4);
    blueNode->SetMaterial(blueHandle);
    // Red comes back in the same pass in which blue is new, while the retired entry last held two
    // red transforms.
    redNode->SetVisible(true);
    // The second pass checks that the clusters, once set up again, gather the same content.
    for (int pass = 0; pass < 2; ++pass)
    {
        mQueue.SelectAndSort(Matrix4(), 0);
        mQueue.GatherClusters();
        const std::vector<RenderClusterKey> keys = mQueue.GetClusterKeys();
        ASSERT_EQ(3u, keys.size());
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const RenderClusterKey& a, const RenderClusterKey& b) {
            return a.material < b.material;
        })) << "by material handle";
        ASSERT_NE(nullptr, mQueue.FindCluster(keyOf(blueHandle)));
        ASSERT_EQ(1u, mQueue.FindCluster(keyOf(blueHandle))->size());
        EXPECT_FLOAT_EQ(-4.0f, mQueue.FindCluster(keyOf(blueHandle))->front().m[14]);
        // One and not two, since the red node at -3 is still hidden.
        ASSERT_EQ(1u, mQueue.FindCluster(keyOf(redHandle))->size());
        EXPECT_FLOAT_EQ(-2.0f, mQueue.FindCluster(keyOf(redHandle))->front().m[14]);
    }
}

} // namespace
