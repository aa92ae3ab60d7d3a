/*
 * Checks sprite frames as numbers and sprites as drawn pixels. The frame tests ask for rectangles
 * on a 256 x 128 texture and compare the resulting rectangle, its texture coordinates and the
 * reports. The drawing tests use a texture whose colours encode the position of each texel, so a
 * wrong offset, size or flip shows up as a wrong colour. They set up a sprite, render it with Draw
 * and only then read the shared GL context, where ExpectQuad also looks just outside the sprite.
 */
#include "moravel/graphics/mv_sprite.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::Color;
using Moravel::Graphics::Sprite;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using VantorraTest::ReportRecorder;

const std::string kFrameX =
    "mvExternalError: Expected frameX location to allow frame (width) to fit on texture.";
const std::string kFrameY =
    "mvExternalError: Expected frameY location to allow frame (height) to fit on texture.";
const std::string kFrameWidth =
    "mvExternalError: Expected frameWidth to be less than or equal to textureWidth";
const std::string kFrameHeight =
    "mvExternalError: Expected frameHeight to be less than or equal to textureHeight";

// One requested rectangle with the messages it causes, in order, and the rectangle that results.
struct FrameCase
{
    const char* what;
    int x, y, width, height;
    std::vector<std::string> reports;
    // The frame as built: rectangles that leave the texture are moved and shrunk onto it.
    float frameX, frameY, frameWidth, frameHeight;
};

class SpriteFrameTest : public VantorraTest::WhiteTextureTest
{
};

TEST_F(SpriteFrameTest, RectanglesOnA256By128Texture)
{
    // The far edge may touch the border: 192 + 64 = 256 passes, while 193 + 64 = 257 is reported
    // and x moves back to 256 - 64 = 192. A zero size is replaced first, so x = 1 with width 0
    // asks for 1 + 256 and is reported as well. A size that is too large gives two messages, one
    // for the size and one for the location, even at x = 0. For 60000 the result is 256 - 32 = 224
    // and 128 - 32 = 96.
    const std::vector<FrameCase> cases = {
        {"zero sizes mean the whole texture", 0, 0, 0, 0, {}, 0, 0, 256, 128},
        {"touching the right and bottom edges", 192, 64, 64, 64, {}, 192, 64, 64, 64},
        {"one pixel past the right edge", 193, 64, 64, 64, {kFrameX}, 192, 64, 64, 64},
        {"one pixel past the bottom edge", 0, 65, 64, 64, {kFrameY}, 0, 64, 64, 64},
        {"zero width is the texture width", 1, 0, 0, 0, {kFrameX}, 0, 0, 256, 128},
        {"wider than the texture", 0, 0, 300, 0, {kFrameWidth, kFrameX}, 0, 0, 256, 128},
        {"taller than the texture", 0, 0, 0, 200, {kFrameHeight, kFrameY}, 0, 0, 256, 128},
        {"far outside both ways", 60000, 60000, 32, 32, {kFrameX, kFrameY}, 224, 96, 32, 32},
    };
    for (const FrameCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        ReportRecorder reports;
        const SpriteFrame frame = SpriteFrame::CreateWith(mTexture, test.x, test.y, test.width, test.height);
        EXPECT_EQ(test.reports, reports.Messages());
        EXPECT_EQ(mTexture, frame.GetTexture());
        EXPECT_FLOAT_EQ(test.frameX, frame.x);
        EXPECT_FLOAT_EQ(test.frameY, frame.y);
        EXPECT_FLOAT_EQ(test.frameWidth, frame.width);
        EXPECT_FLOAT_EQ(test.frameHeight, frame.height);
        // Texture coordinates are pixels divided by the texture's size, so the frame moved to x =
        // 224 starts at 224 / 256 = 0.875.
        EXPECT_FLOAT_EQ(test.frameX / 256.0f, frame.GetLeftTexCoord());
        EXPECT_FLOAT_EQ(test.frameY / 128.0f, frame.GetTopTexCoord());
        EXPECT_FLOAT_EQ((test.frameX + test.frameWidth) / 256.0f, frame.GetRightTexCoord());
        EXPECT_FLOAT_EQ((test.frameY + test.frameHeight) / 128.0f, frame.GetBottomTexCoord());
        // The float comparison above accepts tiny differences, even upwards. These checks are
        // strict, so a coordinate just over 1 fails.
        EXPECT_LE(frame.GetRightTexCoord(), 1.0f);
        EXPECT_LE(frame.GetBottomTexCoord(), 1.0f);
    }
}

TEST_F(SpriteFrameTest, PixelAccessorsGiveTheEdges)
{
    const SpriteFrame frame = SpriteFrame::CreateWith(mTexture, 192, 64, 64, 32);
    EXPECT_EQ(192, frame.GetPixelLeft());
    EXPECT_EQ(64, frame.GetPixelTop());
    // Right and bottom are the first pixels past the frame: 192 + 64 = 256 and 64 + 32 = 96.
    EXPECT_EQ(256, frame.GetPixelRight());
    EXPECT_EQ(96, frame.GetPixelBottom());
    EXPECT_EQ(64, frame.GetPixelWidth());
    EXPECT_EQ(32, frame.GetPixelHeight());
    // Both come to a quarter, but from different sides: 64 / 256 and 32 / 128.
    EXPECT_FLOAT_EQ(0.25f, frame.GetTexCoordWidth());
    EXPECT_FLOAT_EQ(0.25f, frame.GetTexCoordHeight());
}

TEST_F(SpriteFrameTest, InvalidTextureIsReportedWithoutDividingByZero)
{
    ReportRecorder reports;
    const SpriteFrame frame = SpriteFrame::CreateWith(TextureHandle(), 0, 0, 16, 16);
    ASSERT_FALSE(reports.Messages().empty());
    EXPECT_EQ("mvExternalError: Expected texture handle to be valid when creating SpriteFrame.",
              reports.Messages().front());
    EXPECT_FALSE(frame.GetTexture().IsValid());
    // There is no texture size to divide by here, so the coordinates must come out as 0 and not as
    // infinity or NaN, although the requested size was 16.
    EXPECT_FLOAT_EQ(0.0f, frame.GetTexCoordWidth());
    EXPECT_FLOAT_EQ(0.0f, frame.GetTexCoordHeight());
}

TEST_F(SpriteFrameTest, WholeTextureForm)
{
    const SpriteFrame whole = SpriteFrame::CreateWith(mTexture);
    EXPECT_FLOAT_EQ(256.0f, whole.width);
    EXPECT_FLOAT_EQ(128.0f, whole.height);
    EXPECT_FLOAT_EQ(1.0f, whole.GetRightTexCoord());

    ReportRecorder reports;
    // Unlike the form with a rectangle, this one takes an invalid handle silently. It then stands
    // for a 64 x 64 frame that covers the full coordinate range.
    const SpriteFrame placeholder = SpriteFrame::CreateWith(TextureHandle());
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_FLOAT_EQ(64.0f, placeholder.width);
    EXPECT_FLOAT_EQ(64.0f, placeholder.height);
    EXPECT_FLOAT_EQ(1.0f, placeholder.GetTexCoordWidth());
    EXPECT_FLOAT_EQ(1.0f, placeholder.GetTexCoordHeight());
}

TEST_F(SpriteFrameTest, ReusedTextureSlotGivesTheNewTextureSize)
{
    // The result is dropped on purpose: the call uses the old 256 x 128 size under this handle, so
    // a size remembered by handle would turn up again below.
    SpriteFrame::CreateWith(mTexture, 0, 0, 0, 0);
    const TextureHandle old = mTexture;
    theTextureManager.DestroyTexture(mTexture);
    mTexture = VantorraTest::MakeTexture(64, 32, [](int, int) { return 0xFFFFFFFFu; });
    // Without equal handles the rest would prove nothing, since a new handle cannot be confused
    // with an old size.
    ASSERT_EQ(old, mTexture) << "the freed slot is expected to be reused";

    ReportRecorder reports;
    const SpriteFrame frame = SpriteFrame::CreateWith(mTexture, 0, 0, 0, 0);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_FLOAT_EQ(64.0f, frame.width);
    EXPECT_FLOAT_EQ(32.0f, frame.height);
    EXPECT_FLOAT_EQ(1.0f, frame.GetTexCoordWidth());
}

// Texel (x, y) of the 128 x 64 test texture: red counts columns, green counts rows.
std::uint32_t TexelColour(int x, int y)
{
    // Alpha is in the top byte, then red, green and blue. The largest values, 127 * 2 = 254 and 63
    // * 4 = 252, still fit into a byte. Texel (32, 5) has red 64 and green 20. The fixed blue
    // keeps texel (0, 0) from being black like the background.
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 2) << 16) |
           (static_cast<std::uint32_t>(y * 4) << 8) | 0x40u;
}

bool IsNear(int expected, int actual)
{
    // Leaves room for rounding only: one row off changes green by 4 and two columns off change red
    // by 4, both more than 3.
    return std::abs(expected - actual) <= 3;
}

class SpriteDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        mTexture = VantorraTest::MakeTexture(128, 64, TexelColour);
    }
    void TearDown() override
    {
        if (mTexture.IsValid())
        {
            theTextureManager.DestroyTexture(mTexture);
        }
    }

    // Has to finish before any pixel is read back.
    void Draw(Sprite& sprite)
    {
        VantorraTest::BeginDrawing();
        sprite.Render();
        VantorraTest::EndDrawing();
    }

    // Checks that screen pixel (left + i, top + j) shows texel (texelX(i), texelY(j)) over the quad.
    template <typename TexelX, typename TexelY>
    void ExpectQuad(int left, int top, int width, int height, TexelX texelX, TexelY texelY)
    {
        VantorraTest::TestGLContext& context =
            VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
        // Samples every fifth row and third column to keep the number of pixel reads low. Both
        // loops start at 0, so the first row and column are always among them.
        for (int j = 0; j < height; j += 5)
        {
            for (int i = 0; i < width; i += 3)
            {
                const VantorraTest::Pixel pixel = context.ReadPixel(left + i, top + j);
                const std::uint32_t texel = TexelColour(texelX(i), texelY(j));
                EXPECT_TRUE(IsNear((texel >> 16) & 0xFF, pixel.red) &&
                            IsNear((texel >> 8) & 0xFF, pixel.green))
                    << "at quad pixel " << i << ", " << j << ": got " << int(pixel.red) << ", "
                    << int(pixel.green);
            }
        }
        // One pixel beyond each of the four sides must be black, which catches a quad that is too
        // large or shifted. The quad therefore needs at least one free pixel around it on the
        // screen.
        for (const auto& outside : {std::make_pair(left - 1, top), std::make_pair(left + width, top),
                                    std::make_pair(left, top - 1), std::make_pair(left, top + height)})
        {
            const VantorraTest::Pixel pixel = context.ReadPixel(outside.first, outside.second);
            EXPECT_EQ(0, pixel.red + pixel.green + pixel.blue)
                << "outside at " << outside.first << ", " << outside.second;
        }
    }

    TextureHandle mTexture;
};

TEST_F(SpriteDrawingTest, FrameLandsAtThePositionWithEveryFlip)
{
    struct FlipCase
    {
        bool horizontal;
        bool vertical;
    };
    for (const FlipCase flip :
         {FlipCase{false, false}, FlipCase{true, false}, FlipCase{false, true}, FlipCase{true, true}})
    {
        SCOPED_TRACE(testing::Message() << "flipped " << flip.horizontal << ", " << flip.vertical);
        // The frame starts at column 32 and not at 0, so a flip that mirrored the whole texture
        // instead of the frame would show the wrong texels.
        Sprite sprite(mTexture, 32, 0, 32, 16);
        sprite.SetPosition(10.0f, 20.0f);
        sprite.SetFlippedHorizontally(flip.horizontal);
        sprite.SetFlippedVertically(flip.vertical);
        EXPECT_EQ(32, sprite.GetPixelWidth());
        EXPECT_EQ(16, sprite.GetPixelHeight());
        Draw(sprite);
        // Flipped horizontally, quad column 0 shows texel 63 and column 31 shows texel 32. The
        // frame begins at row 0, so a vertical flip maps row j to 15 - j.
        ExpectQuad(
            10, 20, 32, 16, [&](int i) { return flip.horizontal ? 32 + 31 - i : 32 + i; },
            [&](int j) { return flip.vertical ? 15 - j : j; });
    }
}

TEST_F(SpriteDrawingTest, NewFrameOfTheSameTextureKeepsTheFlips)
{
    Sprite sprite(mTexture, 0, 0, 16, 16);
    sprite.SetPosition(50.0f, 60.0f);
    sprite.SetFlippedHorizontally(true);
    ReportRecorder reports;
    // Position and size both differ from the first frame. The quad must shrink from 16 to 8 rows
    // and grow to 24 columns, while the flip now mirrors columns 64 to 87.
    sprite.SetSpriteFrame(SpriteFrame::CreateWith(mTexture, 64, 32, 24, 8));
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_TRUE(sprite.IsFlippedHorizontally());
    Draw(sprite);
    ExpectQuad(
        50, 60, 24, 8, [](int i) { return 64 + 23 - i; }, [](int j) { return 32 + j; });
}

TEST_F(SpriteDrawingTest, FrameOfAnotherTextureIsReportedAndShown)
{
    const TextureHandle other = VantorraTest::MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    Sprite sprite(mTexture, 0, 0, 16, 16);
    ReportRecorder reports;
    // The mismatch is only reported; the sprite takes over the new frame with its texture and its
    // size of 8.
    sprite.SetSpriteFrame(SpriteFrame::CreateWith(other));
    EXPECT_EQ(
        std::vector<std::string>{"mvError: Expected the new sprite frame to have the same texture handle."},
        reports.Messages());
    EXPECT_EQ(other, sprite.GetSpriteFrame().GetTexture());
    EXPECT_EQ(8, sprite.GetPixelWidth());
    // The fixture destroys only mTexture, so a texture made inside a test has to be destroyed
    // there.
    theTextureManager.DestroyTexture(other);
}

TEST_F(SpriteDrawingTest, DrawsInTheGraphicColour)
{
    const TextureHandle white = VantorraTest::MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    // Zero sizes select the whole 8 x 8 texture, so the quad covers 100 to 107 and the pixel read
    // at 104 lies inside it.
    Sprite sprite(white, 0, 0, 0, 0);
    sprite.SetPosition(100.0f, 100.0f);
    // Alpha comes first, so these values mean opaque green. On a white texture the drawn pixel is
    // the sprite's colour itself.
    sprite.SetColor(Color(1.0f, 0.0f, 1.0f, 0.0f));
    Draw(sprite);
    const VantorraTest::Pixel pixel =
        VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32).ReadPixel(104, 104);
    EXPECT_EQ(0, pixel.red);
    EXPECT_EQ(255, pixel.green);
    EXPECT_EQ(0, pixel.blue);
    theTextureManager.DestroyTexture(white);
}

TEST_F(SpriteDrawingTest, CopiesCarryFrameAndFlips)
{
    Sprite sprite(mTexture, 32, 0, 32, 16);
    sprite.SetFlippedVertically(true);
    sprite.SetPosition(5.0f, 6.0f);
    const Sprite copy(sprite);
    // Starts from an empty frame without flips, so whatever is checked below must have come
    // through the assignment.
    Sprite assigned(SpriteFrame{});
    assigned = sprite;
    // The cast gives both list entries the same pointer type, which the braced list in the loop
    // needs.
    for (const Sprite* result : {&copy, static_cast<const Sprite*>(&assigned)})
    {
        EXPECT_TRUE(result->IsFlippedVertically());
        EXPECT_FALSE(result->IsFlippedHorizontally());
        EXPECT_FLOAT_EQ(32.0f, result->GetSpriteFrame().x);
        EXPECT_FLOAT_EQ(5.0f, result->GetPosition().x);
    }
}

} // namespace
