/*
 * Follows text from bytes to pixels: UTF-8 decoding, the choice of a texture size, loading fonts,
 * measuring and rasterising. GetFont hands out one shared object per font, so a pixel size set in
 * one test is still there in the next, and tests that measure or draw set their own size first.
 * Rasterize returns one coverage byte per pixel in rows of textureWidth, and only the textWidth x
 * textHeight part of it may hold ink. Expected values come from tables, from an encoder written
 * here, or from the font file read with stb_truetype.
 */
#include "moravel/graphics/mv_text_font.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <stb_truetype.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::BuiltInFontName;
using Moravel::Graphics::DecodedCharacter;
using Moravel::Graphics::DecodeUtf8;
using Moravel::Graphics::GetFont;
using Moravel::Graphics::kReplacementCharacter;
using Moravel::Graphics::PlanTextTexture;
using Moravel::Graphics::TextFont;
using Moravel::Graphics::TextLayout;
using VantorraTest::ReportRecorder;

TEST(Utf8Decoding, Characters)
{
    struct DecodeCase
    {
        const char* what;
        const char* text;
        int codePoint;
        int length;
        bool valid;
    };
    // The length is the number of bytes consumed, also for bad input. E2 announces three bytes, so
    // E2 82 followed by a plain A uses up two, and the A is left for the next call. The bytes C3
    // A9 carry 3 and 0x29, giving 3 * 64 + 0x29 = 0xE9. Some literals are split because a hex
    // escape takes in every hex digit that follows, and A is one.
    const std::vector<DecodeCase> cases = {
        {"ASCII", "A!", 'A', 1, true},
        {"two bytes", "\xC3\xA9x", 0xE9, 2, true},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"the end of the text", "", 0, 0, true},
        {"a stray continuation byte",
         "\x80"
         "A",
         kReplacementCharacter, 1, false},
        {"a lead byte UTF-8 lacks", "\xF8\x80\x80\x80", kReplacementCharacter, 1, false},
        {"cut short by the end", "\xE2\x82", kReplacementCharacter, 2, false},
        {"cut short by a plain character",
         "\xE2\x82"
         "A",
         kReplacementCharacter, 2, false},
        {"an overlong slash", "\xC0\xAF", kReplacementCharacter, 2, false},
        {"a surrogate", "\xED\xA0\x80", kReplacementCharacter, 3, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kReplacementCharacter, 4, false},
        {"the largest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    };
    for (const DecodeCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        const DecodedCharacter character = DecodeUtf8(test.text);
        EXPECT_EQ(test.codePoint, character.codePoint);
        EXPECT_EQ(test.length, character.next - test.text);
        EXPECT_EQ(test.valid, character.isValid);
    }
}

// Writes the code point as a sequence of the given length (2 to 4 bytes) followed by the
// terminator: overlong when a shorter sequence would hold it.
void EncodeAs(long codePoint, int length, char (&text)[5])
{
    // Indexed by the sequence length; lengths 0 and 1 are not used.
    static const unsigned char kLeadBits[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills the bytes from the last to the first, six bits each. For 0x2F in two bytes the last
    // becomes 0xAF and nothing is left for the lead byte, which gives C0 AF, the overlong slash of
    // the table above.
    for (int i = length - 1; i > 0; --i)
    {
        text[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    // What is left must fit beside the lead bits, so the caller may not pass more than the length
    // can carry.
    text[0] = static_cast<char>(kLeadBits[length] | codePoint);
    text[length] = '\0';
}

TEST(Utf8Decoding, EveryOverlongFormSurrogateAndValuePastTheRangeIsRejected)
{
    // Every value each sequence length can carry: only the shortest form of a Unicode scalar
    // value decodes; anything else is one replacement character spanning the whole sequence.
    const struct
    {
        int length;
        // The first value that needs this length; anything below it is overlong here.
        long smallest;
        // The limit set by the payload bits: 5 + 6 = 11, 4 + 12 = 16 and 3 + 18 = 21.
        long largestCarried;
    } lengths[] = {{2, 0x80, 0x7FF}, {3, 0x800, 0xFFFF}, {4, 0x10000, 0x1FFFFF}};
    for (const auto& row : lengths)
    {
        SCOPED_TRACE(testing::Message() << row.length << " bytes");
        int mismatches = 0;
        for (long value = 0; value <= row.largestCarried; ++value)
        {
            char text[5];
            EncodeAs(value, row.length, text);
            // Works out the answer without the decoder: long enough for this length, within
            // Unicode's range and not a surrogate.
            const bool scalar =
                value >= row.smallest && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
            const DecodedCharacter character = DecodeUtf8(text);
            const long expected = scalar ? value : kReplacementCharacter;
            if (character.isValid != scalar || character.codePoint != expected ||
                character.next != text + row.length)
            {
                // The four-byte row alone tries more than two million values, so only the first
                // five mismatches are printed. The rest are still counted and fail the check after
                // the loop.
                if (++mismatches <= 5)
                {
                    ADD_FAILURE() << std::hex << "U+" << value << " decoded as " << character.codePoint
                                  << (character.isValid ? " (valid)" : " (invalid)") << " over "
                                  << (character.next - text) << " bytes";
                }
            }
        }
        EXPECT_EQ(0, mismatches);
    }
}

TEST(Utf8Decoding, ArbitraryBytesNeverGiveNegativeCodePointsOrOverrun)
{
    // Every two-byte prefix followed by continuation-like bytes and the terminator.
    for (int first = 1; first < 256; ++first)
    {
        // Samples the second byte in steps of 5, from 0 to 255. With 0 the text ends after its
        // first byte.
        for (int second = 0; second < 256; second += 5)
        {
            const char text[4] = {static_cast<char>(first), static_cast<char>(second), '\xBF', '\0'};
            for (const char* position = text; 0 != *position;)
            {
                const DecodedCharacter character = DecodeUtf8(position);
                ASSERT_GE(character.codePoint, 0);
                ASSERT_LE(character.codePoint, 0x10FFFF);
                // Each call must move forward, or this loop would never end. The next check allows
                // the position to reach the terminator but not to pass it.
                ASSERT_GT(character.next, position);
                ASSERT_LE(character.next, text + 3);
                position = character.next;
            }
        }
    }
    EXPECT_TRUE(Moravel::Graphics::IsValidUtf8("Zo\xC3\xAB"));
    // EB is the lead byte of a three-byte sequence, and here the text ends right after it.
    EXPECT_FALSE(Moravel::Graphics::IsValidUtf8("Zo\xEB"));
}

TEST(TextTexturePlan, PowersOfTwo)
{
    struct PlanCase
    {
        int textWidth, textHeight, textureWidth, textureHeight;
    };
    // Each side is rounded up to a power of two on its own, and an empty side becomes 1. The
    // largest side is 32768; one pixel more gives 0 for that side, while the other is still
    // planned, 40 becoming 64.
    for (const PlanCase test :
         {PlanCase{100, 30, 128, 32}, PlanCase{1, 1, 1, 1}, PlanCase{129, 2, 256, 2}, PlanCase{0, 0, 1, 1},
          PlanCase{2, 3, 2, 4}, PlanCase{32768, 32768, 32768, 32768}, PlanCase{32769, 40, 0, 64}})
    {
        SCOPED_TRACE(testing::Message() << test.textWidth << " x " << test.textHeight);
        const TextLayout layout = PlanTextTexture(test.textWidth, test.textHeight);
        EXPECT_EQ(test.textureWidth, layout.textureWidth);
        EXPECT_EQ(test.textureHeight, layout.textureHeight);
    }
}

TEST(FontRegistry, BuiltInFontAndFilesAreLoadedOnce)
{
    TextFont* builtIn = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, builtIn);
    // Comparing the pointers shows that the second request returns the font already loaded and not
    // a new copy.
    EXPECT_EQ(builtIn, GetFont(BuiltInFontName));

    const std::string courier = VantorraTest::RepositoryFile("data/courier-prime-bold-italic.ttf");
    TextFont* file = GetFont(courier);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(file, GetFont(courier));
    EXPECT_NE(builtIn, file);
    // This is the size of a font that has not been resized. As the object is shared, the check has
    // to run before the tests that set a size on the same file.
    EXPECT_FLOAT_EQ(25.0f, file->GetPixelSize());
}

TEST(FontRegistry, UnreadableFontsAreReportedOnce)
{
    VantorraTest::ScratchFolder folder;
    // Returns the full path, so that the files can be written while the list of paths below is
    // being built.
    const auto write = [&folder](const std::string& name, const std::string& bytes)
    {
        std::FILE* file = std::fopen(folder.File(name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return folder.File(name);
    };
    std::string courier;
    {
        std::FILE* file =
            std::fopen(VantorraTest::RepositoryFile("data/courier-prime-bold-italic.ttf").c_str(), "rb");
        ASSERT_NE(nullptr, file);
        char buffer[4096];
        size_t count = 0;
        // A count of 0 ends the loop at the end of the file; the last block may be shorter than
        // the buffer.
        while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        {
            courier.append(buffer, count);
        }
        std::fclose(file);
    }
    // A font whose table directory claims one table lying far past the end of the file.
    const std::string pastTheEnd = std::string("\x00\x01\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00", 12) +
                                   "cmap" +
                                   std::string("\x00\x00\x00\x00\x7F\x00\x00\x00\x00\x00\x10\x00", 12);
    // No file at all, a folder in place of a file, plain text, a real font cut after 1500 bytes,
    // and the table directory built above.
    const std::vector<std::string> unreadable = {
        folder.File("missing.ttf"), folder.Path(), write("not_a_font.ttf", "this is no font"),
        write("truncated.ttf", courier.substr(0, 1500)), write("past_the_end.ttf", pastTheEnd)};
    for (const std::string& path : unreadable)
    {
        SCOPED_TRACE(path);
        ReportRecorder reports;
        EXPECT_EQ(nullptr, GetFont(path));
        EXPECT_EQ(
            std::vector<std::string>{"mvExternalError: Was unable to load font from file: \"" + path + "\""},
            reports.Messages());
        reports.Clear();
        // The failure is remembered: asking again still gives null but adds no second report, so
        // text drawn repeatedly with a bad font does not flood the output.
        EXPECT_EQ(nullptr, GetFont(path));
        EXPECT_TRUE(reports.Messages().empty());
    }
}

TEST(FontMetrics, SizesScaleWithThePixelSize)
{
    TextFont* font = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, font);
    font->SetPixelSize(20.0f);
    const int smallLine = font->GetLineHeight();
    const int smallWidth = font->GetTextWidth("Vantorra");
    const int smallBaseline = font->GetBaseline();
    font->SetPixelSize(40.0f);
    // The measures are whole numbers, and what rounding added at size 20 counts double here, hence
    // the tolerance of 2.
    EXPECT_NEAR(2 * smallLine, font->GetLineHeight(), 2);
    EXPECT_NEAR(2 * smallWidth, font->GetTextWidth("Vantorra"), 2);
    EXPECT_NEAR(2 * smallBaseline, font->GetBaseline(), 2);
    EXPECT_GT(font->GetLineHeight(), 40 * 0.9);
    EXPECT_EQ(0, font->GetTextWidth(""));

    // Sizes that are zero, negative, infinite or not a number leave the size as it was, here the
    // 40 set above.
    for (const float ignored : {0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    {
        font->SetPixelSize(ignored);
        EXPECT_FLOAT_EQ(40.0f, font->GetPixelSize());
    }
}

TEST(FontMetrics, KerningPairsMeasureDifferentlyFromSeparateGlyphs)
{
    TextFont* font = GetFont(VantorraTest::RepositoryFile("data/courier-prime-bold-italic.ttf"));
    TextFont* builtIn = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, font);
    int pairsFound = 0;
    for (TextFont* face : {font, builtIn})
    {
        // At a large size a kerning of a few font units becomes whole pixels, which the rounded
        // text width can show.
        face->SetPixelSize(400.0f);
        for (char first = 'A'; first <= 'Z'; ++first)
        {
            for (char second = 'A'; second <= 'z'; ++second)
            {
                // The second argument is the character before, and 0 means there is none, so the
                // two values differ only for a kerning pair.
                const float kerned = face->GetAdvance(second, first);
                const float apart = face->GetAdvance(second, 0);
                if (kerned == apart)
                {
                    continue;
                }
                ++pairsFound;
                const std::string pair = {first, second};
                // The width the pair would have without kerning, rounded up to whole pixels to
                // match the integer returned by GetTextWidth.
                const double separate = std::ceil(static_cast<double>(face->GetAdvance(first, 0)) + apart);
                EXPECT_NE(separate, face->GetTextWidth(pair)) << pair;
            }
        }
    }
    // Without this the test would also pass if no pair had been compared.
    EXPECT_GT(pairsFound, 0) << "neither font has a kerning pair among the letters";
}

TEST(FontRasterising, CoverageStaysInsideTheTextAndTheBuffer)
{
    TextFont* font = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, font);
    font->SetPixelSize(30.0f);
    TextLayout layout;
    const std::vector<Moravel::Core::uint8> pixels = font->Rasterize("Wj\xC3\xA9!", layout, 32768);
    // Asserted because the loops below index the buffer with these two sizes.
    ASSERT_EQ(static_cast<size_t>(layout.textureWidth) * layout.textureHeight, pixels.size());
    EXPECT_EQ(font->GetTextWidth("Wj\xC3\xA9!"), layout.textWidth);
    EXPECT_EQ(font->GetLineHeight(), layout.textHeight);
    int covered = 0;
    for (int y = 0; y < layout.textureHeight; ++y)
    {
        for (int x = 0; x < layout.textureWidth; ++x)
        {
            // The texture is rounded up to powers of two, so there can be columns and rows past
            // the text, and they must stay empty.
            const bool inText = x < layout.textWidth && y < layout.textHeight;
            const int value = pixels[static_cast<size_t>(y) * layout.textureWidth + x];
            covered += (value > 0) ? 1 : 0;
            if (!inText)
            {
                ASSERT_EQ(0, value) << x << ", " << y;
            }
        }
    }
    // An entirely blank buffer would pass the checks in the loop; at least a tenth of the text's
    // area must hold ink.
    EXPECT_GT(covered, layout.textWidth * layout.textHeight / 10);
}

TEST(FontRasterising, OversizedTextIsCutToTheLargestSideAndReported)
{
    TextFont* font = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, font);
    font->SetPixelSize(120.0f);
    const std::string longName(400, 'M');
    TextLayout layout;
    // Started before rasterising, because this message is looked for in the standard output and
    // not in a ReportRecorder.
    VantorraTest::StandardOutputCapture output;
    const std::vector<Moravel::Core::uint8> pixels = font->Rasterize(longName, layout, 4096);
    const std::string log = output.Finish();
    EXPECT_NE(std::string::npos, log.find("larger than the largest text texture")) << log;
    EXPECT_EQ(4096, layout.textWidth);
    // 4096 is a power of two already, so the cut text and its texture are equally wide.
    EXPECT_EQ(4096, layout.textureWidth);
    EXPECT_EQ(static_cast<size_t>(layout.textureWidth) * layout.textureHeight, pixels.size());
    int coveredNearTheCut = 0;
    // Looks at the last 64 columns of the middle row. Ink there shows that the text was cut off at
    // the limit, and not shortened well before it or scaled down.
    for (int x = 4096 - 64; x < 4096; ++x)
    {
        coveredNearTheCut += pixels[static_cast<size_t>(layout.textHeight / 2) * layout.textureWidth + x] > 0;
    }
    EXPECT_GT(coveredNearTheCut, 0) << "the text runs to the cut";
}

TEST(FontRasterising, WidthsBeyondPixelSpaceAreReported)
{
    TextFont* font = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, font);
    font->SetPixelSize(1000.0f);
    ReportRecorder reports;
    // The real width is beyond 65535, the largest 16-bit value. The result stops there instead of
    // wrapping round to a small width.
    EXPECT_EQ(65535, font->GetTextWidth(std::string(200, 'W')));
    EXPECT_EQ(
        std::vector<std::string>{
            "mvInternalError: Text width is out of range of PixelSpace value, cast below."},
        reports.Messages());
}

TEST(FontRasterising, InvalidBytesMeasureAsReplacementCharacters)
{
    TextFont* font = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, font);
    font->SetPixelSize(30.0f);
    // EF BF BD is the replacement character itself. The stray 80 and the C3 without its second
    // byte must each be as wide as one of these. The literals are split because a and b are hex
    // digits and would join the escape before them.
    EXPECT_EQ(font->GetTextWidth("\xEF\xBF\xBD"
                                 "ab\xEF\xBF\xBD"),
              font->GetTextWidth("\x80"
                                 "ab\xC3"));
}

TEST(FontRasterising, FirstGlyphLeftOfThePenIsShiftedNotCut)
{
    const std::string path = VantorraTest::RepositoryFile("data/courier-prime-bold-italic.ttf");
    TextFont* font = GetFont(path);
    ASSERT_NE(nullptr, font);
    font->SetPixelSize(60.0f);

    // Find a letter whose outline starts left of the pen, straight from the font file.
    std::vector<unsigned char> bytes;
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, file);
        unsigned char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        {
            bytes.insert(bytes.end(), buffer, buffer + count);
        }
        std::fclose(file);
    }
    // The structure keeps a pointer into the font's bytes, so the vector has to stay alive and
    // unchanged as long as it is used.
    stbtt_fontinfo info;
    ASSERT_NE(0, stbtt_InitFont(&info, bytes.data(), 0));
    char letter = 0;
    for (const char candidate : std::string("jfypgJ"))
    {
        int x0 = 0;
        // At the font's current scale, a negative x0 means that the outline begins left of the
        // pen. The box sides that are not needed are passed as null.
        stbtt_GetCodepointBitmapBox(&info, candidate, font->GetScale(), font->GetScale(), &x0, nullptr,
                                    nullptr, nullptr);
        if (x0 < 0)
        {
            letter = candidate;
            break;
        }
    }
    // Still 0 when none of the candidates qualified, and then the test would have nothing to
    // examine.
    ASSERT_NE(0, letter) << "no letter with a negative left bearing in the test font";

    int x0 = 0;
    int x1 = 0;
    stbtt_GetCodepointBitmapBox(&info, letter, font->GetScale(), font->GetScale(), &x0, nullptr, &x1,
                                nullptr);
    const int halfWidth = (x1 - x0) / 2;
    // Coverage of the left half of the glyph, from the first covered column on.
    const auto leftHalf = [font, halfWidth](const std::string& text)
    {
        TextLayout layout;
        const std::vector<Moravel::Core::uint8> pixels = font->Rasterize(text, layout, 32768);
        // Adds up the coverage of each column, so that glyphs can be compared wherever they stand
        // in the texture.
        std::vector<long> columns(layout.textureWidth, 0);
        for (int y = 0; y < layout.textureHeight; ++y)
        {
            for (int x = 0; x < layout.textureWidth; ++x)
            {
                columns[x] += pixels[static_cast<size_t>(y) * layout.textureWidth + x];
            }
        }
        // If nothing was drawn this is the end of the columns, and the sum below stays 0.
        const auto first = std::find_if(columns.begin(), columns.end(), [](long value) { return value > 0; });
        long sum = 0;
        for (auto column = first; column != columns.end() && column < first + halfWidth; ++column)
        {
            sum += *column;
        }
        return std::make_pair(static_cast<long>(first - columns.begin()), sum);
    };
    const auto alone = leftHalf(std::string(1, letter));
    // The two blanks move the pen to the right, so the part left of it has room inside the
    // texture. This serves as the uncut reference.
    const auto afterSpaces = leftHalf(std::string("  ") + letter);
    EXPECT_EQ(0, alone.first) << "the glyph starts at the first column";
    // A cut at the left edge would take coverage away from the lone glyph; 2 percent of the
    // reference is allowed for small differences.
    EXPECT_NEAR(static_cast<double>(afterSpaces.second), static_cast<double>(alone.second),
                afterSpaces.second * 0.02)
        << "the glyph's left part is all there";
}

TEST(FontRasterising, InkBoundsFrameExactlyTheCoveredPixels)
{
    const std::string courier = VantorraTest::RepositoryFile("data/courier-prime-bold-italic.ttf");
    const struct
    {
        std::string font;
        float size;
        std::string text;
        Moravel::Graphics::PixelSpace largestSide;
    } cases[] = {
        {BuiltInFontName, 62.0f, "Game Paused!", 32768},
        {BuiltInFontName, 30.0f, "Wj\xC3\xA9!", 32768},
        // Leading and trailing blanks draw nothing: the ink starts at the first glyph.
        {BuiltInFontName, 46.0f, "  Exit  ", 32768},
        // Italic glyphs lean past their advance; the rasteriser cuts them at the text's width.
        {courier, 105.0f, "10", 32768},
        {courier, 20.0f, "0:28.851", 32768},
        // A text cut at the largest side has its ink cut there too.
        {BuiltInFontName, 60.0f, std::string(40, 'M'), 256},
    };
    for (const auto& c : cases)
    {
        TextFont* font = GetFont(c.font);
        ASSERT_NE(nullptr, font);
        // Set before both calls below, since the drawing and the ink bounds depend on the font's
        // current size.
        font->SetPixelSize(c.size);
        TextLayout layout;
        const std::vector<Moravel::Core::uint8> pixels = font->Rasterize(c.text, layout, c.largestSide);
        // Starting from the opposite ends lets the first covered pixel set all four sides. If
        // there is none, left stays at or beyond right, which the assertion after the loops
        // catches.
        int left = layout.textWidth, top = layout.textHeight, right = 0, bottom = 0;
        for (int y = 0; y < layout.textHeight; ++y)
        {
            for (int x = 0; x < layout.textWidth; ++x)
            {
                if (pixels[static_cast<size_t>(y) * layout.textureWidth + x] > 0)
                {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    // Right and bottom lie one past the last covered pixel: ink in columns 3 to 9
                    // gives left 3 and right 10.
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        ASSERT_LT(left, right) << c.text << ": nothing was drawn";
        // Takes the same largest side as the drawing, or the two would disagree on where a long
        // text is cut.
        const Moravel::Graphics::TextInkBounds ink = font->GetInkBounds(c.text, c.largestSide);
        // Every covered pixel lies inside; the glyph boxes are whole pixels around the outlines, so the
        // bounds may reach one pixel further than the faintest coverage, never more.
        EXPECT_LE(ink.left, left) << c.text;
        EXPECT_LE(ink.top, top) << c.text;
        EXPECT_GE(ink.right, right) << c.text;
        EXPECT_GE(ink.bottom, bottom) << c.text;
        EXPECT_GE(ink.left, left - 1) << c.text;
        EXPECT_GE(ink.top, top - 1) << c.text;
        EXPECT_LE(ink.right, right + 1) << c.text;
        EXPECT_LE(ink.bottom, bottom + 1) << c.text;
    }

    TextFont* font = GetFont(BuiltInFontName);
    ASSERT_NE(nullptr, font);
    font->SetPixelSize(30.0f);
    EXPECT_TRUE(font->GetInkBounds("").IsEmpty());
    EXPECT_TRUE(font->GetInkBounds("    ").IsEmpty()) << "blanks have no ink";
}

} // namespace
