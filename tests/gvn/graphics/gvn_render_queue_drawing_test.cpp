#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_sky.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "gvn/graphics/gvn_visualization.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/draw_call_counter.h"
#include "support/instanced_colour_shader.h"
#include "support/internal_shader_drawing.h"
#include "support/mesh_fixtures.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::Graphic;
using Galvanor::Graphics::RenderQueue;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::DrawCallCounter;
using VantorraTest::MakeVertex;
using VantorraTest::PixelIs;
namespace Graphics = Galvanor::Graphics;

// Squares of side kSide at the origin, front-facing towards the viewer; the screen shows x and y from -1
// to 1.
const float kSide = 0.05f;

// Draws through a queue of the test's own, with the identity camera (world x and y are the screen's).
class RenderQueueDrawingTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        mQueue.CreateGraphicsContext();
        mSquare = theMeshManager.CreateMeshFromData({MakeVertex(0, 0, 0), MakeVertex(kSide, 0, 0),
                                                     MakeVertex(kSide, kSide, 0), MakeVertex(0, kSide, 0)},
                                                    {0, 1, 2, 0, 2, 3}, 1);
        mShader = MakeShader(VantorraTest::kMaterialColorFragmentShader,
                             VantorraTest::kInstancedColourVertexShader);
        Graphics::SetViewToProjection(Matrix4::Identity());
        Graphics::SetWorldToView(Matrix4::Identity());
    }
    void TearDown() override
    {
        mNodes.clear();
        theMeshManager.DestroyMeshReference(mSquare);
        mQueue.DestroyGraphicsContext();
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        InternalShaderTest::TearDown();
    }

    Graphic* AddSquare(float x, float y, Graphics::MaterialHandle material)
    {
        mNodes.push_back(std::make_unique<Graphic>(mQueue));
        Graphic* node = mNodes.back().get();
        node->SetMesh(mSquare);
        node->SetMaterial(material);
        node->SetTransform(Moravel::Math::CreateTranslationMatrix(x, y, 0));
        return node;
    }

    // The pass as a scene makes it: its shader bound, then the queue rendered with mask 0.
    void RenderPass(int instancesPerGraphic = 1)
    {
        theShaderManager.PushShader(mShader);
        mQueue.Render(Matrix4::Identity(), nullptr, 0, instancesPerGraphic);
        theShaderManager.PopShader();
    }

    // The pixel whose centre shows the world point (x, y).
    int PixelX(float x) { return static_cast<int>((x + 1.0f) * 0.5f * Context().Width()); }
    int PixelY(float y) { return static_cast<int>((1.0f - y) * 0.5f * Context().Height()); }

    RenderQueue mQueue;
    Galvanor::Core::MeshHandle mSquare;
    Graphics::ShaderHandle mShader;
    std::vector<std::unique_ptr<Graphic>> mNodes;
};

Graphics::MaterialHandle TintedMaterial(const char* name, Moravel::Core::uint32 tint, bool transparent)
{
    Graphics::Material material{Moravel::Graphics::Color(tint), Moravel::Graphics::TextureHandle()};
    material.SetTransparent(transparent);
    return Graphics::AddOrReplaceMaterial(name, material);
}

TEST_F(RenderQueueDrawingTest, ThreeHundredSquaresOfOneMeshTakeTwoInstancedDraws)
{
    const Graphics::MaterialHandle green = TintedMaterial("queue drawing green", 0xFF00FF00, false);
    for (int index = 0; index < 300; ++index)
    {
        AddSquare(-0.95f + 0.1f * static_cast<float>(index % 20),
                  -0.75f + 0.1f * static_cast<float>(index / 20), green);
    }
    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ((std::vector<int>{256, 44}), counter.Instances());

    // Every square shows, those of the second draw too, and the gaps between them stay clear.
    for (int index : {0, 19, 255, 256, 280, 299})
    {
        const float x = -0.95f + 0.1f * static_cast<float>(index % 20) + kSide / 2;
        const float y = -0.75f + 0.1f * static_cast<float>(index / 20) + kSide / 2;
        EXPECT_TRUE(PixelIs(Context(), PixelX(x), PixelY(y), 0, 255, 0)) << "square " << index;
        EXPECT_TRUE(PixelIs(Context(), PixelX(x + 0.05f), PixelY(y), 0, 0, 0))
            << "gap after square " << index;
    }

    counter.Reset();
    RenderPass(4);
    EXPECT_EQ((std::vector<int>{1024, 176}), counter.Instances()) << "four instances per transform";

    mNodes.resize(256);
    counter.Reset();
    RenderPass();
    EXPECT_EQ((std::vector<int>{256}), counter.Instances()) << "exactly 256 transforms make one draw";
}

// Culling: a node whose bounding sphere lies wholly outside every volume is left out; one inside a volume,
// or reaching into one, is drawn; without volumes every node is drawn.
TEST_F(RenderQueueDrawingTest, CullingLeavesOutOnlyNodesOutsideEveryVolume)
{
    const Graphics::MaterialHandle green = TintedMaterial("queue culling green", 0xFF00FF00, false);
    AddSquare(0.5f, 0.5f, green);
    AddSquare(3.0f, 0.0f, green);
    // Its left half lies inside the screen's right edge.
    AddSquare(1.0f - kSide * 0.5f, -0.5f, green);
    const Matrix4 screen = Matrix4::Identity();
    DrawCallCounter counter;
    mQueue.SetCullingVolumes(&screen, 1);
    RenderPass();
    EXPECT_EQ((std::vector<int>{2}), counter.Instances()) << "the square at x 3 is left out";
    EXPECT_TRUE(PixelIs(Context(), PixelX(0.5f + kSide / 2), PixelY(0.5f + kSide / 2), 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), PixelX(1.0f - kSide / 4), PixelY(-0.5f + kSide / 2), 0, 255, 0))
        << "the square on the edge is drawn";
    EXPECT_TRUE(mQueue.IsCulled(*mNodes[1]));
    EXPECT_FALSE(mQueue.IsCulled(*mNodes[2]));

    // A second volume, the screen moved 3 to the right, takes the far square in; the first volume still
    // holds the others.
    const Matrix4 volumes[2] = {screen, Moravel::Math::CreateTranslationMatrix(-3.0f, 0.0f, 0.0f)};
    counter.Reset();
    mQueue.SetCullingVolumes(volumes, 2);
    RenderPass();
    EXPECT_EQ((std::vector<int>{3}), counter.Instances());

    // Behind the volume's far plane is outside too.
    mNodes[1]->SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.0f, 2.0f));
    counter.Reset();
    mQueue.SetCullingVolumes(&screen, 1);
    RenderPass();
    EXPECT_EQ((std::vector<int>{2}), counter.Instances());

    mQueue.ClearCullingVolumes();
    counter.Reset();
    RenderPass();
    EXPECT_EQ((std::vector<int>{3}), counter.Instances()) << "no volumes, no culling";
}

// A node drawn with a shader of its own may move its vertices anywhere: it is never left out while the
// queue draws with the nodes' shaders, and is culled like any other while a pass draws with its own.
TEST_F(RenderQueueDrawingTest, NodesWithTheirOwnShaderAreCulledOnlyUnderThePassShader)
{
    const Graphics::MaterialHandle green = TintedMaterial("queue culling own shader", 0xFF00FF00, false);
    Graphic* outside = AddSquare(3.0f, 0.0f, green);
    outside->SetShader(mShader);
    const Matrix4 screen = Matrix4::Identity();
    mQueue.SetCullingVolumes(&screen, 1);
    EXPECT_FALSE(mQueue.IsCulled(*outside));
    mQueue.useGraphicShaders = false;
    EXPECT_TRUE(mQueue.IsCulled(*outside));
    mQueue.useGraphicShaders = true;
    mQueue.ClearCullingVolumes();
    EXPECT_FALSE(mQueue.IsCulled(*outside));
}

// A pass with a discarding program of its own draws the opaque nodes that cannot be cut out with the solid
// program: those whose smallest vertex alpha x tint alpha x texture alpha reaches the threshold. Here the
// pass program shows the material colour and the solid one blue.
TEST_F(RenderQueueDrawingTest, NodesThatCannotBeCutOutDrawWithTheSolidProgram)
{
    const Graphics::ShaderHandle solid = MakeShader("#version 150\nout vec4 finalFragColor;\nvoid main() { "
                                                    "finalFragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n",
                                                    VantorraTest::kInstancedColourVertexShader);
    const Moravel::Core::uint32 halfTransparent[2] = {0xFFFFFFFFu, 0x00FFFFFFu};
    const Moravel::Graphics::TextureHandle cutOut =
        Moravel::Graphics::theTextureManager.CreateTextureFromPixelData(2, 1, Moravel::Graphics::ColorARGB8,
                                                                        halfTransparent, false);
    Graphics::Material textured{Moravel::Graphics::Color(0xFF00FF00u), cutOut};
    const Galvanor::Core::MeshHandle faint = theMeshManager.CreateMeshFromData(
        {VantorraTest::MakeVertex(0, 0, 0), VantorraTest::MakeVertex(kSide, 0, 0),
         VantorraTest::MakeVertex(kSide, kSide, 0), VantorraTest::MakeVertex(0, kSide, 0)},
        {0, 1, 2, 0, 2, 3}, 1);
    for (Galvanor::Core::MeshVertex& vertex : theMeshManager.GetMesh(faint)->vertices)
    {
        vertex.color = 0x80FFFFFFu;
    }
    struct Case
    {
        const char* what;
        Graphics::MaterialHandle material;
        bool faintVertices;
        bool solid;
    };
    const Case cases[] = {
        {"opaque", TintedMaterial("solid opaque", 0xFF00FF00u, false), false, true},
        {"tint alpha below the threshold", TintedMaterial("solid faint tint", 0x3000FF00u, false), false,
         false},
        {"a transparent texel", Graphics::AddOrReplaceMaterial("solid cut-out texture", textured), false,
         false},
        {"vertex and tint alpha just above", TintedMaterial("solid just above", 0x8000FF00u, false), true,
         true},
        {"vertex and tint alpha just below", TintedMaterial("solid just below", 0x7F00FF00u, false), true,
         false},
    };
    std::vector<float> xs;
    for (const Case& entry : cases)
    {
        xs.push_back(-0.9f + 0.3f * static_cast<float>(xs.size()));
        Graphic* node = AddSquare(xs.back(), 0.0f, entry.material);
        if (entry.faintVertices)
        {
            node->SetMesh(faint);
        }
        EXPECT_EQ(entry.solid, RenderQueue::CannotBeCutOut(node->GetMesh(), entry.material, 0.25f))
            << entry.what;
    }
    // Drawn as clusters, then node by node; with the nodes' own shaders in use, or without the solid program,
    // everything goes through the pass program.
    const auto expectColours = [&](bool solidInUse, const char* pass)
    {
        for (size_t index = 0; index < xs.size(); ++index)
        {
            const VantorraTest::Pixel pixel =
                Context().ReadPixel(PixelX(xs[index] + kSide / 2), PixelY(kSide / 2));
            const bool blue = solidInUse && cases[index].solid;
            EXPECT_EQ(blue ? 255 : 0, pixel.blue) << pass << ": " << cases[index].what;
            EXPECT_EQ(blue, 0 == pixel.green) << pass << ": " << cases[index].what;
        }
    };
    mQueue.SetSolidShader(solid, 0.25f);
    mQueue.useGraphicShaders = false;
    RenderPass();
    expectColours(true, "clusters");
    mScope.ClearScreen();
    mQueue.SetBatchingEnabled(false);
    RenderPass();
    expectColours(true, "node by node");
    mQueue.SetBatchingEnabled(true);
    mScope.ClearScreen();
    mQueue.useGraphicShaders = true;
    RenderPass();
    expectColours(false, "the nodes' own shaders");
    mScope.ClearScreen();
    mQueue.useGraphicShaders = false;
    mQueue.ClearSolidShader();
    RenderPass();
    expectColours(false, "no solid program");
    mQueue.useGraphicShaders = true;

    // Unknown content counts as possibly cut out: a texture drawn into, a mesh that is not registered.
    Graphics::Material drawn{
        Moravel::Graphics::Color(0xFFFFFFFFu),
        Moravel::Graphics::theTextureManager.CreateRenderTexture(2, 2, Moravel::Graphics::ColorARGB8)};
    EXPECT_FALSE(
        RenderQueue::CannotBeCutOut(faint, Graphics::AddOrReplaceMaterial("solid drawn", drawn), 0.1f));
    EXPECT_TRUE(RenderQueue::CannotBeCutOut(mSquare, Graphics::InvalidMaterialHandle(), 0.25f));
    mNodes.clear();
    EXPECT_FALSE(RenderQueue::CannotBeCutOut(mSquare, Graphics::InvalidMaterialHandle(), 0.25f));
    Moravel::Graphics::theTextureManager.DestroyTexture(drawn.GetAlbedoTexture());
    Moravel::Graphics::theTextureManager.DestroyTexture(cutOut);
    theMeshManager.DestroyMeshReference(faint);
}

// A background node (here a red wall at the far end, listed first) goes after the other opaque nodes while the
// pass says it tests depth: the picture is the same, and the depth test lets through only the wall's samples
// that nothing covers. Without the switch (a pass without depth, as the environment faces are) the order is
// kept.
TEST_F(RenderQueueDrawingTest, BackgroundNodesGoLastWhereThePassTestsDepth)
{
    const Graphics::MaterialHandle red = TintedMaterial("queue background red", 0xFFFF0000, false);
    const Graphics::MaterialHandle green = TintedMaterial("queue background green", 0xFF00FF00, false);
    Graphic* wall = AddSquare(-1.0f, -1.0f, red);
    Matrix4 far = Moravel::Math::CreateScaleMatrix(2.0f / kSide, 2.0f / kSide, 1.0f);
    far.m[12] = -1.0f;
    far.m[13] = -1.0f;
    far.m[14] = 0.99f;
    wall->SetTransform(far);
    wall->SetBackground(true);
    Graphic* square = AddSquare(0.0f, 0.0f, green);
    square->SetTransform(Moravel::Math::CreateScaleMatrix(8.0f, 8.0f, 1.0f));
    EXPECT_FALSE(square->IsBackground());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    GLuint query = 0;
    glGenQueries(1, &query);
    const auto samplesOfPass = [&](bool backgroundsLast) {
        mScope.ClearScreen();
        mQueue.SetBackgroundsLast(backgroundsLast);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        RenderPass();
        glEndQuery(GL_SAMPLES_PASSED);
        mQueue.SetBackgroundsLast(false);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        return samples;
    };
    const GLuint inOrder = samplesOfPass(false);
    EXPECT_TRUE(mQueue.GetBackgroundList().empty());
    const std::vector<std::uint8_t> picture = Context().ReadPixels();
    const GLuint wallLast = samplesOfPass(true);
    ASSERT_EQ(1u, mQueue.GetBackgroundList().size());
    EXPECT_EQ(wall, mQueue.GetBackgroundList()[0]);
    EXPECT_TRUE(picture == Context().ReadPixels()) << "the same picture";
    EXPECT_TRUE(PixelIs(Context(), PixelX(kSide), PixelY(kSide), 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), PixelX(-0.5f), PixelY(-0.5f), 255, 0, 0));
    // The square covers (8 x kSide)^2 of the screen's 4 square units.
    const double squareShare = (8.0 * kSide) * (8.0 * kSide) / 4.0;
    const double pixels = static_cast<double>(Context().Width()) * Context().Height();
    EXPECT_NEAR(static_cast<double>(inOrder - wallLast), squareShare * pixels, 0.05 * squareShare * pixels)
        << "in order " << inOrder << ", wall last " << wallLast;
    mQueue.SetBatchingEnabled(false);
    EXPECT_EQ(wallLast, samplesOfPass(true)) << "node by node as well";
    mQueue.SetBatchingEnabled(true);
    glDeleteQueries(1, &query);

    // Without depth the order shows: the wall's cluster comes first and the square covers it; held back to
    // the end, the wall covers the square.
    glDisable(GL_DEPTH_TEST);
    mScope.ClearScreen();
    RenderPass();
    EXPECT_TRUE(PixelIs(Context(), PixelX(kSide), PixelY(kSide), 0, 255, 0));
    mScope.ClearScreen();
    mQueue.SetBackgroundsLast(true);
    RenderPass();
    mQueue.SetBackgroundsLast(false);
    EXPECT_TRUE(PixelIs(Context(), PixelX(kSide), PixelY(kSide), 255, 0, 0));
}

TEST_F(RenderQueueDrawingTest, ATransparentSquareBlendsOverTheOpaqueOnes)
{
    // Culling on, as in the scene, so the back-face pass of a transparent square draws nothing here. The 2D
    // pass set clockwise front faces; the squares wind counter-clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // Half-transparent red, premultiplied; listed first, yet drawn after the opaque square it covers.
    const Graphics::MaterialHandle glass = TintedMaterial("queue drawing glass", 0x80800000, true);
    const Graphics::MaterialHandle green = TintedMaterial("queue drawing green", 0xFF00FF00, false);
    Graphic* pane = AddSquare(0.0f, 0.0f, glass);
    pane->SetTransform(Moravel::Math::CreateScaleMatrix(4, 4, 1));
    AddSquare(0.0f, 0.0f, green);
    EXPECT_TRUE(pane->HasFlags(Graphics::Transparent));

    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ(3u, counter.Count()) << "one cluster, then the transparent square twice";
    EXPECT_TRUE(PixelIs(Context(), PixelX(kSide / 2), PixelY(kSide / 2), 128, 128, 0, 3)) << "over the green";
    EXPECT_TRUE(PixelIs(Context(), PixelX(kSide * 3), PixelY(kSide * 3), 128, 0, 0, 3))
        << "over the clear colour";
    EXPECT_TRUE(PixelIs(Context(), PixelX(-kSide), PixelY(-kSide), 0, 0, 0)) << "outside the pane";
    GLint blending = GL_TRUE;
    glGetIntegerv(GL_BLEND, &blending);
    EXPECT_EQ(GL_FALSE, blending) << "blending is switched off again";
}

TEST_F(RenderQueueDrawingTest, NodesWithTheirOwnShaderAndUniformsAreDrawnAlone)
{
    const Graphics::MaterialHandle green = TintedMaterial("queue drawing green", 0xFF00FF00, false);
    AddSquare(-0.5f, 0.0f, green);
    Graphic* own = AddSquare(0.5f, 0.0f, green);
    // A uniform the material does not set: the material is applied after the node's own uniforms.
    own->SetShader(
        MakeShader("#version 150\nuniform vec4 uTestColor;\nin vec4 colour;\nout vec4 finalFragColor;\n"
                   "void main() { finalFragColor = uTestColor * colour; }\n",
                   VantorraTest::kInstancedColourVertexShader));
    own->SetUniform("uTestColor", 0.0f, 0.0f, 1.0f, 1.0f);

    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ(2u, counter.Count());
    EXPECT_TRUE(PixelIs(Context(), PixelX(-0.5f + kSide / 2), PixelY(kSide / 2), 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), PixelX(0.5f + kSide / 2), PixelY(kSide / 2), 0, 0, 255))
        << "its own colour";

    // A pass that fixes its shader (shadows, environment maps) batches it with the others, without its
    // uniforms.
    mScope.ClearScreen();
    counter.Reset();
    mQueue.useGraphicShaders = false;
    RenderPass();
    mQueue.useGraphicShaders = true;
    EXPECT_EQ(2u, counter.Count()) << "two clusters: the shaders differ";
    EXPECT_EQ(2u, mQueue.GetClusterKeys().size());
    EXPECT_TRUE(PixelIs(Context(), PixelX(0.5f + kSide / 2), PixelY(kSide / 2), 0, 255, 0));
}

TEST_F(RenderQueueDrawingTest, StaticBatchesDrawInEveryPassAndDoubleSidedMaterialsSkipCulling)
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    Graphics::Material twoSided{Moravel::Graphics::Color(0xFFFF0000u), Moravel::Graphics::TextureHandle()};
    twoSided.SetDoubleSided(true);
    const Graphics::MaterialHandle red = Graphics::AddOrReplaceMaterial("queue drawing two-sided", twoSided);
    // The squares wind counter-clockwise: back faces while clockwise faces are front ones.
    Graphic* first = AddSquare(-0.5f, -0.5f, red);
    Graphic* second = AddSquare(0.5f, 0.5f, red);
    EXPECT_TRUE(first->HasFlags(Graphics::DoubleSided));
    first->MakeStatic();
    second->MakeStatic();
    mQueue.BuildStaticBatches(mQueue.GetGraphics());
    EXPECT_EQ(1u, mQueue.GetStaticBatchCount());

    DrawCallCounter counter;
    theShaderManager.PushShader(mShader);
    mQueue.Render(Matrix4::Identity(), nullptr, Graphics::CastsShadows | Graphics::Transparent, 1);
    theShaderManager.PopShader();
    EXPECT_EQ((std::vector<int>{1}), counter.Instances()) << "one merged mesh at the identity";
    EXPECT_TRUE(PixelIs(Context(), PixelX(-0.5f + kSide / 2), PixelY(-0.5f + kSide / 2), 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), PixelX(0.5f + kSide / 2), PixelY(0.5f + kSide / 2), 255, 0, 0));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling is back on after the double-sided draw";
}

TEST_F(RenderQueueDrawingTest, WithoutItsBufferAClusterDrawsNothing)
{
    RenderQueue unprepared;
    DrawCallCounter counter;
    theShaderManager.PushShader(mShader);
    unprepared.RenderGraphicsCluster(
        {mSquare.GetIndex(), Graphics::InvalidMaterialHandle(), Graphics::InvalidShaderHandle().GetIndex()},
        std::vector<Matrix4>(3));
    theShaderManager.PopShader();
    EXPECT_EQ(0u, counter.Count());
    EXPECT_TRUE(PixelIs(Context(), PixelX(kSide / 2), PixelY(kSide / 2), 0, 0, 0));
}

TEST_F(RenderQueueDrawingTest, TheSkyDrawsThroughTheQueueAsItsShaderDrawsIt)
{
    const Graphics::ShaderHandle& skyShader =
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Sky);
    theShaderManager.SetShaderUniform("uIsHighDynamicRange", 0);
    Graphics::SceneLighting lighting;
    lighting.Apply();
    // At distance 1 the screen spans x and y from -0.2 to 0.2.
    Matrix4 perspective = Matrix4::Identity();
    perspective.m[0] = 5.0f;
    perspective.m[5] = 5.0f;
    perspective.m[10] = -21.0f / 19.0f;
    perspective.m[11] = -1.0f;
    perspective.m[14] = -40.0f / 19.0f;
    perspective.m[15] = 0.0f;
    Graphics::SetViewToProjection(perspective);

    // Made first: it uploads its settings, which the reference draw then sees too.
    Graphics::Sky sky(Graphics::SkySettings(), skyShader, Graphics::GetUnitQuadMesh());
    // The reference: the sky program drawing the unit quad directly.
    theShaderManager.PushShader(skyShader);
    Graphics::SetWorldToView(Matrix4::Identity());
    Graphics::ApplyTransformUniforms(Matrix4::Identity());
    Graphics::RenderMesh(Graphics::GetUnitQuadMesh());
    theShaderManager.PopShader();
    const int points[3][2] = {
        {Context().Width() / 2, 4}, {8, Context().Height() - 8}, {200 % Context().Width(), 100}};
    std::vector<unsigned char> reference;
    for (const auto& point : points)
    {
        unsigned char pixel[4];
        glReadPixels(point[0], Context().Height() - 1 - point[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 30) << "the reference shows sky";
        reference.insert(reference.end(), pixel, pixel + 3);
    }

    mScope.ClearScreen();
    // Sky is a Graphic registered with the process-wide queue; draw it through ours.
    Graphics::GetRenderQueue().RemoveGraphic(&sky);
    ASSERT_TRUE(mQueue.AddGraphic(&sky));
    EXPECT_FALSE(sky.HasFlags(Graphics::CastsShadows));
    EXPECT_TRUE(sky.IsBackground());
    EXPECT_TRUE(sky.HasFlags(Graphics::InEnvironmentMaps));
    RenderPass();
    for (size_t index = 0; index < 3; ++index)
    {
        EXPECT_TRUE(PixelIs(Context(), points[index][0], points[index][1], reference[3 * index],
                            reference[3 * index + 1], reference[3 * index + 2]))
            << "point " << index;
    }
    mQueue.RemoveGraphic(&sky);
}

TEST_F(RenderQueueDrawingTest, DebugLinesAndTrianglesShow)
{
    Graphics::Visualization visualization;
    // A horizontal line through the centres of one pixel row, a triangle in the lower left quarter.
    const float row = 1.0f - (static_cast<float>(Context().Height() / 4) + 0.5f) * 2.0f / Context().Height();
    visualization.AddLine(Vector3(-0.9f, row, 0), Vector3(0.9f, row, 0), 0xFFFF0000);
    visualization.AddPersistentTriangle(Vector3(-0.9f, -0.9f, 0), Vector3(-0.1f, -0.9f, 0),
                                        Vector3(-0.5f, -0.1f, 0), 0xFF0000FF);
    Graphics::ApplyTransformUniforms(Matrix4::Identity());
    visualization.Render();
    EXPECT_TRUE(PixelIs(Context(), Context().Width() / 2, Context().Height() / 4, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), Context().Width() / 2, Context().Height() / 4 + 3, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), PixelX(-0.5f), PixelY(-0.6f), 0, 0, 255));

    // Per-frame geometry goes with ClearVisuals(false); the persistent triangle stays.
    visualization.ClearVisuals(false);
    mScope.ClearScreen();
    visualization.Render();
    EXPECT_TRUE(PixelIs(Context(), Context().Width() / 2, Context().Height() / 4, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), PixelX(-0.5f), PixelY(-0.6f), 0, 0, 255));

    // The origin gizmo: +x red and +y green from the centre of the screen, no negative axes.
    mScope.ClearScreen();
    Matrix4 halfPixel =
        Moravel::Math::CreateTranslationMatrix(1.0f / Context().Width(), -1.0f / Context().Height(), 0);
    Graphics::ApplyTransformUniforms(halfPixel);
    Graphics::RenderOrigin(false, 0.5f);
    const int centreX = Context().Width() / 2;
    const int centreY = Context().Height() / 2;
    EXPECT_TRUE(PixelIs(Context(), centreX + 10, centreY, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), centreX, centreY - 10, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), centreX - 10, centreY, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), centreX, centreY + 10, 0, 0, 0));
}

} // namespace
