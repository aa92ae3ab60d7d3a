/*
 * Checks a grid of equal frames cut from one texture: its row and column counts, the frame found
 * for an index or for a column and row, and the tiles it draws. What the map reports is gathered
 * by a ReportRecorder, so its place relative to the map's construction decides which messages a
 * test sees. Most tests use the fixture's texture, which the expected numbers take to be 256 x 128
 * pixels. The tile test makes its own texture, draws between BeginDrawing and EndDrawing, and then
 * reads pixels back.
 */
#include "moravel/graphics/mv_sprite_map.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::SpriteMap;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using VantorraTest::ReportRecorder;

const std::string kOffsetX =
    "mvExternalError: Expected parameter offsetX to allow enough room for at least one column of frames.";
const std::string kColumns = "mvInternalError: Expected GetColumnCount() to return at least 1.";
const std::string kRows = "mvInternalError: Expected GetRowCount() to return at least 1.";
const std::string kIndices = "mvInternalError: Expected GetIndexCount() to return at least 1.";
const std::string kSpacing =
    "mvInternalError: Currently SpriteMap does not support spacing between the SpriteFrames.";
const std::string kWidthRange =
    "mvExternalError: Expected parameter frameWidth to be within range: (1 <= frameWidth <= textureWidth).";
const std::string kHeightRange = "mvExternalError: Expected parameter frameHeight to be within range: (1 <= "
                                 "frameHeight <= textureHeight).";

class SpriteMapTest : public VantorraTest::WhiteTextureTest
{
};

TEST_F(SpriteMapTest, GridCountsAndConstructionReports)
{
    struct MapCase
    {
        const char* what;
        int frameWidth, frameHeight, spacingX, offsetX, offsetY;
        int columns, rows;
        std::vector<std::string> reports;
    };
    // Columns come from the width left after the offset, with any remainder dropped: (256 - 16) /
    // 32 gives 7, and (256 - 240) / 32 gives 0. In that last case the rows stay at 4, yet 0 * 4
    // leaves no indices, so the index check reports as well.
    const std::vector<MapCase> cases = {
        {"32 x 32 frames", 32, 32, 0, 0, 0, 8, 4, {}},
        {"offset drops the remainder", 32, 32, 0, 16, 0, 7, 4, {}},
        {"one frame as large as the texture", 256, 128, 0, 0, 0, 1, 1, {}},
        {"offset without room for a column", 32, 32, 0, 240, 0, 0, 4, {kOffsetX, kColumns, kIndices}},
        {"spacing is kept but reported", 32, 32, 2, 0, 0, 8, 4, {kSpacing}},
        {"zero frame size", 0, 0, 0, 0, 0, 0, 0, {kWidthRange, kHeightRange, kColumns, kRows, kIndices}},
    };
    for (const MapCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Has to exist before the map, because the constructor itself makes the reports.
        ReportRecorder reports;
        const SpriteMap map(mTexture, test.frameWidth, test.frameHeight, test.spacingX, 0, test.offsetX,
                            test.offsetY);
        // Compared before the getters run, as a getter can add a report of its own. The order of
        // the messages counts too.
        EXPECT_EQ(test.reports, reports.Messages());
        EXPECT_EQ(test.columns, map.GetColumnCount());
        EXPECT_EQ(test.rows, map.GetRowCount());
        EXPECT_EQ(static_cast<size_t>(test.columns * test.rows), map.GetIndexCount());
    }
}

TEST_F(SpriteMapTest, IndicesRunRowByRow)
{
    const SpriteMap map(mTexture, 32, 32, 0, 0, 0, 0);
    struct IndexCase
    {
        size_t index;
        float x, y;
    };
    // With 8 columns, index 9 is column 1 of row 1, hence (32, 32), and the last index, 31, is
    // column 7 of row 3, hence (224, 96).
    for (const IndexCase test : {IndexCase{0, 0, 0}, IndexCase{7, 224, 0}, IndexCase{8, 0, 32},
                                 IndexCase{9, 32, 32}, IndexCase{31, 224, 96}})
    {
        SCOPED_TRACE(test.index);
        const SpriteFrame frame = map.GetSpriteFrame(test.index);
        EXPECT_FLOAT_EQ(test.x, frame.x);
        EXPECT_FLOAT_EQ(test.y, frame.y);
        EXPECT_FLOAT_EQ(32.0f, frame.width);
        EXPECT_EQ(mTexture, frame.GetTexture());
    }
    // The column comes first: 3 * 32 = 96 across and 2 * 32 = 64 down.
    const SpriteFrame byColumnAndRow = map.GetSpriteFrame(size_t(3), size_t(2));
    EXPECT_FLOAT_EQ(96.0f, byColumnAndRow.x);
    EXPECT_FLOAT_EQ(64.0f, byColumnAndRow.y);
}

TEST_F(SpriteMapTest, IndexPastTheGridIsReportedByTheFrame)
{
    const SpriteMap map(mTexture, 32, 32, 0, 0, 0, 0);
    ReportRecorder reports;
    // The 8 x 4 grid ends at index 31. Index 32 falls on column 0 of row 4, at y = 128, so only
    // the vertical position is reported.
    const SpriteFrame frame = map.GetSpriteFrame(32);
    EXPECT_EQ(
        std::vector<std::string>{
            "mvExternalError: Expected frameY location to allow frame (height) to fit on texture."},
        reports.Messages());
    EXPECT_LE(frame.GetBottomTexCoord(), 1.0f);
}

TEST_F(SpriteMapTest, PositionsBeyondPixelSpaceAreReportedNotWrapped)
{
    const SpriteMap map(mTexture, 32, 32, 0, 0, 0, 0);
    ReportRecorder reports;
    // 2048 * 32 = 65536 would wrap to 0 as a 16-bit value and silently pick the first column.
    const SpriteFrame frame = map.GetSpriteFrame(size_t(2048), size_t(0));
    // Stops the test here when there are fewer than two messages, since both are indexed below.
    ASSERT_GE(reports.Messages().size(), 2u);
    EXPECT_EQ("mvInternalError: Expected frameX value to fall within PixelSpace range.",
              reports.Messages()[0]);
    EXPECT_EQ("mvExternalError: Expected frameX location to allow frame (width) to fit on texture.",
              reports.Messages()[1]);
    EXPECT_NE(0.0f, frame.x);

    reports.Clear();
    // The largest size_t in both directions overflows PixelSpace for the row as well, which adds a
    // report for frameY.
    map.GetSpriteFrame(~size_t(0), ~size_t(0));
    EXPECT_EQ("mvInternalError: Expected frameY value to fall within PixelSpace range.",
              reports.Messages().at(1));
}

TEST_F(SpriteMapTest, ZeroSizedMapAnswersWithoutDividingByZero)
{
    ReportRecorder reports;
    const SpriteMap map(mTexture, 0, 0, 0, 0, 0, 0);
    reports.Clear();
    const SpriteFrame frame = map.GetSpriteFrame(5);
    EXPECT_FLOAT_EQ(0.0f, frame.x);
    EXPECT_FLOAT_EQ(0.0f, frame.y);
}

TEST_F(SpriteMapTest, InvalidTextureIsReported)
{
    ReportRecorder reports;
    const SpriteMap map(TextureHandle(), 16, 16, 0, 0, 0, 0);
    // Only the first message is pinned down, so construction may report more after it.
    ASSERT_FALSE(reports.Messages().empty());
    EXPECT_EQ("mvExternalError: Expected parameter texture to be a valid texture.",
              reports.Messages().front());
    reports.Clear();
    // The result is of no interest: the getter checks the texture again and reports in its own
    // words.
    map.GetColumnCount();
    EXPECT_EQ(
        std::vector<std::string>{
            "mvInternalError: Expected parameter texture to be a valid texture at this point."},
        reports.Messages());
}

TEST_F(SpriteMapTest, TileMapDrawsKnownTilesAndSkipsTheRest)
{
    // Two 8 x 8 tiles side by side: tile 0 is red and tile 1 is green.
    const TextureHandle tiles =
        VantorraTest::MakeTexture(16, 8, [](int x, int) { return x < 8 ? 0xFFFF0000u : 0xFF00FF00u; });
    const SpriteMap map(tiles, 8, 8, 0, 0, 0, 0);
    // Cells run row by row, so the top row is green then red. 65535 is no index of this two-tile
    // map, and its cell must stay blank.
    const Moravel::Core::uint16 cells[4] = {1, 0, 65535, 1};
    VantorraTest::BeginDrawing();
    map.RenderTileMap(cells, 2, 2, Moravel::Math::Vector2{40.0f, 40.0f});
    VantorraTest::EndDrawing();

    VantorraTest::TestGLContext& context =
        VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
    // The map starts at (40, 40) with cells 8 pixels wide, so 44 and 52 are the middles of the
    // first and second cell in either direction.
    EXPECT_EQ(255, context.ReadPixel(44, 44).green);
    EXPECT_EQ(255, context.ReadPixel(52, 44).red);
    const VantorraTest::Pixel empty = context.ReadPixel(44, 52);
    EXPECT_EQ(0, empty.red + empty.green);
    EXPECT_EQ(255, context.ReadPixel(52, 52).green);
    theTextureManager.DestroyTexture(tiles);
}

} // namespace
