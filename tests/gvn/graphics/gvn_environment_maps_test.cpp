#include "gvn/graphics/gvn_environment_maps.h"

#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "gvn/graphics/gvn_scene_lighting.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/internal_shader_drawing.h"
#include "support/scene_uniform_defaults.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Galvanor::Core::MeshHandle;
using Galvanor::Core::MeshVertex;
using Galvanor::Graphics::CubeRenderTarget;
using Galvanor::Graphics::EnvironmentMapSettings;
using Galvanor::Graphics::kEnvironmentMapCount;
using Moravel::Graphics::theTextureManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::kBlue;
using VantorraTest::kGreen;
using VantorraTest::kRed;
namespace Graphics = Galvanor::Graphics;

// Vertex colours as bytes red, green, blue, alpha.
const Moravel::Core::uint32 kYellow = 0xFF00FFFFu;
const Moravel::Core::uint32 kCyan = 0xFFFFFF00u;
const Moravel::Core::uint32 kMagenta = 0xFFFF00FFu;
const Moravel::Core::uint32 kBlack = 0xFF000000u;

const Vector3 kCapture(0.0f, 3.0f, 0.0f);
const int kFaceSize = 32;

struct Rgb
{
    int red;
    int green;
    int blue;
};

// The environment pass over a room of matte walls of different colours around the capture point. The sun's
// colour is black, so no wall is lit more than another and each shows its own colour.
class EnvironmentMapTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(Context().Width()),
                                        static_cast<Moravel::Graphics::PixelSpace>(Context().Height()));
        Graphics::GetRenderQueue().CreateGraphicsContext();
        Graphics::SceneLighting lighting;
        lighting.sunColor = Moravel::Graphics::Color(1.0f, 0.0f, 0.0f, 0.0f);
        lighting.ambientColor = Moravel::Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f);
        lighting.Apply();
        Graphics::Material matte{Moravel::Graphics::Color(0xFFFFFFFFu), Moravel::Graphics::TextureHandle()};
        matte.SetMetalness(0.0f);
        mMatte = Graphics::AddOrReplaceMaterial("environment test matte", matte);
    }
    void TearDown() override
    {
        mNodes.clear();
        for (const MeshHandle& mesh : mMeshes)
        {
            Galvanor::Core::theMeshManager.DestroyMeshReference(mesh);
        }
        Graphics::GetRenderQueue().DestroyGraphicsContext();
        Graphics::SetViewToProjection(Matrix4::Identity());
        Graphics::ApplyTransformUniforms(Matrix4::Identity());
        VantorraTest::RestoreSceneUniformDefaults();
        InternalShaderTest::TearDown();
    }

    // A square of half side 'half' centred at the capture point plus 'offset', spanned by the axes u and v,
    // facing the capture point.
    Graphics::Graphic* AddWall(const Vector3& offset, const Vector3& u, const Vector3& v, float half,
                               Moravel::Core::uint32 colour)
    {
        const Vector3 centre = kCapture + offset;
        const float length = Moravel::Math::Magnitude(&offset);
        const Vector3 normal = offset * (-1.0f / length);
        const auto vertex = [&](float a, float b) {
            const Vector3 p = u * (a * half) + v * (b * half);
            return MeshVertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, colour, 0.0f, 0.0f};
        };
        mMeshes.push_back(Galvanor::Core::theMeshManager.CreateMeshFromData(
            {vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, 1)}, {0, 1, 2, 0, 2, 3}, 15));
        mNodes.push_back(std::make_unique<Graphics::Graphic>());
        mNodes.back()->SetMesh(mMeshes.back());
        mNodes.back()->SetMaterial(mMatte);
        // Placed by its transform, so the queue's depth order sees where it is.
        mNodes.back()->SetTransform(Moravel::Math::CreateTranslationMatrix(centre.x, centre.y, centre.z));
        return mNodes.back().get();
    }

    // Walls 5 units away on every side; below, the floor is red on the +x half and blue on the -x half.
    void BuildRoom()
    {
        const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        mPositiveXWall = AddWall(x * 5.0f, z, y, 10.0f, kRed);
        AddWall(x * -5.0f, z, y, 10.0f, kGreen);
        AddWall(y * 5.0f, x, z, 10.0f, kBlue);
        AddWall(Vector3(5.0f, -5.0f, 0.0f), z, x, 5.0f, kRed);
        AddWall(Vector3(-5.0f, -5.0f, 0.0f), z, x, 5.0f, kBlue);
        AddWall(z * 5.0f, x, y, 10.0f, kYellow);
        AddWall(z * -5.0f, x, y, 10.0f, kCyan);
    }

    void RenderMaps(CubeRenderTarget* map, bool everyFrame)
    {
        CubeRenderTarget* maps[kEnvironmentMapCount] = {map};
        EnvironmentMapSettings settings[kEnvironmentMapCount];
        settings[0] = EnvironmentMapSettings{kFaceSize, everyFrame};
        Graphics::RenderEnvironmentMaps(maps, settings, nullptr);
    }

    // The texel (s, t) of a face, t counted from the face's first row.
    static Rgb Texel(const CubeRenderTarget& map, unsigned face, int s, int t)
    {
        std::vector<unsigned char> pixels(kFaceSize * kFaceSize * 4);
        glBindTexture(GL_TEXTURE_CUBE_MAP, map.GetOpenGLColorTexture());
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        const unsigned char* texel = &pixels[static_cast<size_t>((t * kFaceSize + s) * 4)];
        return Rgb{texel[0], texel[1], texel[2]};
    }
    static Rgb Centre(const CubeRenderTarget& map, unsigned face)
    {
        return Texel(map, face, kFaceSize / 2, kFaceSize / 2);
    }

    std::vector<MeshHandle> mMeshes;
    std::vector<std::unique_ptr<Graphics::Graphic>> mNodes;
    Graphics::Graphic* mPositiveXWall = nullptr;
    Graphics::MaterialHandle mMatte;
};

// Bright in the channels the colour has, dark in the others.
::testing::AssertionResult Shows(const Rgb& texel, Moravel::Core::uint32 colour)
{
    const int expected[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                             static_cast<int>((colour >> 16) & 0xFF)};
    const int actual[3] = {texel.red, texel.green, texel.blue};
    for (int channel = 0; channel < 3; ++channel)
    {
        // The unlit program leaves a faint white reflection on every surface.
        if ((expected[channel] > 0) ? (actual[channel] < 150) : (actual[channel] > 80))
        {
            return ::testing::AssertionFailure()
                   << "texel " << texel.red << "," << texel.green << "," << texel.blue << " expected colour "
                   << std::hex << colour;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(EnvironmentMapTest, TheSixFacesHoldTheRoomTheWayCubeLookupsSeeIt)
{
    BuildRoom();
    std::unique_ptr<CubeRenderTarget> map(Graphics::CreateEnvironmentMap(EnvironmentMapSettings{kFaceSize, true}));
    EXPECT_FALSE(map->HasBeenRendered());
    RenderMaps(map.get(), true);
    EXPECT_TRUE(map->HasBeenRendered());

    const Moravel::Core::uint32 centres[6] = {kRed, kGreen, kBlue, kBlack, kYellow, kCyan};
    for (unsigned face = 0; face < 6; ++face)
    {
        if (3 != face)
        {
            EXPECT_TRUE(Shows(Centre(*map, face), centres[face])) << "face " << face;
        }
    }
    // Looking down, s runs along +x: the red half of the floor fills the high s texels, the blue half the low.
    EXPECT_TRUE(Shows(Texel(*map, 3, kFaceSize * 3 / 4, kFaceSize / 2), kRed));
    EXPECT_TRUE(Shows(Texel(*map, 3, kFaceSize / 4, kFaceSize / 2), kBlue));
    // On the +x face t runs along -y: its last row looks down at the red half of the floor, not up at the
    // blue ceiling.
    EXPECT_TRUE(Shows(Texel(*map, 0, kFaceSize / 2, kFaceSize - 1), kRed));
}

TEST_F(EnvironmentMapTest, NearerGraphicsCoverFartherOnesAndEachFaceStartsClear)
{
    // A small white panel 2 units out along +x, in front of the red wall. Made first, it is drawn before the
    // wall, which must not cover it.
    AddWall(Vector3(2.0f, 0.0f, 0.0f), Vector3(0, 0, 1), Vector3(0, 1, 0), 0.5f, 0xFFFFFFFFu);
    BuildRoom();
    std::unique_ptr<CubeRenderTarget> map(Graphics::CreateEnvironmentMap(EnvironmentMapSettings{kFaceSize, true}));
    RenderMaps(map.get(), true);
    EXPECT_TRUE(Shows(Centre(*map, 0), 0xFFFFFFFFu)) << "the nearer panel covers the wall behind it";

    // Without the room, every face of the next pass holds only the clear colour (opaque white) and the panel.
    mNodes.resize(1);
    RenderMaps(map.get(), true);
    for (unsigned face = 1; face < 6; ++face)
    {
        EXPECT_TRUE(Shows(Centre(*map, face), 0xFFFFFFFFu)) << "face " << face;
    }
}

TEST_F(EnvironmentMapTest, AMapDrawnOnceWaitsForTheNextGraphicsContext)
{
    BuildRoom();
    std::unique_ptr<CubeRenderTarget> map(Graphics::CreateEnvironmentMap(EnvironmentMapSettings{kFaceSize, false}));
    RenderMaps(map.get(), false);
    EXPECT_TRUE(Shows(Centre(*map, 0), kRed));

    mPositiveXWall->SetVisible(false);
    RenderMaps(map.get(), false);
    EXPECT_TRUE(Shows(Centre(*map, 0), kRed)) << "not drawn again";

    CubeRenderTarget::DestroyGraphicsContext();
    EXPECT_EQ(0u, map->GetOpenGLColorTexture());
    CubeRenderTarget::CreateGraphicsContext();
    EXPECT_FALSE(map->HasBeenRendered());
    RenderMaps(map.get(), false);
    EXPECT_TRUE(Shows(Centre(*map, 0), 0xFFFFFFFFu)) << "drawn again without the red wall";
}

TEST_F(EnvironmentMapTest, TexturesCountInTheTextureMemoryWhileTheyLive)
{
    const Moravel::Core::uint64 before = theTextureManager.ComputeMemoryUsage();
    {
        CubeRenderTarget colourOnly(EnvironmentMapSettings{256, true}, Moravel::Graphics::ColorARGB8,
                                    Moravel::Graphics::Unknown);
        EXPECT_EQ(before + 1572864u, theTextureManager.ComputeMemoryUsage());
        std::unique_ptr<CubeRenderTarget> withDepth(Graphics::CreateEnvironmentMap(EnvironmentMapSettings{256, true}));
        EXPECT_EQ(before + 1572864u * 2 + 786432u, theTextureManager.ComputeMemoryUsage());
    }
    EXPECT_EQ(before, theTextureManager.ComputeMemoryUsage());
}

TEST_F(EnvironmentMapTest, BindingOutOfOrderIsReportedAndDoesNothing)
{
    CubeRenderTarget noColour(EnvironmentMapSettings{16, true}, Moravel::Graphics::Unknown, Moravel::Graphics::Depth16);
    VantorraTest::ReportRecorder reports;
    noColour.BindRenderTargetFace(0);
    noColour.UnbindRenderTarget();
    noColour.BindRenderTarget();
    noColour.BindRenderTarget();
    noColour.UnbindRenderTarget();
    noColour.BindColorTexture(true, 8);
    const std::string notBound =
        "gvnExternalError: CubeRenderTarget is not yet bound for rendering, call BindRenderTarget() first.";
    const std::vector<std::string> expected = {notBound, notBound,
                                               "gvnExternalError: CubeRenderTarget is already bound for rendering.",
                                               "gvnExternalError: Cannot bind color texture as it was not created."};
    ASSERT_EQ(expected.size(), reports.Messages().size());
    for (size_t index = 0; index < expected.size(); ++index)
    {
        EXPECT_NE(std::string::npos, reports.Messages()[index].find(expected[index])) << reports.Messages()[index];
    }
    EXPECT_TRUE(noColour.HasBeenRendered()) << "after the one proper bind and unbind";
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(0, framebuffer) << "the one proper unbind released the frame buffer";
}

} // namespace
