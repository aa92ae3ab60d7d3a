#include "gvn/graphics/gvn_bloom_tiles.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

namespace
{

using Galvanor::Graphics::BloomTiles;
using Moravel::Core::uint16;

// Half floats.
const uint16 kHalfZero = 0x0000;
const uint16 kHalfHalf = 0x3800;
const uint16 kHalfOne = 0x3C00;
const uint16 kHalfBelowOne = 0x3BFE;
const uint16 kHalfTwo = 0x4000;
const uint16 kHalfMinusTwo = 0xC000;
const uint16 kHalfNoNumber = 0x7E00;

constexpr int kTile = BloomTiles::kTileSide;

// A picture of 4 x 3 tiles (the last row a half tile high), every channel half, alpha one.
struct Picture
{
    Picture() : texels(static_cast<size_t>(width) * height * 4, kHalfHalf)
    {
        for (size_t alpha = 3; alpha < texels.size(); alpha += 4)
        {
            texels[alpha] = kHalfOne;
        }
    }
    void Set(int x, int y, int channel, uint16 value)
    {
        texels[(static_cast<size_t>(y) * width + x) * 4 + channel] = value;
    }
    int width = 4 * kTile;
    int height = 2 * kTile + kTile / 2;
    std::vector<uint16> texels;
};

std::set<std::pair<int, int>> Needed(const BloomTiles& tiles, int level)
{
    std::set<std::pair<int, int>> needed;
    for (int row = 0; row < tiles.GetRows(); ++row)
    {
        for (int column = 0; column < tiles.GetColumns(); ++column)
        {
            if (tiles.IsNeeded(level, column, row))
            {
                needed.insert({column, row});
            }
        }
    }
    return needed;
}

TEST(BloomTilesTest, ATileIsNeededWhereABrightTexelLiesWithinTheBlursReach)
{
    struct Case
    {
        int x;
        int y;
        std::set<std::pair<int, int>> needed;
    };
    const int reach = BloomTiles::kBlurReach;
    const Case cases[] = {
        {40, 40, {{1, 1}}},
        // Just out of reach of the next tile, then just within it.
        {2 * kTile - 1 - reach, 40, {{1, 1}}},
        {2 * kTile - reach, 40, {{1, 1}, {2, 1}}},
        {kTile + reach, 40, {{1, 1}}},
        {kTile + reach - 1, 40, {{0, 1}, {1, 1}}},
        // Near a corner, four tiles.
        {2 * kTile - 2, kTile + 1, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        // The top row is a half tile high; the picture's edge ends the reach.
        {3, 2 * kTile + 10, {{0, 2}}},
    };
    for (const Case& test : cases)
    {
        Picture picture;
        picture.Set(test.x, test.y, 1, kHalfTwo);
        BloomTiles tiles;
        tiles.Find(picture.texels.data(), picture.width, picture.height);
        EXPECT_EQ(4, tiles.GetColumns());
        EXPECT_EQ(3, tiles.GetRows());
        EXPECT_EQ(test.needed, Needed(tiles, 0)) << "bright texel at " << test.x << ", " << test.y;
        EXPECT_EQ(test.needed.size(), tiles.GetNeededCount(0));
    }
}

// A channel whose magnitude is a hair below 1 or more may make the brightness exceed 1; so may a value that
// is no number. The alpha channel does not count.
TEST(BloomTilesTest, ChannelsFromAHairBelowOneAndNoNumbersCountAsBright)
{
    struct Case
    {
        int channel;
        uint16 value;
        bool bright;
    };
    const Case cases[] = {{0, kHalfBelowOne, false}, {0, kHalfOne, true},  {2, kHalfTwo, true},
                          {1, kHalfNoNumber, true},  {3, kHalfTwo, false}, {0, kHalfZero, false},
                          {0, kHalfMinusTwo, true}};
    for (const Case& test : cases)
    {
        Picture picture;
        picture.Set(70, 10, test.channel, test.value);
        BloomTiles tiles;
        tiles.Find(picture.texels.data(), picture.width, picture.height);
        EXPECT_EQ(test.bright ? 1u : 0u, tiles.GetNeededCount(0))
            << "channel " << test.channel << " value " << std::hex << test.value;
    }
}

// The half-size level is needed within a tile of the full-size level's needed tiles; the rectangles cover
// runs of needed tiles in a row, clockwise, in clip coordinates.
TEST(BloomTilesTest, TheHalfSizeLevelWidensByATileAndRunsBecomeRectangles)
{
    Picture picture;
    picture.Set(10, 10, 0, kHalfTwo);
    BloomTiles tiles;
    tiles.Find(picture.texels.data(), picture.width, picture.height);
    EXPECT_EQ((std::set<std::pair<int, int>>{{0, 0}}), Needed(tiles, 0));
    EXPECT_EQ((std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}), Needed(tiles, 1));

    const std::vector<float> full = {-1.0f, -1.0f,
                                     -1.0f, -1.0f + 2.0f * kTile / picture.height,
                                     -0.5f, -1.0f + 2.0f * kTile / picture.height,
                                     -1.0f, -1.0f,
                                     -0.5f, -1.0f + 2.0f * kTile / picture.height,
                                     -0.5f, -1.0f};
    ASSERT_EQ(full.size(), tiles.GetTriangles(0).size());
    for (size_t index = 0; index < full.size(); ++index)
    {
        EXPECT_FLOAT_EQ(full[index], tiles.GetTriangles(0)[index]) << index;
    }
    // Two rows of two tiles: one rectangle a row, from x -1 to 0.
    const std::vector<float>& half = tiles.GetTriangles(1);
    ASSERT_EQ(24u, half.size());
    for (size_t vertex = 0; vertex < 12; ++vertex)
    {
        EXPECT_TRUE(half[2 * vertex] == -1.0f || half[2 * vertex] == 0.0f) << vertex;
    }
    // Clockwise with y up: the cross product of the first triangle's edges points away.
    const float* t = half.data();
    EXPECT_LT((t[2] - t[0]) * (t[5] - t[1]) - (t[3] - t[1]) * (t[4] - t[0]), 0.0f);

    // Nothing bright: nothing needed at either level.
    Picture dark;
    tiles.Find(dark.texels.data(), dark.width, dark.height);
    EXPECT_EQ(0u, tiles.GetNeededCount(0));
    EXPECT_EQ(0u, tiles.GetNeededCount(1));
    EXPECT_TRUE(tiles.GetTriangles(1).empty());
}

} // namespace
