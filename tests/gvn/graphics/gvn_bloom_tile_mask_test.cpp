#include "gvn/graphics/gvn_bloom_tile_mask.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "moravel/graphics/mv_texture_manager.h"

#include "support/internal_shader_drawing.h"
#include "support/scene_uniform_defaults.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <ios>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Galvanor::Graphics::BloomTileMask;
using Moravel::Core::uint16;
using Moravel::Graphics::RenderTarget;
using Tiles = std::set<std::pair<int, int>>;

// Half floats.
const uint16 kHalfZero = 0x0000;
const uint16 kHalfHalf = 0x3800;
const uint16 kHalfOne = 0x3C00;
const uint16 kHalfSixteen = 0x4C00;
const uint16 kHalfMinusTwo = 0xC000;
const uint16 kHalfInfinity = 0x7C00;
const uint16 kHalfNoNumber = 0x7E00;

constexpr int kTile = BloomTileMask::kTileSide;
constexpr int kReach = BloomTileMask::kBlurReach;
// A picture of 4 x 3 tiles: the last column 20 texels wide, the top row a half tile high.
constexpr int kPictureWidth = 4 * kTile - 12;
constexpr int kPictureHeight = 2 * kTile + kTile / 2;

// Every case runs on both renderer kinds: the software renderer's search reads a buffer copy of the
// picture, a graphics processor's the picture's texture, and both must find the same tiles.
class BloomTileMaskTest : public VantorraTest::InternalShaderTest,
                          public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        Moravel::Graphics::SetRendererKindOverride(GetParam());
        mvImplementation::JudgeRendererKindOfContext();
        UsePicture(kPictureWidth, kPictureHeight);
    }

    void UsePicture(int width, int height)
    {
        mWidth = width;
        mHeight = height;
        mPicture = std::make_unique<RenderTarget>(width, height, Moravel::Graphics::ColorRGBA16F,
                                                  Moravel::Graphics::Unknown);
        mMask.Create(width, height);
    }
    void TearDown() override
    {
        mMask.Release();
        mPicture.reset();
        Moravel::Graphics::SetRendererKindOverride(nullptr);
        mvImplementation::JudgeRendererKindOfContext();
        VantorraTest::RestoreSceneUniformDefaults();
        InternalShaderTest::TearDown();
    }

    // A bright part with every colour channel zero, alpha one, but the one texel's channel.
    void Paint(int x, int y, int channel, uint16 value)
    {
        std::vector<uint16> texels(static_cast<size_t>(mWidth) * mHeight * 4, kHalfZero);
        for (size_t alpha = 3; alpha < texels.size(); alpha += 4)
        {
            texels[alpha] = kHalfOne;
        }
        texels[(static_cast<size_t>(y) * mWidth + x) * 4 + static_cast<size_t>(channel)] = value;
        Moravel::Graphics::theTextureManager.BindTexture(mPicture->GetColorTexture(0), 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mWidth, mHeight, GL_RGBA, GL_HALF_FLOAT, texels.data());
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), 0);
    }

    void Find() { mMask.Find(*mPicture, Galvanor::Graphics::GetUnitQuadMesh()); }

    // The tiles the mask holds needed at the full size, read back.
    Tiles Needed()
    {
        std::vector<unsigned char> texels(static_cast<size_t>(mMask.GetColumns()) * mMask.GetRows() * 4);
        mMask.GetMaskTarget()->BindRenderTarget(0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, mMask.GetColumns(), mMask.GetRows(), GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        mMask.GetMaskTarget()->UnbindRenderTarget();
        Tiles needed;
        for (int row = 0; row < mMask.GetRows(); ++row)
        {
            for (int column = 0; column < mMask.GetColumns(); ++column)
            {
                if (texels[static_cast<size_t>(row * mMask.GetColumns() + column) * 4] > 127)
                {
                    needed.insert({column, row});
                }
            }
        }
        return needed;
    }

    // The level's texels a tile program draws: the blur reads a picture of ones and draws into a level
    // cleared to 0, so a drawn texel holds 1 and a texel left out 0; the black bands draw into a level
    // cleared to 1, so a drawn texel holds 0 and one left out 1. Red, rows from the bottom.
    std::vector<float> DrawnTexels(int level, gvnImplementation::InternalShader program)
    {
        const bool black = program == gvnImplementation::InternalShader::BloomTileBlack;
        RenderTarget ones(mWidth, mHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Unknown);
        RenderTarget blurred(mWidth, mHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Unknown);
        ones.SetMipmapMode(true, true);
        blurred.SetMipmapMode(true, true);
        for (int fill = 0; fill <= level; ++fill)
        {
            ones.BindRenderTarget(static_cast<uint16>(fill));
            ones.ClearRenderTarget(Moravel::Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f));
            ones.UnbindRenderTarget();
        }
        using Galvanor::Graphics::theShaderManager;
        theShaderManager.BindShader(gvnImplementation::GetInternalShader(program));
        theShaderManager.SetShaderUniform("uMipLevel", level);
        const float direction[2] = {1.0f, 0.0f};
        theShaderManager.SetShaderUniform("uBlurDirection", direction, 2);
        // Bound at the level, whose viewport a clear of the target's would widen to the full size.
        blurred.BindRenderTarget(static_cast<uint16>(level));
        const float cleared = black ? 1.0f : 0.0f;
        glClearColor(cleared, cleared, cleared, cleared);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        Moravel::Graphics::theTextureManager.BindTexture(ones.GetColorTexture(0), 0);
        mMask.Draw();
        mMask.Unbind();
        const int width = mWidth >> level;
        const int height = mHeight >> level;
        std::vector<float> red(static_cast<size_t>(width) * height);
        glReadPixels(0, 0, width, height, GL_RED, GL_FLOAT, red.data());
        blurred.UnbindRenderTarget();
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), 0);
        glEnable(GL_DEPTH_TEST);
        if (black)
        {
            for (float& texel : red)
            {
                texel = 1.0f - texel;
            }
        }
        return red;
    }

    // The tiles the tiled blur (or the black bands) draws at the level. Each tile must be drawn whole or not
    // at all.
    Tiles Drawn(int level,
                gvnImplementation::InternalShader program = gvnImplementation::InternalShader::BloomDownTiles)
    {
        const std::vector<float> red = DrawnTexels(level, program);
        const int width = mWidth >> level;
        const int height = mHeight >> level;
        const int side = kTile >> level;
        Tiles drawn;
        for (int row = 0; row * side < height; ++row)
        {
            for (int column = 0; column * side < width; ++column)
            {
                int lit = 0;
                int texels = 0;
                for (int y = row * side; y < std::min(height, (row + 1) * side); ++y)
                {
                    for (int x = column * side; x < std::min(width, (column + 1) * side); ++x)
                    {
                        lit += red[static_cast<size_t>(y * width + x)] > 0.5f ? 1 : 0;
                        ++texels;
                    }
                }
                EXPECT_TRUE(lit == 0 || lit == texels)
                    << "tile " << column << ", " << row << " at level " << level << ": " << lit << " of " << texels;
                if (lit > 0)
                {
                    drawn.insert({column, row});
                }
            }
        }
        return drawn;
    }

    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<RenderTarget> mPicture;
    BloomTileMask mMask;
};

INSTANTIATE_TEST_SUITE_P(RendererKinds, BloomTileMaskTest, ::testing::Values("software", "hardware"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Only the software renderer copies the picture into a buffer; a graphics processor reads its texture and
// keeps no buffer of the picture's size.
TEST_P(BloomTileMaskTest, OnlyTheSoftwareRendererCopiesThePictureIntoABuffer)
{
    const bool software = std::string(GetParam()) == "software";
    EXPECT_EQ(software, 0u != mMask.GetPictureBuffer());
    EXPECT_TRUE(mMask.IsAvailable());
    mMask.Release();
    EXPECT_EQ(0u, mMask.GetPictureBuffer());
}

// A tile is needed where a bright texel lies within the blur's reach of one of its pixels, along either
// axis; the full-size blur draws exactly those tiles.
TEST_P(BloomTileMaskTest, ATileIsNeededWhereABrightTexelLiesWithinTheBlursReach)
{
    struct Case
    {
        int x;
        int y;
        Tiles needed;
    };
    const Case cases[] = {
        {40, 40, {{1, 1}}},
        // Just out of reach of the next tile, then just within it, on each side along x.
        {2 * kTile - 1 - kReach, 40, {{1, 1}}},
        {2 * kTile - kReach, 40, {{1, 1}, {2, 1}}},
        {kTile + kReach, 40, {{1, 1}}},
        {kTile + kReach - 1, 40, {{0, 1}, {1, 1}}},
        // A tile's last column and the next one's first, each within reach of the other tile.
        {2 * kTile - 1, 40, {{1, 1}, {2, 1}}},
        {2 * kTile, 40, {{1, 1}, {2, 1}}},
        // The same along y.
        {40, 2 * kTile - 1 - kReach, {{1, 1}}},
        {40, 2 * kTile - kReach, {{1, 1}, {1, 2}}},
        {40, kTile + kReach, {{1, 1}}},
        {40, kTile + kReach - 1, {{1, 0}, {1, 1}}},
        // Near a corner, four tiles.
        {2 * kTile - 2, kTile + 1, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        // The top row is a half tile high and the last column 20 texels wide; the picture's edge ends the
        // reach.
        {3, 2 * kTile + 10, {{0, 2}}},
        {kPictureWidth - 1, 40, {{3, 1}}},
        {3 * kTile + kReach - 1, 40, {{2, 1}, {3, 1}}},
        {3 * kTile + kReach, 40, {{3, 1}}},
        {3 * kTile - kReach, 40, {{2, 1}, {3, 1}}},
        {kPictureWidth - 1, kPictureHeight - 1, {{3, 2}}},
    };
    for (const Case& test : cases)
    {
        Paint(test.x, test.y, 1, kHalfSixteen);
        Find();
        EXPECT_EQ(4, mMask.GetColumns());
        EXPECT_EQ(3, mMask.GetRows());
        EXPECT_EQ(test.needed, Needed()) << "bright texel at " << test.x << ", " << test.y;
        EXPECT_EQ(test.needed, Drawn(0)) << "full-size blur, bright texel at " << test.x << ", " << test.y;
    }
}

// The software renderer reads the picture two texels and two rows at a time, its rows padded to whole
// tiles and to an even count (a graphics processor reads the same texels one by one): a bright texel in
// either texel of a fetch and either row of a pair counts where it lies, the padding past an odd width and
// height counts for nothing, and a pair of rows on the reach's edge counts only for the tiles it reaches.
TEST_P(BloomTileMaskTest, EachTexelOfAFetchAndRowOfAPairCountsWhereItLies)
{
    // 4 x 3 tiles: the last column 19 texels wide, the top row 9 high.
    constexpr int kOddWidth = 4 * kTile - 13;
    constexpr int kOddHeight = 2 * kTile + 9;
    UsePicture(kOddWidth, kOddHeight);
    struct Case
    {
        int x;
        int y;
        int channel;
        Tiles needed;
    };
    const Case cases[] = {
        // The two texels of a fetch, each channel and alpha, away from every edge.
        {40, 40, 0, {{1, 1}}},
        {41, 40, 0, {{1, 1}}},
        {41, 40, 1, {{1, 1}}},
        {41, 40, 2, {{1, 1}}},
        {41, 40, 3, {}},
        {40, 40, 3, {}},
        // The two rows of a pair on the reach's edges: rows 26 and 27 reach the tile above, 36 and 37 the one
        // below, 25 and 38 neither.
        {50, 25, 1, {{1, 0}}},
        {50, 26, 1, {{1, 0}, {1, 1}}},
        {50, 27, 1, {{1, 0}, {1, 1}}},
        {50, 37, 1, {{1, 0}, {1, 1}}},
        {50, 38, 1, {{1, 1}}},
        // The last, partial column: its last texel shares a fetch with the padding; the reach of the column
        // to its left ends 6 texels into it.
        {kOddWidth - 1, 40, 2, {{3, 1}}},
        {kOddWidth - 2, 40, 0, {{3, 1}}},
        {3 * kTile + kReach - 1, 40, 1, {{2, 1}, {3, 1}}},
        {3 * kTile + kReach, 40, 1, {{3, 1}}},
        // The top row's last row shares its pair with a row of padding.
        {40, kOddHeight - 1, 1, {{1, 2}}},
        {kOddWidth - 1, kOddHeight - 1, 0, {{3, 2}}},
        {40, kOddHeight - 2, 1, {{1, 2}}},
    };
    for (const Case& test : cases)
    {
        Paint(test.x, test.y, test.channel, kHalfSixteen);
        Find();
        EXPECT_EQ(test.needed, Needed())
            << "channel " << test.channel << " bright at " << test.x << ", " << test.y;
        EXPECT_EQ(test.needed, Drawn(0)) << "full-size blur, bright texel at " << test.x << ", " << test.y;
    }
    // Nothing bright, after a bright picture: the copy replaces the whole picture.
    Paint(0, 0, 0, kHalfZero);
    Find();
    EXPECT_TRUE(Needed().empty());
}

// The picture is copied into a buffer texture, whose size the card limits: the rows padded to whole tiles
// and to an even count must fit at two texels a fetch.
TEST(BloomTileMaskSizeTest, APictureFitsWhereItsPaddedRowsFitTheBufferTexture)
{
    struct Case
    {
        int width;
        int height;
        long long largest;
        bool fits;
    };
    const Case cases[] = {
        {512, 256, 65536, true},    {513, 256, 65536, false}, {481, 256, 65536, true},
        {512, 257, 65536, false},   {512, 255, 65536, true},  {1280, 720, 460800, true},
        {1280, 720, 460799, false}, {1280, 719, 460160, false}, {3840, 2160, 1LL << 27, true},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.fits, BloomTileMask::FitsBufferTexture(test.width, test.height, test.largest))
            << test.width << " x " << test.height << " in " << test.largest;
    }
}

// The half-size level is taken down from the full-size blur, and its own blur reaches less than a tile:
// it draws every tile within one of a needed one, the whole 3 x 3 block around a middle tile, the picture's
// edges cutting the block.
TEST_P(BloomTileMaskTest, TheHalfSizeLevelDrawsTheTilesWithinOneOfANeededTile)
{
    struct Case
    {
        int x;
        int y;
        Tiles drawn;
    };
    const Case cases[] = {
        {40, 40, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {2 * kTile + 16, 40, {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {10, 10, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {kPictureWidth - 1, kPictureHeight - 1, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
    };
    for (const Case& test : cases)
    {
        Paint(test.x, test.y, 0, kHalfSixteen);
        Find();
        ASSERT_EQ(1u, Needed().size()) << test.x << ", " << test.y;
        EXPECT_EQ(test.drawn, Drawn(1)) << "bright texel at " << test.x << ", " << test.y;
    }
    // Nothing bright: nothing drawn at either level.
    Paint(0, 0, 0, kHalfZero);
    Find();
    EXPECT_TRUE(Needed().empty());
    EXPECT_TRUE(Drawn(0).empty());
    EXPECT_TRUE(Drawn(1).empty());
}

// The second blur of a level (along y) reads the first's rows within its reach above and below the tiles
// it draws: of those, the tiles the level does not need get black from a program of their own instead of a
// clear of the whole level. Those are the tiles not needed with a needed tile above or below; at half size
// the needed tiles are the block around a needed one, so its bands lie above and below the block.
TEST_P(BloomTileMaskTest, TheTilesNextToANeededOneAlongYGetBlack)
{
    UsePicture(4 * kTile, 5 * kTile);
    using gvnImplementation::InternalShader;
    struct Case
    {
        int x;
        int y;
        int level;
        Tiles black;
    };
    const Case cases[] = {
        {40, 2 * kTile + 16, 0, {{1, 1}, {1, 3}}},
        // Two needed tiles one above the other: their band tiles lie above and below the pair.
        {40, 2 * kTile - 1, 0, {{1, 0}, {1, 3}}},
        // At the picture's bottom edge only the tile above.
        {40, 10, 0, {{1, 1}}},
        {40, 2 * kTile + 16, 1, {{0, 0}, {1, 0}, {2, 0}, {0, 4}, {1, 4}, {2, 4}}},
        // A block that reaches the top edge: only the row below it.
        {4 * kTile - 1, 5 * kTile - 10, 1, {{2, 2}, {3, 2}}},
    };
    for (const Case& test : cases)
    {
        Paint(test.x, test.y, 0, kHalfSixteen);
        Find();
        EXPECT_EQ(test.black, Drawn(test.level, InternalShader::BloomTileBlack))
            << "level " << test.level << ", bright texel at " << test.x << ", " << test.y;
        // No tile gets both the blur and black.
        const Tiles blurred = Drawn(test.level);
        for (const auto& tile : test.black)
        {
            EXPECT_EQ(0u, blurred.count(tile)) << "tile " << tile.first << ", " << tile.second;
        }
    }
    // Nothing bright: no band either.
    Paint(0, 0, 0, kHalfZero);
    Find();
    EXPECT_TRUE(Drawn(0, InternalShader::BloomTileBlack).empty());
    EXPECT_TRUE(Drawn(1, InternalShader::BloomTileBlack).empty());
}

// The picture is the scene's bright part: a texel may be bright where a colour channel is not zero, however
// small (the least subnormal half float), of either sign, an infinity or no number. Zero of either sign is
// dark, and the alpha channel does not count whatever it holds. Every other colour channel holds 0.
TEST_P(BloomTileMaskTest, TexelsWithAColourChannelNotZeroCountAsBright)
{
    struct Case
    {
        int channel;
        uint16 value;
        bool bright;
    };
    const Case cases[] = {
        {0, kHalfHalf, true},     {1, kHalfOne, true},       {2, kHalfSixteen, true},
        {0, 0x0001, true},        {1, 0x0001, true},         {2, 0x0001, true},
        {2, 0x8001, true},        {1, kHalfMinusTwo, true},  {1, kHalfNoNumber, true},
        {1, kHalfInfinity, true}, {0, 0xFC00, true},         {0, kHalfZero, false},
        {1, 0x8000, false},       {2, 0x8000, false},        {3, kHalfSixteen, false},
        {3, 0x0001, false},       {3, kHalfNoNumber, false},
    };
    for (const Case& test : cases)
    {
        // Both texels of a fetch.
        for (int x : {70, 71})
        {
            Paint(x, 10, test.channel, test.value);
            Find();
            EXPECT_EQ((test.bright ? Tiles{{2, 0}} : Tiles{}), Needed())
                << "channel " << test.channel << " value " << std::hex << test.value << " at " << std::dec
                << x;
        }
    }
}

} // namespace
