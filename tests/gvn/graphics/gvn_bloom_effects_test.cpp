#include "gvn/graphics/gvn_bloom_effects.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/mv_texture_manager.h"

#include "moravel/application/mv_screen_size.h"
#include "support/feedback_loop_check.h"
#include "support/internal_shader_drawing.h"
#include "support/scene_uniform_defaults.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::BloomEffects;
using Moravel::Graphics::RenderTarget;

const int kWidth = 512;
const int kHeight = 128;
const float kBackground = 0.1f;
const float kOverBright = 8.0f;

// A high-dynamic-range scene: a dark background with a small over-bright square near its left end.
class BloomEffectsTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(Context().Width()),
                                        static_cast<Moravel::Graphics::PixelSpace>(Context().Height()));
    }
    void TearDown() override
    {
        VantorraTest::RestoreSceneUniformDefaults();
        InternalShaderTest::TearDown();
    }

    static void FillScene(RenderTarget& scene)
    {
        scene.BindRenderTarget(0);
        scene.ClearRenderTarget(Moravel::Graphics::Color(1.0f, kBackground, kBackground, kBackground));
        glEnable(GL_SCISSOR_TEST);
        glScissor(40, 58, 12, 12);
        glClearColor(kOverBright, kOverBright, kOverBright, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        scene.UnbindRenderTarget();
    }

    // Red channel of every pixel, rows from the bottom.
    static std::vector<float> ReadRed(RenderTarget& scene)
    {
        std::vector<float> red(static_cast<size_t>(scene.GetWidth()) * scene.GetHeight());
        scene.BindRenderTarget(0);
        glReadPixels(0, 0, scene.GetWidth(), scene.GetHeight(), GL_RED, GL_FLOAT, red.data());
        scene.UnbindRenderTarget();
        return red;
    }

    // The scene tone-mapped by the resolve's program into 8-bit colour, as the scene's resolve draws it:
    // with a bloom, its level 0 is added with the bloom factor, without one nothing is added.
    static std::vector<std::uint8_t> Resolve(RenderTarget& scene, BloomEffects* bloom)
    {
        using gvnImplementation::InternalShader;
        const Galvanor::Graphics::ShaderHandle& program =
            gvnImplementation::GetInternalShader(InternalShader::PostEffects);
        RenderTarget picture(scene.GetWidth(), scene.GetHeight(), Moravel::Graphics::ColorARGB8,
                             Moravel::Graphics::Unknown);
        picture.BindRenderTarget(0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        Galvanor::Graphics::theShaderManager.BindShader(program);
        Galvanor::Graphics::theShaderManager.SetShaderUniformFloat(
            program, "uBloomFactor", bloom != nullptr ? BloomEffects::kBloomFactor : 0.0f);
        Moravel::Graphics::TextureManager& textures = Moravel::Graphics::theTextureManager;
        if (bloom != nullptr)
        {
            textures.BindTexture(bloom->GetLevelTarget(0)->GetColorTexture(0), 1);
        }
        textures.BindTexture(scene.GetColorTexture(0), 0);
        Galvanor::Graphics::RenderMesh(Galvanor::Graphics::GetUnitQuadMesh());
        std::vector<std::uint8_t> pixels(static_cast<size_t>(scene.GetWidth()) * scene.GetHeight() * 4);
        glReadPixels(0, 0, scene.GetWidth(), scene.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        picture.UnbindRenderTarget();
        textures.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), 1);
        textures.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), 0);
        Galvanor::Graphics::theShaderManager.BindShader(Galvanor::Graphics::InvalidShaderHandle());
        glEnable(GL_DEPTH_TEST);
        return pixels;
    }
};

// The scene's resolve adds the chain's level 0 itself: the picture is that of the separate passes (the
// combine onto the scene, then a plain resolve) but for rounding, and the chain pass leaves the scene as it
// was.
TEST_F(BloomEffectsTest, TheResolveAddsTheChainAsTheSeparatePassesWould)
{
    RenderTarget separate(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    RenderTarget folded(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    FillScene(separate);
    FillScene(folded);
    const std::vector<std::uint8_t> unbloomed = Resolve(folded, nullptr);
    const std::vector<float> before = ReadRed(folded);

    BloomEffects bloom;
    bloom.Render(separate);
    const std::vector<std::uint8_t> expected = Resolve(separate, nullptr);
    {
        VantorraTest::FeedbackLoopCheck feedback;
        bloom.RenderChain(folded);
        // The bright pass, the three passes that find the tiles, two blurs on each of five levels, black
        // beside the tiles of the first two levels, four levels taken down from the one above and four up
        // draws.
        EXPECT_EQ(1 + 3 + 10 + 2 + 4 + 4, feedback.DrawCount());
        EXPECT_TRUE(feedback.Loops().empty()) << feedback.Loops().front();
    }
    EXPECT_EQ(before, ReadRed(folded)) << "the chain pass does not touch the scene";
    const std::vector<std::uint8_t> resolved = Resolve(folded, &bloom);

    int largest = 0;
    int glowing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        largest = std::max(largest, std::abs(static_cast<int>(expected[i]) - static_cast<int>(resolved[i])));
        glowing += std::abs(static_cast<int>(expected[i]) - static_cast<int>(unbloomed[i])) > 8 ? 1 : 0;
    }
    EXPECT_LE(largest, 1) << "the same picture but for rounding";
    EXPECT_GT(glowing, 300) << "the bloom shows in the picture";
}

TEST_F(BloomEffectsTest, BrightensAroundTheOverBrightSquareAndNowhereElse)
{
    RenderTarget scene(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    FillScene(scene);
    const std::vector<float> before = ReadRed(scene);
    BloomEffects bloom;
    {
        VantorraTest::FeedbackLoopCheck feedback;
        bloom.Render(scene);
        EXPECT_EQ(5u, bloom.GetLevelCount());
        // The bright pass, the three passes that find the tiles, two blurs on each of five levels, black
        // beside the tiles of the first two levels, four levels taken down, four up draws and the combine.
        EXPECT_EQ(1 + 3 + 10 + 2 + 4 + 4 + 1, feedback.DrawCount());
        EXPECT_TRUE(feedback.Loops().empty()) << feedback.Loops().front();
    }
    const std::vector<float> after = ReadRed(scene);
    const auto at = [](const std::vector<float>& image, int x, int y)
    { return image[static_cast<size_t>(y * kWidth + x)]; };

    for (int x : {34, 58, 70})
    {
        EXPECT_GT(at(after, x, 64), at(before, x, 64) + 0.005f)
            << "glow " << x - 52 << " pixels right of the square";
    }
    EXPECT_GT(at(after, 46, 75), at(before, 46, 75) + 0.005f) << "glow above the square";
    EXPECT_GE(at(after, 46, 64), kOverBright) << "the square itself keeps its light";
    for (int x : {400, 480, 511})
    {
        for (int y : {0, 64, 127})
        {
            EXPECT_NEAR(at(before, x, y), at(after, x, y), 1e-4f) << "far pixel " << x << "," << y;
        }
    }
    GLboolean blending = GL_TRUE;
    glGetBooleanv(GL_BLEND, &blending);
    EXPECT_EQ(GL_FALSE, blending);
}

// The blur's weights, from -6 to +6 texels: the middle thirteen of the binomial row 18, adding up to 1.
std::vector<double> BlurWeights()
{
    std::vector<double> row(19, 1.0);
    for (int k = 1; k <= 18; ++k)
    {
        row[static_cast<size_t>(k)] = row[static_cast<size_t>(k - 1)] * (18 - k + 1) / k;
    }
    std::vector<double> weights(row.begin() + 3, row.begin() + 16);
    double sum = 0.0;
    for (double weight : weights)
    {
        sum += weight;
    }
    for (double& weight : weights)
    {
        weight /= sum;
    }
    return weights;
}

// One blur of a width x height image along x (step 1) or y (step width), clamped to the edges.
std::vector<double> Blur(const std::vector<double>& image, int width, int height, bool alongX)
{
    const std::vector<double> weights = BlurWeights();
    std::vector<double> blurred(image.size(), 0.0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            double sum = 0.0;
            for (int offset = -6; offset <= 6; ++offset)
            {
                const int sx = alongX ? std::clamp(x + offset, 0, width - 1) : x;
                const int sy = alongX ? y : std::clamp(y + offset, 0, height - 1);
                sum += weights[static_cast<size_t>(offset + 6)] * image[static_cast<size_t>(sy * width + sx)];
            }
            blurred[static_cast<size_t>(y * width + x)] = sum;
        }
    }
    return blurred;
}

// Every texel of a level of the chain, rows from the bottom.
std::vector<float> ReadChainLevel(RenderTarget& chain, unsigned level)
{
    const int width = std::max(1, static_cast<int>(chain.GetWidth()) >> level);
    const int height = std::max(1, static_cast<int>(chain.GetHeight()) >> level);
    std::vector<float> texels(static_cast<size_t>(width) * height * 4);
    chain.BindRenderTarget(static_cast<Moravel::Core::uint16>(level));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
    chain.UnbindRenderTarget();
    return texels;
}

// A level's red channel filtered bilinearly at the centres of the texels of a level twice its size, clamped
// to the edges: each texel between two of the smaller level's, a quarter and three quarters from them.
std::vector<double> UpSampledRed(const std::vector<float>& texels, int width, int height)
{
    std::vector<double> up(static_cast<size_t>(width) * height * 4);
    const auto red = [&](int x, int y)
    {
        const int cx = std::clamp(x, 0, width - 1);
        const int cy = std::clamp(y, 0, height - 1);
        return static_cast<double>(texels[static_cast<size_t>(cy * width + cx) * 4]);
    };
    for (int y = 0; y < 2 * height; ++y)
    {
        for (int x = 0; x < 2 * width; ++x)
        {
            // The centre of texel x lies at x / 2 - 0.25 in the smaller level's texels.
            const int x0 = (x - 1) >> 1;
            const int y0 = (y - 1) >> 1;
            const double fx = (x % 2 == 0) ? 0.75 : 0.25;
            const double fy = (y % 2 == 0) ? 0.75 : 0.25;
            up[static_cast<size_t>(y * 2 * width + x)] =
                (red(x0, y0) * (1 - fx) + red(x0 + 1, y0) * fx) * (1 - fy) +
                (red(x0, y0 + 1) * (1 - fx) + red(x0 + 1, y0 + 1) * fx) * fy;
        }
    }
    return up;
}

// Level 0 of the chain, half the scene's size, is twice the 2 x 2 mean of the scene's bright part (a grey of
// brightness b keeps b - 1) blurred both ways, plus level 1 (every smaller level added up) filtered at its
// texels: twice, so that it holds the light of the two largest levels of a chain at the scene's size.
TEST_F(BloomEffectsTest, LevelZeroIsTwiceTheHalvedBrightPartBlurredPlusLevelOne)
{
    RenderTarget scene(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    FillScene(scene);
    // A second bright patch (columns 101 to 103, rows 33 to 37) whose edges cut 2 x 2 blocks of the scene,
    // where the mean takes the bright part of some of a block's texels only.
    scene.BindRenderTarget(0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(101, 33, 3, 5);
    glClearColor(6.0f, 6.0f, 6.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    scene.UnbindRenderTarget();
    const int width = kWidth / 2;
    const int height = kHeight / 2;
    const std::vector<float> red = ReadRed(scene);
    std::vector<double> halved(static_cast<size_t>(width) * height, 0.0);
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const double bright =
                std::max(0.0, static_cast<double>(red[static_cast<size_t>(y * kWidth + x)]) - 1.0);
            halved[static_cast<size_t>((y / 2) * width + x / 2)] += bright / 4.0;
        }
    }
    const std::vector<double> blurred = Blur(Blur(halved, width, height, true), width, height, false);

    BloomEffects bloom;
    bloom.RenderChain(scene);
    ASSERT_EQ(width, static_cast<int>(bloom.GetChainTarget()->GetWidth()));
    ASSERT_EQ(height, static_cast<int>(bloom.GetChainTarget()->GetHeight()));
    const std::vector<float> levelZero = ReadChainLevel(*bloom.GetLevelTarget(0), 0);
    const std::vector<double> levelOne =
        UpSampledRed(ReadChainLevel(*bloom.GetLevelTarget(1), 1), width / 2, height / 2);
    double largest = 0.0;
    for (size_t i = 0; i < blurred.size(); ++i)
    {
        const double expected = 2.0 * blurred[i] + levelOne[i];
        // Half floats in the working targets: about three decimal digits.
        EXPECT_NEAR(expected, levelZero[i * 4], 0.004 + 0.002 * expected) << "texel " << i;
        largest = std::max(largest, blurred[i]);
    }
    EXPECT_GT(largest, 1.0) << "the square's bright part shows";

    // A scene less than twice the chain's least size on a side: the chain keeps that size, and nothing is
    // searched for tiles.
    RenderTarget small(60, 40, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    FillScene(small);
    VantorraTest::FeedbackLoopCheck feedback;
    bloom.RenderChain(small);
    EXPECT_EQ(1 + 10 + 4 + 4, feedback.DrawCount());
    EXPECT_TRUE(feedback.Loops().empty()) << feedback.Loops().front();
}

// The blurs of the two largest levels leave out the tiles far from anything bright; the chain is the one the
// blurs drawn over every texel leave, texel for texel. The chain is half the scene's size, 8 x 2 tiles. The
// square (scene columns 40 to 51, rows 58 to 69; chain columns 20 to 25, rows 29 to 34) reaches into two
// tiles. A second bright scene texel lies in the chain's texel on either side of the reach of the next tile
// to its right (chain column 90, which it reaches, or 89) and of the row of tiles beneath it (chain row 37,
// which it reaches, or 38), or on either side of a tile's corner, so it reaches two or four tiles: a search
// off by a scene texel, or by a texel of the chain, leaves a tile out that the whole blur lights. The working
// targets start out full of light, which the tiles left out must not keep.
TEST_F(BloomEffectsTest, TheTilesLeftOutLeaveTheChainAsTheWholeBlurLeavesIt)
{
    using Galvanor::Graphics::BloomTileMask;
    static_assert(BloomTileMask::kTileSide == 32 && BloomTileMask::kBlurReach == 6, "the cases' tiles");
    struct Case
    {
        int x;
        int y;
        size_t needed;
    };
    const Case cases[] = {
        {180, 74, 6}, {181, 75, 6}, {179, 74, 4}, {180, 76, 4}, {191, 63, 6}, {192, 64, 6},
    };
    for (const Case& test : cases)
    {
        RenderTarget scene(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
        FillScene(scene);
        scene.BindRenderTarget(0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(test.x, test.y, 1, 1);
        glClearColor(0.0f, 0.0f, 30.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        scene.UnbindRenderTarget();
        std::vector<std::vector<float>> chains[2];
        for (const bool skipped : {false, true})
        {
            BloomEffects bloom;
            bloom.SetDarkTilesSkipped(skipped);
            // The first run makes the working targets for the scene's size.
            bloom.RenderChain(scene);
            for (RenderTarget* target : {bloom.GetScratchTarget(), bloom.GetChainTarget()})
            {
                target->SetMipmapMode(true, true);
                for (Moravel::Core::uint16 level = 0; level < 2; ++level)
                {
                    target->BindRenderTarget(level);
                    glClearColor(5.0f, 5.0f, 5.0f, 5.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                    target->UnbindRenderTarget();
                }
            }
            bloom.RenderChain(scene);
            for (unsigned level = 0; level < 2; ++level)
            {
                chains[skipped ? 1 : 0].push_back(ReadChainLevel(*bloom.GetLevelTarget(level), level));
            }
            if (skipped)
            {
                BloomTileMask& tiles = bloom.GetTiles();
                ASSERT_EQ(8, tiles.GetColumns());
                ASSERT_EQ(2, tiles.GetRows());
                std::vector<unsigned char> mask(16 * 4);
                tiles.GetMaskTarget()->BindRenderTarget(0);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, tiles.GetColumns(), tiles.GetRows(), GL_RGBA, GL_UNSIGNED_BYTE,
                             mask.data());
                tiles.GetMaskTarget()->UnbindRenderTarget();
                size_t needed = 0;
                for (size_t texel = 0; texel < mask.size(); texel += 4)
                {
                    needed += mask[texel] > 127 ? 1 : 0;
                }
                EXPECT_EQ(test.needed, needed)
                    << "the square's two tiles and the texel's, at " << test.x << ", " << test.y;
            }
        }
        for (unsigned level = 0; level < 2; ++level)
        {
            const std::vector<float>& whole = chains[0][level];
            const std::vector<float>& tiled = chains[1][level];
            ASSERT_EQ(whole.size(), tiled.size());
            size_t lit = 0;
            size_t differences = 0;
            for (size_t index = 0; index < whole.size(); ++index)
            {
                lit += (index % 4 != 3 && whole[index] > 0.0f) ? 1 : 0;
                differences += (whole[index] != tiled[index]) ? 1 : 0;
            }
            EXPECT_GT(lit, 100u) << "level " << level << " has a bloom to compare";
            EXPECT_EQ(0u, differences)
                << "level " << level << ", bright texel at " << test.x << ", " << test.y;
        }
    }
}

// Counts, while it lives, the framebuffers made, the blits and the attachments of two textures.
class FramebufferCallCount
{
public:
    FramebufferCallCount(unsigned first, unsigned second)
    {
        sWatched[0] = first;
        sWatched[1] = second;
        sMade = sBlits = sAttached = 0;
        mGenerate = __glewGenFramebuffers;
        mBlit = __glewBlitFramebuffer;
        mAttach = __glewFramebufferTexture2D;
        sGenerate = mGenerate;
        sBlit = mBlit;
        sAttach = mAttach;
        __glewGenFramebuffers = CountedGenerate;
        __glewBlitFramebuffer = CountedBlit;
        __glewFramebufferTexture2D = CountedAttach;
    }
    ~FramebufferCallCount()
    {
        __glewGenFramebuffers = mGenerate;
        __glewBlitFramebuffer = mBlit;
        __glewFramebufferTexture2D = mAttach;
    }
    FramebufferCallCount(const FramebufferCallCount&) = delete;
    FramebufferCallCount& operator=(const FramebufferCallCount&) = delete;

    int Made() const { return sMade; }
    int Blits() const { return sBlits; }
    int Attached() const { return sAttached; }

private:
    static void GLAPIENTRY CountedGenerate(GLsizei count, GLuint* names)
    {
        sMade += count;
        sGenerate(count, names);
    }
    static void GLAPIENTRY CountedBlit(GLint x0, GLint y0, GLint x1, GLint y1, GLint u0, GLint v0, GLint u1,
                                       GLint v1, GLbitfield mask, GLenum filter)
    {
        ++sBlits;
        sBlit(x0, y0, x1, y1, u0, v0, u1, v1, mask, filter);
    }
    static void GLAPIENTRY CountedAttach(GLenum target, GLenum attachment, GLenum type, GLuint texture, GLint level)
    {
        sAttached += (texture == sWatched[0] || texture == sWatched[1]) ? 1 : 0;
        sAttach(target, attachment, type, texture, level);
    }

    PFNGLGENFRAMEBUFFERSPROC mGenerate;
    PFNGLBLITFRAMEBUFFERPROC mBlit;
    PFNGLFRAMEBUFFERTEXTURE2DPROC mAttach;
    static inline PFNGLGENFRAMEBUFFERSPROC sGenerate = nullptr;
    static inline PFNGLBLITFRAMEBUFFERPROC sBlit = nullptr;
    static inline PFNGLFRAMEBUFFERTEXTURE2DPROC sAttach = nullptr;
    static inline unsigned sWatched[2] = {};
    static inline int sMade = 0;
    static inline int sBlits = 0;
    static inline int sAttached = 0;
};

// Each smaller level is drawn from the one above it, and every level of the working targets keeps the
// framebuffer made with the targets: once they are made, a frame's bloom makes no framebuffer, blits
// nothing and attaches neither target's texture anywhere, with the tiles and without them.
TEST_F(BloomEffectsTest, ASteadyChainMakesNoFramebufferAndBlitsNothing)
{
    RenderTarget scene(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    FillScene(scene);
    for (const bool skipped : {true, false})
    {
        BloomEffects bloom;
        bloom.SetDarkTilesSkipped(skipped);
        bloom.RenderChain(scene);
        Moravel::Graphics::TextureManager& textures = Moravel::Graphics::theTextureManager;
        FramebufferCallCount count(textures.GetOpenGLTexture(bloom.GetChainTarget()->GetColorTexture(0)),
                                   textures.GetOpenGLTexture(bloom.GetScratchTarget()->GetColorTexture(0)));
        bloom.RenderChain(scene);
        bloom.Render(scene);
        EXPECT_EQ(0, count.Blits()) << (skipped ? "tiled" : "whole");
        EXPECT_EQ(0, count.Attached()) << (skipped ? "tiled" : "whole");
        EXPECT_EQ(0, count.Made()) << (skipped ? "tiled" : "whole");
    }
}

TEST_F(BloomEffectsTest, WorkingTargetsAreHalfTheSceneAtLeastFiftyTexelsWide)
{
    struct Case
    {
        int width;
        int height;
        int targetWidth;
        int targetHeight;
    };
    BloomEffects bloom;
    ASSERT_NE(nullptr, bloom.GetChainTarget());
    EXPECT_EQ((Context().Width() + 1) / 2, bloom.GetChainTarget()->GetWidth())
        << "built for the window's size";
    for (const Case& test : {Case{kWidth, kHeight, kWidth / 2, kHeight / 2}, Case{101, 100, 51, 50},
                             Case{100, 99, 50, 50}, Case{60, 40, 50, 50}})
    {
        RenderTarget scene(static_cast<Moravel::Graphics::PixelSpace>(test.width),
                           static_cast<Moravel::Graphics::PixelSpace>(test.height),
                           Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
        FillScene(scene);
        bloom.Render(scene);
        EXPECT_EQ(test.targetWidth, bloom.GetChainTarget()->GetWidth()) << test.width;
        EXPECT_EQ(test.targetHeight, bloom.GetScratchTarget()->GetHeight()) << test.height;
        EXPECT_EQ(5u, bloom.GetLevelCount()) << "a 50-texel side still has five levels to walk";
    }

    BloomEffects::DestroyGraphicsContext();
    EXPECT_EQ(nullptr, bloom.GetChainTarget());
    BloomEffects::CreateGraphicsContext();
    ASSERT_NE(nullptr, bloom.GetScratchTarget());
    EXPECT_EQ((Context().Height() + 1) / 2, bloom.GetScratchTarget()->GetHeight());
}

} // namespace
