/*
 * Checks shadowed text pixel by pixel, with plain white text as the reference. Each test draws the
 * same string with Text into a mask frame, then draws the ShadowedText at the same place and size,
 * and uses the mask to tell which pixels belong to a glyph, a shadow copy or the background. The
 * frames come from one shared GL context, so a Frame reads its pixels out before another graphic
 * is drawn. Shadow and text use different colour channels, which lets one pixel show which of them
 * is on top.
 */
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_text_font.h"
#include "support/sprite_drawing.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Graphics::BuiltInFontName;
using Moravel::Graphics::Color;
using Moravel::Graphics::Text;
using MoravelExpress::Graphics::ShadowedText;

namespace
{

// The components run alpha, red, green, blue, so the leading 1.0f is opacity and not red.
const Color kRed(1.0f, 1.0f, 0.0f, 0.0f);
const Color kGreen(1.0f, 0.0f, 1.0f, 0.0f);
const Color kBlue(1.0f, 0.0f, 0.0f, 1.0f);

// The whole frame buffer read back after drawing one graphic at (60, 60).
class Frame
{
public:
    explicit Frame(Moravel::Graphics::Graphic& graphic)
    {
        // Mask and shadowed text get the same position here; the tests compare equal coordinates
        // in both frames and would fail if the two were placed apart.
        graphic.SetPosition(60.0f, 60.0f);
        VantorraTest::BeginDrawing();
        graphic.Render();
        VantorraTest::EndDrawing();
        VantorraTest::TestGLContext& context =
            VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
        mWidth = context.Width();
        mHeight = context.Height();
        mBytes = context.ReadPixels();
    }

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
    int Channel(int x, int y, int channel) const
    {
        // Four bytes per pixel, row after row: in a frame 100 wide, green at (2, 1) is byte (1 *
        // 100 + 2) * 4 + 1 = 409. Points outside read as 0, so the tests may probe past an edge
        // with an offset and see black.
        return Inside(x, y) ? mBytes[(static_cast<size_t>(y) * mWidth + x) * 4 + channel] : 0;
    }
    int Red(int x, int y) const { return Channel(x, y, 0); }
    int Green(int x, int y) const { return Channel(x, y, 1); }
    int Blue(int x, int y) const { return Channel(x, y, 2); }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint8_t> mBytes;
};

class ShadowedTextTest : public ::testing::Test
{
protected:
    void SetUp() override { VANTORRA_REQUIRE_DRAWING(); }

    // Coverage of the plain text drawn in white where the shadowed one is drawn: 255 inside a glyph.
    Frame DrawMask(const std::string& message)
    {
        Text plain(message, BuiltInFontName, 40.0f);
        return Frame(plain);
    }
};

TEST_F(ShadowedTextTest, ShadowShowsAtTheFourDiagonalOffsetsUnderTheText)
{
    const Frame mask = DrawMask("HX");
    ShadowedText text("HX", BuiltInFontName, kRed, 40.0f);
    text.SetShadowOffset(4);
    text.SetColor(kGreen);
    EXPECT_EQ(4, text.GetShadowOffset());
    Text plain("HX", BuiltInFontName, 40.0f);
    EXPECT_EQ(plain.GetPixelWidth(), text.GetPixelWidth());
    EXPECT_EQ(plain.GetPixelHeight(), text.GetPixelHeight());
    const Frame drawn(text);

    const int diagonals[4][2] = {{4, 4}, {-4, 4}, {4, -4}, {-4, -4}};
    for (const auto& d : diagonals)
    {
        SCOPED_TRACE(testing::Message() << "offset " << d[0] << ", " << d[1]);
        // Pixels only this shadow copy covers: fully inside a glyph at q, and neither the text nor
        // another copy reaches q + d.
        int checked = 0;
        for (int y = 0; y < mask.Height(); ++y)
        {
            for (int x = 0; x < mask.Width(); ++x)
            {
                const int sx = x + d[0];
                const int sy = y + d[1];
                // The source pixel must be fully covered, since a blended edge pixel would not
                // give a pure shadow colour, and the target must be free of text, which would hide
                // the shadow.
                if (mask.Red(x, y) < 250 || mask.Red(sx, sy) != 0)
                {
                    continue;
                }
                bool alone = true;
                for (const auto& other : diagonals)
                {
                    // A copy reaches the target if the mask is set at the target minus that copy's
                    // offset. For d = (4, 4) and (70, 70) the target is (74, 74), and the copy at
                    // (-4, 4) is ruled out by looking at (78, 70). Comparing addresses skips d
                    // itself, as both loops refer into the same array.
                    alone = alone && (&other == &d || mask.Red(sx - other[0], sy - other[1]) == 0);
                }
                if (!alone)
                {
                    continue;
                }
                ++checked;
                EXPECT_GE(drawn.Red(sx, sy), 245) << "at " << sx << ", " << sy;
                EXPECT_LE(drawn.Green(sx, sy), 10) << "at " << sx << ", " << sy;
            }
        }
        // Without a minimum count the test would pass when no pixel qualified.
        EXPECT_GT(checked, 20);
    }

    // The text itself is on top of its shadow, and away from it the frame stays black.
    int inside = 0;
    for (int y = 0; y < mask.Height(); ++y)
    {
        for (int x = 0; x < mask.Width(); ++x)
        {
            if (mask.Red(x, y) >= 250)
            {
                ++inside;
                EXPECT_GE(drawn.Green(x, y), 245) << "at " << x << ", " << y;
                EXPECT_LE(drawn.Red(x, y), 10) << "at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(0, drawn.Red(10, 10) + drawn.Green(10, 10) + drawn.Blue(10, 10));
}

TEST_F(ShadowedTextTest, OffsetZeroHidesTheShadowUnderTheText)
{
    const Frame mask = DrawMask("HX");
    ShadowedText text("HX", BuiltInFontName, kRed, 40.0f);
    text.SetShadowOffset(0);
    text.SetColor(kGreen);
    const Frame drawn(text);
    for (int y = 0; y < mask.Height(); ++y)
    {
        for (int x = 0; x < mask.Width(); ++x)
        {
            // Edge pixels with a mask value from 1 to 249 fall in neither branch, because their
            // colour is a blend.
            if (mask.Red(x, y) == 0)
            {
                ASSERT_EQ(0, drawn.Red(x, y)) << "shadow outside the text at " << x << ", " << y;
            }
            else if (mask.Red(x, y) >= 250)
            {
                ASSERT_GE(drawn.Green(x, y), 245) << "at " << x << ", " << y;
            }
        }
    }
}

TEST_F(ShadowedTextTest, GradientAndUniformColours)
{
    const Frame mask = DrawMask("I");
    // The first and last fully covered rows of the glyph's stem.
    int column = -1;
    int top = -1;
    int bottom = -1;
    // The column < 0 condition ends the outer loop once the inner break has found a row.
    for (int y = 0; y < mask.Height() && column < 0; ++y)
    {
        for (int x = 0; x < mask.Width(); ++x)
        {
            // Three fully covered neighbours are required and the middle one is kept, so a hit at
            // x = 70 gives column 71, clear of the blended edges on both sides.
            if (mask.Red(x, y) >= 250 && mask.Red(x + 1, y) >= 250 && mask.Red(x + 2, y) >= 250)
            {
                column = x + 1;
                top = y;
                break;
            }
        }
    }
    ASSERT_GE(column, 0);
    for (int y = top; y < mask.Height() && mask.Red(column, y) >= 250; ++y)
    {
        bottom = y;
    }
    ASSERT_GT(bottom - top, 10);

    ShadowedText text("I", BuiltInFontName, kRed, 40.0f);
    text.SetShadowOffset(0);
    text.SetColor(kGreen, kBlue);
    const Frame gradient(text);
    // The first colour must dominate at the top and the second at the bottom; exact values are
    // left open, since the rows found need not be the gradient's end points.
    EXPECT_GT(gradient.Green(column, top), gradient.Blue(column, top));
    EXPECT_GT(gradient.Blue(column, bottom), gradient.Green(column, bottom));

    text.SetColor(kGreen);
    const Frame uniform(text);
    // The bottom row is where blue dominated before, so it shows that the single colour replaced
    // both ends of the gradient.
    EXPECT_GE(uniform.Green(column, bottom), 245);
    EXPECT_LE(uniform.Blue(column, bottom), 10);

    text.SetText("");
    EXPECT_EQ("", text.GetText());
    EXPECT_EQ(0, text.GetPixelWidth());
}

} // namespace
