/*
 * Checks NineSlice, which draws nine sprites as a box of a chosen size, by rendering it and
 * reading screen pixels back. The texture gives each piece its own colour, so one pixel tells
 * which piece covers a spot and whether anything was drawn there. The fixture makes the texture
 * and the pieces in row order; the tests build slices from them, compare the recorded reports and,
 * where the layout matters, draw. Reports come while a slice is constructed, so the recorder is
 * made first.
 */
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Graphics::Color;
using Moravel::Graphics::Sprite;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::SpriteManager;
using Moravel::Graphics::SpriteSheet;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using MoravelExpress::Graphics::NineSlice;
using VantorraTest::Pixel;
using VantorraTest::ReportRecorder;

namespace
{

// The form taking an array of sprites leaves the minimum out of its message; the sheet form,
// tested last, includes the number.
const std::string kWidth = "mvExternalError: Expected width to be at least the minimum value";
const std::string kHeight = "mvExternalError: Expected height to be at least the minimum value";
// Given once per failed comparison, so a single wrong piece can cause it twice.
const std::string kColumn = "mvExternalError: Expected each column width to be the same.";
const std::string kRow = "mvExternalError: Expected each row height to be the same.";

// The 24 x 24 test texture is nine 8 x 8 cells of one colour each: red counts the cell's column,
// green its row, so piece k = 3 row + column has red 40 + 100 column and green 40 + 100 row.
std::uint32_t CellColour(int x, int y)
{
    // Integer division picks the cell: x = 17 is column 2 and gives red 240. The lowest value of
    // 40 keeps the first row and column distinct from the black background.
    const std::uint32_t red = 40 + 100 * static_cast<std::uint32_t>(x / 8);
    const std::uint32_t green = 40 + 100 * static_cast<std::uint32_t>(y / 8);
    return 0xFF000000u | (red << 16) | (green << 8) | 0x10u;
}

// Owns the texture that the pieces are cut from, so the pieces may only be drawn before TearDown
// destroys it.
class NineSliceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        mTexture = VantorraTest::MakeTexture(24, 24, CellColour);
        for (int k = 0; k < 9; ++k)
        {
            // Row by row, the order NineSlice reads them in: k = 5 is the right edge at (16, 8).
            mPieces.emplace_back(mTexture, 8 * (k % 3), 8 * (k / 3), 8, 8);
        }
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at the drawing check, and then no texture was
        // made.
        if (mTexture.IsValid())
        {
            theTextureManager.DestroyTexture(mTexture);
        }
    }

    // Renders one frame and reads a pixel once drawing has ended. The tests ignore the result and
    // look at several pixels of the same frame afterwards.
    Pixel Draw(NineSlice& slice, int x, int y)
    {
        VantorraTest::BeginDrawing();
        slice.Render();
        VantorraTest::EndDrawing();
        return ReadPixel(x, y);
    }

    static Pixel ReadPixel(int x, int y)
    {
        return VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32).ReadPixel(x, y);
    }

    // Expects screen pixel (x, y) to show piece k, darkened by the tint factor.
    static void ExpectPiece(int k, int x, int y, float tint = 1.0f)
    {
        const Pixel pixel = ReadPixel(x, y);
        const int red = static_cast<int>((40 + 100 * (k % 3)) * tint);
        const int green = static_cast<int>((40 + 100 * (k / 3)) * tint);
        // A difference of 3 allows for rounding, yet neighbouring cells are 100 apart, or 50 at a
        // tint of 0.5, so pieces cannot be confused.
        EXPECT_LE(std::abs(red - pixel.red), 3) << "piece " << k << " at " << x << ", " << y;
        EXPECT_LE(std::abs(green - pixel.green), 3) << "piece " << k << " at " << x << ", " << y;
    }

    static void ExpectBackground(int x, int y)
    {
        const Pixel pixel = ReadPixel(x, y);
        EXPECT_EQ(0, pixel.red + pixel.green + pixel.blue) << "at " << x << ", " << y;
    }

    TextureHandle mTexture;
    std::vector<Sprite> mPieces;
};

// The slice covers x 10 to 109 and y 20 to 59 on screen. Points are taken inside the pieces, at
// the corners' outer pixels and just past all four sides.
TEST_F(NineSliceTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    ReportRecorder reports;
    NineSlice slice(mPieces.data(), 100, 40);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(100, slice.GetPixelWidth());
    EXPECT_EQ(40, slice.GetPixelHeight());
    // The minimum is the sum of the piece sizes, 8 + 8 + 8.
    EXPECT_EQ(24, slice.GetMinimumWidth());
    EXPECT_EQ(24, slice.GetMinimumHeight());

    slice.SetPosition(10.0f, 20.0f);
    Draw(slice, 0, 0);
    // Columns 8, 84, 8 and rows 8, 24, 8: the centre spans (8, 8) to (92, 32) of the slice.
    ExpectPiece(0, 10 + 0, 20 + 0);
    ExpectPiece(0, 10 + 7, 20 + 7);
    ExpectPiece(1, 10 + 50, 20 + 3);
    ExpectPiece(2, 10 + 92, 20 + 0);
    ExpectPiece(2, 10 + 99, 20 + 7);
    ExpectPiece(3, 10 + 4, 20 + 20);
    // Three points along the stretched centre, so a piece drawn at its own 8 pixels and not
    // stretched would miss them.
    ExpectPiece(4, 10 + 20, 20 + 15);
    ExpectPiece(4, 10 + 50, 20 + 20);
    ExpectPiece(4, 10 + 80, 20 + 25);
    ExpectPiece(5, 10 + 95, 20 + 20);
    ExpectPiece(6, 10 + 0, 20 + 32);
    ExpectPiece(7, 10 + 50, 20 + 36);
    ExpectPiece(8, 10 + 99, 20 + 39);
    ExpectBackground(10 + 100, 20 + 20);
    ExpectBackground(10 + 50, 20 + 40);
    ExpectBackground(9, 20 + 20);
    ExpectBackground(10 + 50, 19);
}

TEST_F(NineSliceTest, TheMinimumSizeDrawsThePiecesUnstretchedAndTintColoursThemAll)
{
    NineSlice slice(mPieces.data(), 24, 24);
    slice.SetPosition(30.0f, 30.0f);
    // Alpha comes first, so red, green and blue are halved: piece 8 goes from 240 to 120.
    slice.SetColor(Color(1.0f, 0.5f, 0.5f, 0.5f));
    Draw(slice, 0, 0);
    for (int k = 0; k < 9; ++k)
    {
        const int left = 30 + 8 * (k % 3);
        const int top = 30 + 8 * (k / 3);
        // The first and last pixel of each piece show that the pieces meet without gap or overlap.
        ExpectPiece(k, left, top, 0.5f);
        ExpectPiece(k, left + 7, top + 7, 0.5f);
    }
    ExpectBackground(30 + 24, 30 + 12);
}

// Width is checked before height, and each is raised on its own. With 10 kept, the middle column
// would be 10 - 8 - 8 = -6.
TEST_F(NineSliceTest, ASizeBelowTheMinimumIsReportedAndRaisedToIt)
{
    ReportRecorder reports;
    NineSlice slice(mPieces.data(), 10, 5);
    EXPECT_EQ((std::vector<std::string>{kWidth, kHeight}), reports.Messages());
    EXPECT_EQ(24, slice.GetPixelWidth());
    EXPECT_EQ(24, slice.GetPixelHeight());

    // Drawn at the minimum: nothing wraps round into a huge middle column or row.
    slice.SetPosition(40.0f, 40.0f);
    Draw(slice, 0, 0);
    ExpectPiece(4, 40 + 12, 40 + 12);
    ExpectPiece(8, 40 + 23, 40 + 23);
    ExpectBackground(40 + 24, 40 + 12);
    ExpectBackground(40 + 12, 40 + 24);
    // A spot far from the slice, which an oversized middle piece would cover.
    ExpectBackground(200, 200);
}

TEST_F(NineSliceTest, PiecesThatDoNotLineUpAreReportedInOrder)
{
    struct Case
    {
        const char* what;
        int piece;
        int width;
        int height;
        std::vector<std::string> reports;
    };
    // Numbers after w and h are piece indices. Pieces are compared with the top one of their
    // column and the left one of their row, columns first. Piece 3 therefore fails once, against
    // piece 0, while a wrong piece 0 fails against 3 and 6 and then against 1 and 2.
    const std::vector<Case> cases = {
        {"left edge narrower than its column", 3, 6, 8, {kColumn}},
        {"bottom-left narrower: w0/w6 fails", 6, 6, 8, {kColumn}},
        {"centre narrower: w1/w4 fails", 4, 6, 8, {kColumn}},
        {"top edge shorter: h0/h1 fails, and the column stays", 1, 8, 6, {kRow}},
        {"right edge shorter: h3/h5 fails", 5, 8, 6, {kRow}},
        // The top-left corner sets the minimum height (6 + 8 + 8) and fails against both its row and
        // its column neighbours.
        {"top-left smaller both ways", 0, 6, 6, {kColumn, kColumn, kRow, kRow}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Works on a copy, so each case starts from pieces that line up.
        std::vector<Sprite> pieces = mPieces;
        pieces[test.piece] = Sprite(mTexture, 0, 0, test.width, test.height);
        ReportRecorder reports;
        // Well above the minimum, so no size report mixes with the ones expected.
        NineSlice slice(pieces.data(), 100, 40);
        EXPECT_EQ(test.reports, reports.Messages());
    }
}

TEST_F(NineSliceTest, TheSheetFormNamesPiecesByDigitAndGivesTheMinimumInItsMessages)
{
    SpriteSheet sheet(mTexture, "nine_slice_test_sheet");
    for (int k = 0; k < 9; ++k)
    {
        // The names are the prefix and the piece's index, panel0 to panel8, which the sheet form
        // puts together from "panel".
        sheet.AddSprite("panel" + std::to_string(k), mPieces[k].GetSpriteFrame());
    }
    // Has to come before the slices below, which find the sheet by its name.
    SpriteManager::AddSpriteSheet("nine_slice_test_sheet", sheet);

    ReportRecorder reports;
    NineSlice slice("nine_slice_test_sheet", "panel", 20, 100);
    EXPECT_EQ(
        std::vector<std::string>{"mvExternalError: Expected width to be at least the minimum value (24."},
        reports.Messages());
    // Drops the width report, so the next comparison sees only the messages of the second slice.
    reports.Clear();
    NineSlice low("nine_slice_test_sheet", "panel", 100, 3);
    EXPECT_EQ(
        std::vector<std::string>{"mvExternalError: Expected height to be at least the minimum value (24)."},
        reports.Messages());

    slice.SetPosition(100.0f, 100.0f);
    Draw(slice, 0, 0);
    // The width was raised to 24 while the height stays 100, so the middle row is 100 - 16 = 84
    // high. The points are (0, 0), (12, 50) and (23, 99) within the slice.
    ExpectPiece(0, 100, 100);
    ExpectPiece(4, 112, 150);
    ExpectPiece(8, 123, 199);
}

} // namespace
