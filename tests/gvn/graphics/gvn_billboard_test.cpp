#include "gvn/graphics/gvn_billboard.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "support/draw_call_counter.h"
#include "support/internal_shader_drawing.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

using Galvanor::Graphics::ApplyMaterial;
using Galvanor::Graphics::ApplyTransformUniforms;
using Galvanor::Graphics::Billboard;
using Galvanor::Graphics::CreateBillboardGraphicsContext;
using Galvanor::Graphics::DestroyBillboardGraphicsContext;
using Galvanor::Graphics::GetBillboardSlots;
using Galvanor::Graphics::GetBillboardTextureCount;
using Galvanor::Graphics::GetMaterial;
using Galvanor::Graphics::HasBillboardGraphicsContext;
using Galvanor::Graphics::InvalidMaterialHandle;
using Galvanor::Graphics::RenderBillboards;
using Galvanor::Graphics::SetViewToProjection;
using Galvanor::Graphics::SetWorldToView;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::TextureHandle;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::DrawCallCounter;

// Before any billboard exists in the process, rendering returns at once and touches no GL state. Each CTest
// run starts a fresh process; when this binary runs whole, earlier tests have made billboards already.
TEST(BillboardTableTest, AnEmptyTableDrawsNothingAndChangesNoState)
{
    if (0 != GetBillboardTextureCount())
    {
        GTEST_SKIP() << "billboards were made earlier in this process";
    }
    VantorraTest::GraphicsContextScope scope;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    DrawCallCounter counter;
    RenderBillboards();
    EXPECT_EQ(0u, counter.Count());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(GL_FALSE, depthWrites);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

// A texture of the test's own, so that its slots start empty whatever ran before in this process.
TextureHandle FreshTexture()
{
    const Moravel::Core::uint32 white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    return Moravel::Graphics::theTextureManager.CreateTextureFromPixelData(
        2, 2, Moravel::Graphics::ColorARGB8, white, false);
}

// Billboards drawn with the internal billboard program and a camera at the origin looking down -z: at
// distance 5 the screen spans x and y from -1 to 1.
class BillboardTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        CreateBillboardGraphicsContext();
        mTexture = FreshTexture();
    }
    void TearDown() override
    {
        mBillboards.clear();
        DestroyBillboardGraphicsContext();
        // The texture is kept: slots are never removed, so a texture handle used again by a later test
        // would find this test's slots.
        InternalShaderTest::TearDown();
    }

    Billboard& Add(float x, float y)
    {
        mBillboards.push_back(std::make_unique<Billboard>(mTexture, Vector3(x, y, -5.0f), 0.05f, 0.05f));
        return *mBillboards.back();
    }

    void RenderPass()
    {
        const ShaderHandle& shader =
            gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Billboard);
        theShaderManager.PushShader(shader);
        SetViewToProjection(VantorraTest::NarrowPerspective());
        SetWorldToView(Matrix4::Identity());
        ApplyTransformUniforms(Matrix4::Identity());
        ApplyMaterial(GetMaterial(InvalidMaterialHandle()), 0);
        RenderBillboards();
        theShaderManager.PopShader();
    }

    bool IsDrawn(float x, float y)
    {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * static_cast<float>(Context().Width()));
        const int py = static_cast<int>((1.0f - y) * 0.5f * static_cast<float>(Context().Height()));
        return Context().ReadPixel(px, py).green > 10;
    }

    TextureHandle mTexture;
    std::vector<std::unique_ptr<Billboard>> mBillboards;
};

TEST_F(BillboardTest, SlotsOfATextureAreReusedOnceReleased)
{
    auto first = std::make_unique<Billboard>(mTexture, Vector3(), 1.0f, 1.0f);
    Billboard second(mTexture, Vector3(), 1.0f, 1.0f);
    EXPECT_EQ(0, first->GetSlotIndex());
    EXPECT_EQ(1, second.GetSlotIndex());
    EXPECT_TRUE(first->IsVisible());

    // A copy holds the slot too: it outlives the billboard it was copied from.
    auto copy = std::make_unique<Billboard>(*first);
    EXPECT_EQ(0, copy->GetSlotIndex());
    first.reset();
    Billboard third(mTexture, Vector3(), 1.0f, 1.0f);
    EXPECT_EQ(2, third.GetSlotIndex());
    copy.reset();
    Billboard fourth(mTexture, Vector3(), 1.0f, 1.0f);
    EXPECT_EQ(0, fourth.GetSlotIndex());
    EXPECT_EQ(3u, GetBillboardSlots(mTexture)->size());

    EXPECT_EQ(
        "gvnInternalError: Currently unimplemented feature of billboards, need to add support to billboard "
        "shader.",
        VantorraTest::FirstReportOf([&] { fourth.SetConstrainedY(); }));
}

TEST_F(BillboardTest, ThreeHundredBillboardsTakeDrawsOf256And44AndHiddenOnesTakeNone)
{
    for (int index = 0; index < 300; ++index)
    {
        Add(-0.95f + 0.1f * static_cast<float>(index % 20), -0.75f + 0.1f * static_cast<float>(index / 20));
    }
    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ((std::vector<int>{256, 44}), counter.Instances());
    EXPECT_TRUE(IsDrawn(-0.95f, -0.75f));
    EXPECT_TRUE(IsDrawn(-0.95f + 0.1f * 19, -0.75f + 0.1f * 14)) << "the last one, from the second draw";
    EXPECT_FALSE(IsDrawn(-0.9f, -0.75f)) << "between two billboards";

    // Ten hidden and five released: 285 remain.
    for (int index = 0; index < 10; ++index)
    {
        mBillboards[static_cast<size_t>(index)]->SetVisible(false);
    }
    mBillboards.resize(295);
    ClearDrawing();
    counter.Reset();
    RenderPass();
    EXPECT_EQ((std::vector<int>{256, 29}), counter.Instances());
    EXPECT_FALSE(IsDrawn(-0.95f, -0.75f)) << "hidden";
    EXPECT_TRUE(IsDrawn(-0.95f + 0.1f * 10, -0.75f)) << "still visible";

    // Drawing puts depth testing and depth writing back on.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(GL_TRUE, depthWrites);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
}

TEST_F(BillboardTest, WithoutAGraphicsContextRenderingReports)
{
    Add(0.0f, 0.0f);
    DestroyBillboardGraphicsContext();
    EXPECT_FALSE(HasBillboardGraphicsContext());
    EXPECT_EQ("CreateGraphicsContext was never called before RenderBillboards.",
              VantorraTest::FirstReportOf([] { RenderBillboards(); }));
    CreateBillboardGraphicsContext();
    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ((std::vector<int>{1}), counter.Instances());
    EXPECT_TRUE(IsDrawn(0.0f, 0.0f));
}

} // namespace
