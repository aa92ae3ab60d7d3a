// The built-in 2D program's plain twin: draws whose colour matrix is the identity with no tint use a program
// without the matrix. It must be chosen exactly then, and draw exactly the pixels the colour-matrix program
// draws.
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/test_gl_context.h"

#include <GL/glew.h>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{

namespace Core = Moravel::Core;
namespace Graphics = Moravel::Graphics;
namespace Math = Moravel::Math;
namespace Renderer = mvImplementation::Renderer;
using VantorraTest::GraphicsContextScope;
using VantorraTest::Pixel;

// Puts the plain program back for the tests that follow, however a test ends.
struct PlainProgramChoice
{
    explicit PlainProgramChoice(bool used) { Renderer::UsePlainColorProgram(used); }
    ~PlainProgramChoice() { Renderer::UsePlainColorProgram(true); }
};

unsigned CurrentProgram() { return Moravel::Graphics::GLPrograms::GetCurrentProgram(); }

// Texels of every kind the fragment stage treats apart: opaque, translucent, and nearly transparent (discarded).
Graphics::TextureHandle MixedAlphaTexture()
{
    std::vector<Core::uint32> texels(64);
    for (Core::uint32 i = 0; i < 64; ++i)
    {
        const Core::uint32 alpha = 0 == i % 9 ? 0x01 : 0x30 + (i * 37) % 0xD0;
        texels[i] = alpha << 24 | ((i * 53) & 0xFF) << 16 | ((i * 29 + 7) & 0xFF) << 8 | ((i * 11 + 3) & 0xFF);
    }
    return Graphics::theTextureManager.CreateTextureFromPixelData(8, 8, Graphics::ColorARGB8, texels.data(),
                                                                  false);
}

// A float texel beyond 1: only the clamp keeps its alpha from doubling its colour.
Graphics::TextureHandle BrightTexture()
{
    const std::array<float, 4> texel = {0.25f, 0.25f, 0.25f, 2.0f};
    return Graphics::theTextureManager.CreateTextureFromPixelData(1, 1, Graphics::ColorRGBA16F, texel.data(), false);
}

void DrawQuad(const Graphics::TextureHandle& texture, float left, float top, float size, Core::uint32 colour)
{
    Graphics::theTextureManager.BindTexture(texture);
    Renderer::RenderQuad(Math::Vector2{left, top}, Math::Vector2{left + size, top + size}, colour, 0, 0, 1, 1);
}

// Plain draws between draws with other colours, batched and one by one, so a program that takes over with a
// stale transform or colour shows. The single-channel quad lies at (90, 10)-(115, 35); the turned quad after it
// reaches up to y 30 at its left.
void DrawScene(const Graphics::TextureHandle& pattern, const Graphics::TextureHandle& bright)
{
    const float tint[4] = {0.2f, 0.0f, 0.1f, 0.0f};
    const float noTint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Renderer::Begin2D();
    DrawQuad(pattern, 3.4f, 2.6f, 40.0f, 0xFFFFFFFF);
    {
        Renderer::QuadBatchScope batch;
        Renderer::PushMatrix();
        Renderer::Translate(50.0f, 10.0f, 0.0f);
        DrawQuad(pattern, 0.0f, 0.0f, 30.0f, 0xC080FF40);
        Renderer::SetColorMatrixMode(true);
        Renderer::Translate(40.0f, 0.0f, 0.0f);
        DrawQuad(pattern, 0.0f, 0.0f, 25.0f, 0xFFFFFFFF);
        Renderer::SetColorMatrixMode(false);
        Renderer::Translate(-20.0f, 30.0f, 0.0f);
        Renderer::Rotate(20.0f, 0.0f, 0.0f, 1.0f);
        DrawQuad(pattern, 0.0f, 0.0f, 25.0f, 0x90FFFFFF);
        Renderer::PopMatrix();
    }
    // One by one: each program takes over without a transform change of its own.
    Renderer::Translate(5.0f, 60.0f, 0.0f);
    DrawQuad(pattern, 0.0f, 0.0f, 12.0f, 0xFFFFFFFF);
    Renderer::SetColorMatrix(Math::Matrix4::Identity(), tint);
    DrawQuad(pattern, 0.0f, 10.0f, 30.0f, 0xFFFFFFFF);
    Renderer::SetColorMatrix(Math::Matrix4::Identity(), noTint);
    DrawQuad(pattern, 15.0f, 0.0f, 12.0f, 0xFFFFFFFF);
    Renderer::Translate(40.0f, 0.0f, 0.0f);
    DrawQuad(pattern, 0.0f, 0.0f, 30.0f, 0xA0FFFFFF);
    DrawQuad(bright, 80.0f, 0.0f, 20.0f, 0xFFFFFFFF);
    Renderer::End2D();
}

std::vector<std::uint8_t> DrawAndRead(GraphicsContextScope& scope, bool plainProgram)
{
    const PlainProgramChoice choice(plainProgram);
    const Graphics::TextureHandle pattern = MixedAlphaTexture();
    const Graphics::TextureHandle bright = BrightTexture();
    scope.ClearScreen();
    DrawScene(pattern, bright);
    Graphics::theTextureManager.DestroyTexture(pattern);
    Graphics::theTextureManager.DestroyTexture(bright);
    return scope.Context().ReadPixels();
}

TEST(RendererPlainColorTest, DrawsTheSamePixelsAsTheColourMatrixProgram)
{
    GraphicsContextScope scope;
    ASSERT_TRUE(scope.Context().IsValid()) << scope.Context().Error();
    const std::vector<std::uint8_t> expected = DrawAndRead(scope, false);
    const std::vector<std::uint8_t> seen = DrawAndRead(scope, true);
    ASSERT_EQ(expected.size(), seen.size());
    size_t differing = 0;
    size_t drawn = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        differing += expected[i] != seen[i] ? 1 : 0;
        drawn += 0 != seen[i] ? 1 : 0;
    }
    EXPECT_EQ(0u, differing) << "bytes that differ between the plain program and the colour matrix";
    EXPECT_GT(drawn, 1000u) << "the scene is really there";
    // The float texel, clamped to (0.25, 0.25, 0.25, 1) and premultiplied, over black.
    const Pixel bright = scope.Context().ReadPixel(135, 70);
    EXPECT_EQ(64, bright.red);
    EXPECT_EQ(64, bright.green);
    // The single-channel quad spreads red over all three, and is drawn (some texels are not discarded).
    int lit = 0;
    for (int y = 12; y < 28; y += 3)
    {
        for (int x = 92; x < 114; x += 3)
        {
            const Pixel pixel = scope.Context().ReadPixel(x, y);
            EXPECT_TRUE(pixel.red == pixel.green && pixel.green == pixel.blue) << "(" << x << ", " << y << ")";
            lit += pixel.red > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 8);
}

TEST(RendererPlainColorTest, OnlyTheIdentityWithoutTintDrawsWithThePlainProgram)
{
    GraphicsContextScope scope;
    ASSERT_TRUE(scope.Context().IsValid()) << scope.Context().Error();
    Renderer::Begin2D();
    const unsigned plain = CurrentProgram();
    // Text (single-channel texels) switches the plain program's uniform, not the program.
    Renderer::SetColorMatrixMode(true);
    EXPECT_EQ(plain, CurrentProgram());
    Renderer::SetColorMatrixMode(false);
    const float redTint[4] = {0.1f, 0.0f, 0.0f, 0.0f};
    Renderer::SetColorMatrix(Math::Matrix4::Identity(), redTint);
    const unsigned colorMatrix = CurrentProgram();
    ASSERT_NE(plain, colorMatrix);

    Math::Matrix4 offDiagonal = Math::Matrix4::Identity();
    offDiagonal.m[4] = 0.5f;
    Math::Matrix4 halfRed = Math::Matrix4::Identity();
    halfRed.m[0] = 0.5f;
    struct Case
    {
        const char* name;
        Math::Matrix4 matrix;
        std::array<float, 4> tint;
        bool plain;
    };
    const Case cases[] = {
        {"identity, no tint", Math::Matrix4::Identity(), {0.0f, 0.0f, 0.0f, 0.0f}, true},
        {"identity, negative zero tint", Math::Matrix4::Identity(), {-0.0f, 0.0f, 0.0f, -0.0f}, true},
        {"identity, red tint", Math::Matrix4::Identity(), {0.1f, 0.0f, 0.0f, 0.0f}, false},
        {"identity, alpha tint", Math::Matrix4::Identity(), {0.0f, 0.0f, 0.0f, 0.5f}, false},
        {"a term off the diagonal", offDiagonal, {0.0f, 0.0f, 0.0f, 0.0f}, false},
        {"half red", halfRed, {0.0f, 0.0f, 0.0f, 0.0f}, false},
    };
    for (const Case& entry : cases)
    {
        Renderer::SetColorMatrix(entry.matrix, entry.tint.data());
        EXPECT_EQ(entry.plain ? plain : colorMatrix, CurrentProgram()) << entry.name;
    }
    Renderer::SetColorMatrixMode(false);
    EXPECT_EQ(plain, CurrentProgram());
    {
        const PlainProgramChoice choice(false);
        EXPECT_EQ(colorMatrix, CurrentProgram()) << "turned off, the colour-matrix program draws plain colours";
        // With the identity: the half red matrix it held before is not drawn with.
        DrawQuad(Graphics::kBlankTexture, 0.0f, 0.0f, 10.0f, 0xFFFFFFFF);
        glFinish();
        EXPECT_TRUE(VantorraTest::IsColor(scope.Context().ReadPixel(5, 5), 255, 255, 255));
        Renderer::End2D();
        Renderer::Begin2D();
        EXPECT_EQ(colorMatrix, CurrentProgram());
    }
    EXPECT_EQ(plain, CurrentProgram());
    Renderer::End2D();
}

} // namespace
