/*
 * Builds texts in a real GL context and compares three views of each: what the text reports, what
 * its texture holds, and what reaches the screen. Texture checks read the texels or the level size
 * back from the GL, and pixel checks call Draw and then read the shared context. A marker texel
 * shows whether SetText rebuilt a texture. The texture helpers leave the text's texture bound to
 * GL_TEXTURE_2D. Tests that destroy the text graphics context create it again before they end.
 */
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::BuiltInFontName;
using Moravel::Graphics::Color;
using Moravel::Graphics::Text;
using Moravel::Graphics::TextTexture;
using VantorraTest::Pixel;

VantorraTest::TestGLContext& Context()
{
    return VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
}

std::string CourierPath()
{
    return VantorraTest::RepositoryFile("data/courier-prime-bold-italic.ttf");
}

// The whole texture of a text, as the GL holds it.
std::vector<unsigned char> Texels(const Text& text)
{
    const TextTexture* texture = text.GetTextTexture();
    if (nullptr == texture)
    {
        return {};
    }
    // One byte per texel is enough because only the red channel is read. The cast makes the
    // multiplication run in size_t instead of int.
    std::vector<unsigned char> texels(static_cast<size_t>(texture->textureWidth) * texture->textureHeight);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    // With the GL's default alignment of 4, rows are padded to four bytes: a texture 2 texels wide
    // and 4 high would need 14 bytes, not 8, and overrun the vector. The default is put back
    // afterwards for other readers.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texels;
}

// Writes a marker texel into a text's texture: it survives exactly as long as the texture is not rebuilt.
void MarkTexture(const Text& text)
{
    // IsMarked compares with the same number, so the two must change together. The test also
    // relies on a rebuild not leaving this value in the corner texel.
    const unsigned char marker = 77;
    // The text must already have a texture, since the pointer is used unchecked; the caller
    // asserts that first.
    glBindTexture(GL_TEXTURE_2D, text.GetTextTexture()->glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &marker);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// A text without a texture counts as unmarked, because Texels then returns an empty vector.
bool IsMarked(const Text& text)
{
    const std::vector<unsigned char> texels = Texels(text);
    return !texels.empty() && 77 == texels[0];
}

// Rows of a column that the text covers, top first.
std::vector<int> CoveredRows(int column, int top, int bottom)
{
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y)
    {
        const Pixel pixel = Context().ReadPixel(column, y);
        // The channels are summed so that the hue does not matter: halfway through a red to blue
        // gradient, 128 + 127 still gives 255. The threshold leaves out faint pixels at the glyph
        // edges.
        if (pixel.red + pixel.green + pixel.blue > 200)
        {
            rows.push_back(y);
        }
    }
    return rows;
}

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override { VANTORRA_REQUIRE_DRAWING(); }

    // Pixels are read after this returns. Tests that expect black around the text count on
    // BeginDrawing providing a black background.
    void Draw(Text& text)
    {
        VantorraTest::BeginDrawing();
        text.Render();
        VantorraTest::EndDrawing();
    }
};

TEST_F(TextTest, TextureIsTheNextPowerOfTwoOfTheText)
{
    for (const float size : {12.0f, 25.0f, 41.5f})
    {
        SCOPED_TRACE(size);
        Text text("Pole position", BuiltInFontName, size);
        const TextTexture* texture = text.GetTextTexture();
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(texture->textWidth, text.GetPixelWidth());
        EXPECT_EQ(texture->textHeight, text.GetPixelHeight());
        const auto layout = Moravel::Graphics::PlanTextTexture(texture->textWidth, texture->textHeight);
        EXPECT_EQ(layout.textureWidth, texture->textureWidth);
        EXPECT_EQ(layout.textureHeight, texture->textureHeight);
        // Rules out a texture one step too wide: a text of 100 passes with 128, as 64 < 100, but
        // fails with 256, as 128 is not below 100.
        EXPECT_LT(texture->textureWidth / 2, texture->textWidth);

        GLint width = 0;
        GLint height = 0;
        // The record could agree with the plan while the GL holds something else, so the real
        // level size is queried too.
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(texture->textureWidth, width);
        EXPECT_EQ(texture->textureHeight, height);
    }
}

TEST_F(TextTest, AnEmptyFontNameAtConstructionIsTheBuiltInFont)
{
    Text unnamed("Finish", "", 30.0f);
    Text named("Finish", BuiltInFontName, 30.0f);
    ASSERT_NE(nullptr, unnamed.GetTextTexture());
    EXPECT_EQ(named.GetPixelWidth(), unnamed.GetPixelWidth());
    EXPECT_EQ(named.GetPixelHeight(), unnamed.GetPixelHeight());
    // A later empty name keeps that font.
    unnamed.SetText("Start", "", 0.0f);
    // With one argument the font and size stay as they were, which makes this the yardstick for
    // the empty name and zero size given to the other text.
    named.SetText("Start");
    EXPECT_EQ(named.GetPixelWidth(), unnamed.GetPixelWidth());
}

TEST_F(TextTest, EmptyTextHasNoTextureAndDrawsNothing)
{
    Text text("", BuiltInFontName, 30.0f);
    EXPECT_EQ(nullptr, text.GetTextTexture());
    EXPECT_EQ(0, text.GetPixelWidth());
    EXPECT_EQ(0, text.GetPixelHeight());
    Draw(text);
    const Pixel pixel = Context().ReadPixel(2, 10);
    EXPECT_EQ(0, pixel.red + pixel.green + pixel.blue);
}

TEST_F(TextTest, RebuildsOnlyWhenSomethingChanged)
{
    struct ChangeCase
    {
        const char* what;
        std::string text;
        bool courierFirst;
        // COURIER is a placeholder that the loop replaces with the path of the font file; an empty
        // name is passed on unchanged.
        std::string font;
        float size;
        bool rebuilds;
        float sizeAfter;
    };
    // A difference of 0.0001 in size must not rebuild, while a whole pixel must. An empty name
    // costs nothing when the built-in font is in use, but with Courier it is expected to rebuild
    // even though text, size and reported font stay the same. In the last case the new text causes
    // the rebuild, not the zero size.
    const std::vector<ChangeCase> cases = {
        {"the same text, font and size", "Lap 1", false, BuiltInFontName, 30.0f, false, 30.0f},
        {"a size within the tolerance", "Lap 1", false, BuiltInFontName, 30.0001f, false, 30.0f},
        {"no font name for the built-in font", "Lap 1", false, "", 30.0f, false, 30.0f},
        {"another size", "Lap 1", false, BuiltInFontName, 31.0f, true, 31.0f},
        {"another text", "Lap 2", false, BuiltInFontName, 30.0f, true, 30.0f},
        {"another font", "Lap 1", false, "COURIER", 30.0f, true, 30.0f},
        {"no font name for another font", "Lap 1", true, "", 30.0f, true, 30.0f},
        {"a size of zero keeps the size", "Lap 2", false, BuiltInFontName, 0.0f, true, 30.0f},
    };
    for (const ChangeCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string firstFont = test.courierFirst ? CourierPath() : std::string(BuiltInFontName);
        Text text("Lap 1", firstFont, 30.0f);
        ASSERT_NE(nullptr, text.GetTextTexture());
        MarkTexture(text);
        // Proves that the marker arrived, so that its absence after SetText means a rebuild and
        // not a failed write.
        ASSERT_TRUE(IsMarked(text));
        text.SetText(test.text, ("COURIER" == test.font) ? CourierPath() : test.font, test.size);
        EXPECT_EQ(!test.rebuilds, IsMarked(text));
        // The comparison tolerates only a few float steps, far less than 0.0001, so it would
        // notice if a size within the tolerance had been stored.
        EXPECT_FLOAT_EQ(test.sizeAfter, text.GetPixelSize());
        EXPECT_EQ(test.text, text.GetText());
        EXPECT_EQ(test.font.empty() ? firstFont : (("COURIER" == test.font) ? CourierPath() : test.font),
                  text.GetFontName());
    }
}

// A text that changes (a running clock) keeps its texture: of the same sides it is written over, of other
// sides made again under the same name. Either way it holds what a new text of that string would, and the
// texture memory counts its present size once.
TEST_F(TextTest, AChangedTextIsRedrawnIntoItsOwnTexture)
{
    struct ChangeCase
    {
        const char* what;
        const char* before;
        const char* after;
        bool sameSides;
    };
    const ChangeCase cases[] = {
        {"the clock ticks", "0:11.111", "0:12.345", true},
        {"a longer text", "0:11.111", "A lap that runs on and on", false},
        {"a shorter text", "A lap that runs on and on", "Go", false},
    };
    for (const ChangeCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Taken before either text of this turn exists, so the later difference is due to those
        // two alone.
        const Moravel::Core::uint64 memoryBefore = Moravel::Graphics::theTextureManager.ComputeMemoryUsage();
        Text text(test.before, CourierPath(), 30.0f);
        ASSERT_NE(nullptr, text.GetTextTexture());
        const TextTexture* record = text.GetTextTexture();
        // Name and sides are copied out because the record itself is updated in place by SetText.
        const unsigned name = record->glName;
        const int sides[2] = {record->textureWidth, record->textureHeight};

        text.SetText(test.after);
        const Text fresh(test.after, CourierPath(), 30.0f);
        // Must come before the record is used again: had SetText replaced it, the old pointer
        // might no longer be valid.
        ASSERT_EQ(record, text.GetTextTexture());
        EXPECT_EQ(name, record->glName);
        EXPECT_EQ(test.sameSides, sides[0] == record->textureWidth && sides[1] == record->textureHeight);
        EXPECT_EQ(fresh.GetTextTexture()->textureWidth, record->textureWidth);
        EXPECT_EQ(fresh.GetTextTexture()->textureHeight, record->textureHeight);
        EXPECT_EQ(fresh.GetPixelWidth(), text.GetPixelWidth());
        EXPECT_EQ(fresh.GetPixelHeight(), text.GetPixelHeight());
        EXPECT_EQ(fresh.GetInkBounds().right, text.GetInkBounds().right);
        // Compares the whole texture, so remains of the earlier string outside the new glyphs
        // would be found as well.
        EXPECT_TRUE(Texels(fresh) == Texels(text));
        GLint width = 0;
        glBindTexture(GL_TEXTURE_2D, record->glName);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(record->textureWidth, width);
        const Moravel::Core::uint64 bytes = static_cast<Moravel::Core::uint64>(record->textureWidth) *
                                            record->textureHeight;
        // Two texts of equal sides are alive, at one byte per texel: with sides of 256 by 32, that
        // is 2 * 8192 bytes. A former size still being counted would break the sum.
        EXPECT_EQ(memoryBefore + 2 * bytes, Moravel::Graphics::theTextureManager.ComputeMemoryUsage());
        EXPECT_EQ(static_cast<unsigned>(GL_NO_ERROR), VantorraTest::TestGLContext::TakeGLError());
    }
}

TEST_F(TextTest, GradientRunsFromTopToBottomColour)
{
    Text text("HH", BuiltInFontName, 80.0f);
    text.SetPosition(10.0f, 10.0f);
    // Color takes alpha first, then red, green and blue, so this runs from opaque red at the top
    // to opaque blue at the bottom.
    text.SetColor(Color(1.0f, 1.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f, 1.0f));
    Draw(text);

    // The left stem of the first H is a solid column of coverage.
    int column = -1;
    std::vector<int> rows;
    // Walks right through the first letter until a column has at least 20 covered rows, then steps
    // two pixels further to leave the blended edge: a stem found at x = 15 is sampled at 17.
    for (int x = 10; x < 10 + text.GetPixelWidth() / 2 && rows.size() < 20; ++x)
    {
        rows = CoveredRows(x, 10, 10 + text.GetPixelHeight());
        column = x + 2;
    }
    // The rows found so far belong to the column before the step, so they are read again for the
    // one sampled.
    rows = CoveredRows(column, 10, 10 + text.GetPixelHeight());
    ASSERT_GE(rows.size(), 20u);
    const Pixel top = Context().ReadPixel(column, rows.front());
    const Pixel bottom = Context().ReadPixel(column, rows.back());
    EXPECT_GT(top.red, top.blue);
    EXPECT_GT(bottom.blue, bottom.red);
    EXPECT_EQ(0, top.green);
    // Lies above any channel value, so the first row passes whatever its red is.
    int previousRed = 256;
    for (const int y : rows)
    {
        const Pixel pixel = Context().ReadPixel(column, y);
        // Red may rise by one between neighbouring rows to allow for rounding: 200 then 201
        // passes, 200 then 202 does not.
        EXPECT_LE(pixel.red, previousRed + 1) << "row " << y;
        previousRed = pixel.red;
    }

    // The form with one colour sets both ends of the gradient. The text has not moved, so the rows
    // found above still lie on the stem.
    text.SetColor(Color(1.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(text.GetColor().GetColorARGB(), text.GetBottomColor().GetColorARGB());
    Draw(text);
    for (const int y : {rows.front(), rows.back()})
    {
        const Pixel pixel = Context().ReadPixel(column, y);
        EXPECT_EQ(0, pixel.red);
        EXPECT_EQ(0, pixel.blue);
        EXPECT_GT(pixel.green, 200);
    }
}

TEST_F(TextTest, DrawsOnlyInsideItsBox)
{
    Text text("Finish", CourierPath(), 40.0f);
    text.SetPosition(30.0f, 50.0f);
    Draw(text);
    const std::vector<std::uint8_t> pixels = Context().ReadPixels();
    int inside = 0;
    for (int y = 0; y < Context().Height(); ++y)
    {
        for (int x = 0; x < Context().Width(); ++x)
        {
            // Four bytes per pixel, row after row: in a context 100 pixels wide, pixel (30, 50)
            // starts at byte (50 * 100 + 30) * 4 = 20120.
            const std::uint8_t* pixel = &pixels[(static_cast<size_t>(y) * Context().Width() + x) * 4];
            const bool lit = pixel[0] + pixel[1] + pixel[2] > 0;
            const bool inBox =
                x >= 30 && y >= 50 && x < 30 + text.GetPixelWidth() && y < 50 + text.GetPixelHeight();
            if (lit && !inBox)
            {
                // Stops at the first stray pixel, as a misplaced text would otherwise report
                // thousands.
                ADD_FAILURE() << "lit outside the text at " << x << ", " << y;
                return;
            }
            inside += lit ? 1 : 0;
        }
    }
    // Without this an entirely black frame would pass.
    EXPECT_GT(inside, 100);
}

TEST_F(TextTest, LiveTextsSurviveALostGraphicsContext)
{
    Text first("Best time", BuiltInFontName, 30.0f);
    Text empty("", BuiltInFontName, 30.0f);
    // A text destroyed before the loss must not be brought back or touched when the context is
    // created again.
    auto gone = std::make_unique<Text>("Gone", BuiltInFontName, 30.0f);
    gone.reset();
    first.SetPosition(5.0f, 5.0f);
    // Kept in variables because both report 0 while the context is gone.
    const int width = first.GetPixelWidth();
    const int height = first.GetPixelHeight();
    ASSERT_GT(width, 0);

    Text::DestroyGraphicsContext();
    EXPECT_EQ(nullptr, first.GetTextTexture());
    EXPECT_EQ(0, first.GetPixelWidth());
    EXPECT_EQ(0, first.GetPixelHeight());
    Draw(first);
    EXPECT_TRUE(CoveredRows(5 + width / 4, 5, 5 + height).empty());

    Text::CreateGraphicsContext();
    ASSERT_NE(nullptr, first.GetTextTexture());
    EXPECT_EQ(width, first.GetPixelWidth());
    EXPECT_EQ(height, first.GetPixelHeight());
    EXPECT_EQ(nullptr, empty.GetTextTexture());
    Draw(first);
    int lit = 0;
    for (int x = 5; x < 5 + width; ++x)
    {
        lit += static_cast<int>(CoveredRows(x, 5, 5 + height).size());
    }
    EXPECT_GT(lit, 50);
}

TEST_F(TextTest, PlayerNamesWithBrokenBytesOrHugeSizesAreShownSafely)
{
    VantorraTest::StandardOutputCapture output;
    // C3 is not followed by a continuation byte, 80 has no lead byte, and EB ends the string too
    // early. Each is expected to measure like one replacement character, EF BF BD, and the bracket
    // survives. The capture must already be running, as the message is logged during construction.
    Text broken("\xC3(\x80 Zo\xEB", BuiltInFontName, 30.0f);
    const std::string log = output.Finish();
    EXPECT_NE(std::string::npos, log.find("not valid UTF-8")) << log;
    ASSERT_NE(nullptr, broken.GetTextTexture());
    Text replaced("\xEF\xBF\xBD(\xEF\xBF\xBD Zo\xEF\xBF\xBD", BuiltInFontName, 30.0f);
    EXPECT_EQ(replaced.GetPixelWidth(), broken.GetPixelWidth());

    GLint largest = 0;
    // The limit depends on the driver, so it is asked for instead of assumed.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    Text huge(std::string(300, 'W'), BuiltInFontName, 200.0f);
    ASSERT_NE(nullptr, huge.GetTextTexture());
    EXPECT_LE(huge.GetTextTexture()->textureWidth, largest);
    EXPECT_EQ(static_cast<unsigned>(GL_NO_ERROR), VantorraTest::TestGLContext::TakeGLError());
}

TEST_F(TextTest, InkBoundsFrameTheLitPixels)
{
    Text text("Victory!", BuiltInFontName, 40.0f);
    text.SetPosition(20.0f, 30.0f);
    // The bounds are relative to the text's own box, so the position is added before they are
    // compared with the screen.
    const Moravel::Graphics::TextInkBounds ink = text.GetInkBounds();
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GT(ink.top, 0) << "the line box holds room above the capitals";
    EXPECT_LE(ink.right, text.GetPixelWidth());
    EXPECT_LE(ink.bottom, text.GetPixelHeight());
    Draw(text);
    const std::vector<std::uint8_t> pixels = Context().ReadPixels();
    // The extremes start inverted, so the first lit pixel replaces all four. Right and bottom are
    // exclusive: lit columns 22 to 180 give left 22 and right 181.
    int left = Context().Width(), top = Context().Height(), right = 0, bottom = 0;
    for (int y = 0; y < Context().Height(); ++y)
    {
        for (int x = 0; x < Context().Width(); ++x)
        {
            const std::uint8_t* pixel = &pixels[(static_cast<size_t>(y) * Context().Width() + x) * 4];
            if (pixel[0] + pixel[1] + pixel[2] > 0)
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    // Filtering may light a faint pixel next to the glyphs' edge.
    EXPECT_NEAR(20 + ink.left, left, 1);
    EXPECT_NEAR(30 + ink.top, top, 1);
    EXPECT_NEAR(20 + ink.right, right, 1);
    EXPECT_NEAR(30 + ink.bottom, bottom, 1);

    Text empty("", BuiltInFontName, 40.0f);
    EXPECT_TRUE(empty.GetInkBounds().IsEmpty());
    // Without a texture (the context was lost) there is nothing to measure, as with the width.
    Text::DestroyGraphicsContext();
    EXPECT_TRUE(text.GetInkBounds().IsEmpty());
    // Brings the bounds back and also leaves a working context for the tests that follow.
    Text::CreateGraphicsContext();
    EXPECT_EQ(ink.right, text.GetInkBounds().right);
}

} // namespace
