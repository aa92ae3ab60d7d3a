/*
 * Checks how colours are made from floats, packed words, palette values and text, how they pack
 * back into 32-bit words, and how two of them blend. Each test builds a Color by one route and
 * reads it back by another, as floats through ExpectFloats or as a packed word, so clamping and
 * truncation are seen from both sides. The parsing tests also watch the error reports.
 */
#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/graphics/mv_color.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Core::DynamicStructure;
using Moravel::Graphics::Color;
using Moravel::Graphics::ColorPalette;
using VantorraTest::ReportRecorder;

// Takes the channels alpha first, in the order of the four-float constructor, not in RGBA order.
void ExpectFloats(const Color& color, float alpha, float red, float green, float blue)
{
    EXPECT_FLOAT_EQ(alpha, color.GetAlpha());
    EXPECT_FLOAT_EQ(red, color.GetRed());
    EXPECT_FLOAT_EQ(green, color.GetGreen());
    EXPECT_FLOAT_EQ(blue, color.GetBlue());
}

TEST(ColorTest, DefaultIsOpaqueWhite)
{
    const Color color;
    ExpectFloats(color, 1, 1, 1, 1);
    EXPECT_EQ(0xFFFFFFFFu, color.GetColorARGB());
}

TEST(ColorTest, FloatsAreClampedAndBytesTruncated)
{
    const Color color(1.0f, 0.5f, 0.0f, 2.0f);
    ExpectFloats(color, 1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(255, color.GetAlphaByte());
    // 0.5 x 255 is 127.5 and the byte drops the fraction; rounding would give 128.
    EXPECT_EQ(127, color.GetRedByte());
    EXPECT_EQ(0, color.GetGreenByte());
    EXPECT_EQ(255, color.GetBlueByte());
    EXPECT_EQ(0xFF7F00FFu, color.GetColorARGB());

    Color negative;
    negative.SetColor(-0.5f, 0.25f, -3.0f, 0.75f);
    ExpectFloats(negative, 0.0f, 0.25f, 0.0f, 0.75f);
    // 0.25 x 255 = 63.75 packs to 0x3F and 0.75 x 255 = 191.25 to 0xBF; the negative channels are
    // clamped to 0 first.
    EXPECT_EQ(0x003F00BFu, negative.GetColorARGB());
}

TEST(ColorTest, PackedWordGivesFloatsAndVertexOrder)
{
    const Color color(0x80FF0000u);
    ExpectFloats(color, 128.0f / 255.0f, 1.0f, 0.0f, 0.0f);
    // ABGR leaves alpha in the top byte and swaps red with blue, so in little-endian memory the
    // bytes run red, green, blue, alpha.
    EXPECT_EQ(0x800000FFu, color.GetColorABGR());

    Color mixed;
    mixed.SetColor(0x11223344u);
    EXPECT_EQ(0x11223344u, mixed.GetColorARGB());
    EXPECT_EQ(0x11443322u, mixed.GetColorABGR());
}

TEST(ColorTest, PaletteTable)
{
    struct Row
    {
        // An int rather than the enum, so that the last row can go past the table.
        int value;
        Moravel::Core::uint32 packed;
    };
    const Row rows[] = {
        {0, 0xFFFFFFFF},  {1, 0x00FFFFFF},  {2, 0xFFFFFFFF},  {3, 0xFF000000},  {4, 0xFFFF0000},  {5, 0xFFFFFF00},
        {6, 0xFF00FF00},  {7, 0xFF00FFFF},  {8, 0xFF0000FF},  {9, 0xFFFF00FF},  {10, 0xFFC0C0C0}, {11, 0xFF808080},
        {12, 0xFF404040}, {13, 0xFF996633}, {14, 0xFFBB00FF}, {15, 0xFF2E9FFF}, {16, 0xFFFF9F2E},
        {17, 0xFFFFFFFF}, // past the table: opaque white
    };
    for (const Row& row : rows)
    {
        const Color color{static_cast<ColorPalette>(row.value)};
        EXPECT_EQ(row.packed, color.GetColorARGB()) << "palette value " << row.value;
    }
    // Brown is 0x996633: 153, 102 and 51 over 255 give 0.6, 0.4 and 0.2.
    ExpectFloats(Color(Moravel::Graphics::Brown), 1.0f, 0.6f, 0.4f, 0.2f);
    ExpectFloats(Color(Moravel::Graphics::Transparent), 0.0f, 1.0f, 1.0f, 1.0f);
}

TEST(ColorTest, LerpClampsTAndTruncatesBytes)
{
    const Color black(Moravel::Graphics::Black);
    const Color white(Moravel::Graphics::White);
    const Color middle = Color::Lerp(black, white, 0.5f);
    ExpectFloats(middle, 1.0f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(0xFF7F7F7Fu, middle.GetColorARGB());
    EXPECT_EQ(0xFF000000u, Color::Lerp(black, white, -1.0f).GetColorARGB());
    EXPECT_EQ(0xFFFFFFFFu, Color::Lerp(black, white, 2.0f).GetColorARGB());
}

TEST(ColorTest, LerpBeyondItsEndsGivesTheEndColoursExactly)
{
    // Mid-range channels moving both ways: an unclamped t would land inside [0, 1] on
    // other colours, so channel clamping cannot hide it.
    const Color start(0.4f, 0.3f, 0.6f, 0.5f);
    const Color end(0.6f, 0.5f, 0.4f, 0.7f);
    struct Row
    {
        float t;
        const Color* expected;
    };
    const Row rows[] = {{-1.0f, &start}, {-0.25f, &start}, {-1e-4f, &start},
                        {1.0001f, &end}, {1.25f, &end},    {2.0f, &end}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.t);
        const Color result = Color::Lerp(start, end, row.t);
        // Compared exactly, without a float tolerance: beyond its ends Lerp must give the end
        // colour itself, not a sum that comes close.
        EXPECT_EQ(row.expected->GetAlpha(), result.GetAlpha());
        EXPECT_EQ(row.expected->GetRed(), result.GetRed());
        EXPECT_EQ(row.expected->GetGreen(), result.GetGreen());
        EXPECT_EQ(row.expected->GetBlue(), result.GetBlue());
        EXPECT_EQ(row.expected->GetColorARGB(), result.GetColorARGB());
    }
    // Inside the range the channels move: the rows above test something.
    const Color quarter = Color::Lerp(start, end, 0.25f);
    // Alpha rises, 0.4 + 0.25 x 0.2 = 0.45, while green falls, 0.6 - 0.25 x 0.2 = 0.55.
    EXPECT_FLOAT_EQ(0.45f, quarter.GetAlpha());
    EXPECT_FLOAT_EQ(0.55f, quarter.GetGreen());
}

TEST(ColorTest, ParseColorNamesAndHexadecimal)
{
    struct Row
    {
        const char* text;
        bool parsed;
        Moravel::Core::uint32 packed;
    };
    // Hexadecimal text is read up to the first character that is no digit, so the "zz" is ignored.
    // A bare "0x" still counts as parsed and gives 0, and nine digits, too many for 32 bits, give
    // 0xFFFFFFFF.
    const Row rows[] = {
        {"Grey", true, 0xFF808080},      {"Gray", true, 0xFF808080},       {"LightGrey", true, 0xFFC0C0C0},
        {"PelkoOrange", true, 0xFFFF9F2E}, {"0x00FFFFFF", true, 0x00FFFFFF}, {"0x80ff0010zz", true, 0x80FF0010},
        {"0x", true, 0x0},               {"0x1FFFFFFFF", true, 0xFFFFFFFF},
    };
    for (const Row& row : rows)
    {
        // Starts red, which no row expects, so a parse that reported success but left the colour
        // alone would fail.
        Color color(Moravel::Graphics::Red);
        EXPECT_EQ(row.parsed, Moravel::Graphics::ParseColor(color, DynamicStructure(row.text), true)) << row.text;
        EXPECT_EQ(row.packed, color.GetColorARGB()) << row.text;
    }
}

TEST(ColorTest, ParseColorFailures)
{
    ReportRecorder reports;
    Color color(Moravel::Graphics::Red);
    // Names are case-sensitive, an upper-case X is no hexadecimal prefix and "Transparent" has no name.
    for (const char* text : {"grey", "0X00FFFFFF", "Transparent"})
    {
        EXPECT_FALSE(Moravel::Graphics::ParseColor(color, DynamicStructure(text), true)) << text;
    }
    ASSERT_EQ(3u, reports.Messages().size());
    EXPECT_EQ("mvDataError: Unable to find the color named, \"grey\".", reports.Messages()[0]);
    EXPECT_EQ(0xFFFF0000u, color.GetColorARGB());

    reports.Forget();
    // With the last argument false a failure is silent. A value that is not text fails without a
    // report even when it is true, and the colour keeps its old value either way.
    EXPECT_FALSE(Moravel::Graphics::ParseColor(color, DynamicStructure("grey"), false));
    EXPECT_FALSE(Moravel::Graphics::ParseColor(color, DynamicStructure(static_cast<Moravel::Core::int32>(7)), true));
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(0xFFFF0000u, color.GetColorARGB());
}

} // namespace
