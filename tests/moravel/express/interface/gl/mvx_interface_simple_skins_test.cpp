/*
 * Draws each simple interface skin in a given state and compares single pixels with the colours
 * expected there. The tests set position, value and state directly, render one frame through Draw,
 * and read the result back from the shared GL context with HasColor; no input is involved. Where
 * the exact glyph pixels can't be known, CoveredBy finds the bounding box of everything that
 * differs from the background, and the test checks that box instead. Expected coordinates follow
 * from the element's position and size, so changing either means recomputing the points.
 */
#include "moravel/express/interface/mvx_interface_label.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/express/interface/mvx_interface_simple_dropdown.h"
#include "moravel/express/interface/mvx_interface_simple_skins.h"
#include "moravel/graphics/mv_color.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Moravel::Graphics::Color;
using MoravelExpress::Interface::Unstable::Active;
using MoravelExpress::Interface::Unstable::Disabled;
using MoravelExpress::Interface::Unstable::Element;
using MoravelExpress::Interface::Unstable::ElementState;
using MoravelExpress::Interface::Unstable::Focused;
using MoravelExpress::Interface::Unstable::Hidden;
using MoravelExpress::Interface::Unstable::Label;
using MoravelExpress::Interface::Unstable::Normal;
using MoravelExpress::Interface::Unstable::SetFocusedElement;
using MoravelExpress::Interface::Unstable::SimpleButton;
using MoravelExpress::Interface::Unstable::SimpleCheckbox;
using MoravelExpress::Interface::Unstable::SimpleDropdown;
using MoravelExpress::Interface::Unstable::SimpleSlider;
using MoravelExpress::Interface::Unstable::SimpleTextbox;
using VantorraTest::Pixel;

VantorraTest::TestGLContext& Context()
{
    return VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
}

::testing::AssertionResult HasColor(int x, int y, std::uint32_t argb)
{
    const Pixel pixel = Context().ReadPixel(x, y);
    const Color expected(argb);
    // Each channel may be off by 2, so kGray with 0x80 = 128 accepts 126 to 130. Alpha is not
    // compared.
    if (std::abs(pixel.red - expected.GetRedByte()) <= 2 &&
        std::abs(pixel.green - expected.GetGreenByte()) <= 2 &&
        std::abs(pixel.blue - expected.GetBlueByte()) <= 2)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(pixel.red) << " "
                                         << int(pixel.green) << " " << int(pixel.blue);
}

// Pixels of the rectangle that differ from the colour: their bounding box.
struct Covered
{
    // The start values form an inverted box that the first differing pixel replaces. If none
    // differs, right stays below left, which is why callers assert right >= left before using the
    // box.
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
};

Covered CoveredBy(int x0, int y0, int x1, int y1, std::uint32_t background)
{
    Covered box;
    // x1 and y1 are exclusive, while the edges stored in the box are inclusive.
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            if (!HasColor(x, y, background))
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// The values are packed as 0xAARRGGBB, so kRed has its FF in the second byte.
const std::uint32_t kBlack = 0xFF000000;
const std::uint32_t kWhite = 0xFFFFFFFF;
const std::uint32_t kRed = 0xFFFF0000;
const std::uint32_t kGreen = 0xFF00FF00;
const std::uint32_t kLightGray = 0xFFC0C0C0;
const std::uint32_t kGray = 0xFF808080;
const std::uint32_t kDarkGray = 0xFF404040;
const std::uint32_t kPelkoBlue = 0xFF2E9FFF;
const std::uint32_t kPelkoOrange = 0xFFFF9F2E;

class SimpleSkinTest : public ::testing::Test
{
protected:
    void SetUp() override { VANTORRA_REQUIRE_DRAWING(); }
    // The focus outlives a single test, so it is cleared here for the next one.
    void TearDown() override { SetFocusedElement(nullptr); }

    static void Draw(Element& element)
    {
        VantorraTest::BeginDrawing();
        element.Render();
        VantorraTest::EndDrawing();
    }

    VantorraTest::ThrowOnErrorScope mThrowing;
};

TEST_F(SimpleSkinTest, ButtonBoxFollowsTheStateUnderACentredCaption)
{
    SimpleButton button("OK", 200, 50);
    button.SetPixelPosition(20, 20);
    const struct
    {
        ElementState state;
        std::uint32_t color;
    } cases[] = {
        {Normal, kPelkoBlue}, {Focused, kPelkoOrange}, {Active, kGreen}, {Disabled, kGray}, {Hidden, kBlack}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.state);
        button.SetState(test.state);
        Draw(button);
        // The box covers x 20 to 219 and y 20 to 69. Two points lie just inside opposite corners
        // and two just beyond the right and bottom edges. A hidden button draws nothing, so its
        // expected colour is the black background.
        EXPECT_TRUE(HasColor(22, 22, test.color));
        EXPECT_TRUE(HasColor(218, 68, test.color));
        EXPECT_TRUE(HasColor(221, 45, kBlack));
        EXPECT_TRUE(HasColor(120, 71, kBlack));
        if (Hidden != test.state)
        {
            // The scan stays within the box, so only caption pixels can differ from its colour.
            // The middle must lie near (20 + 200 / 2, 20 + 50 / 2) = (120, 45), with some room for
            // the shapes of the letters.
            const Covered caption = CoveredBy(21, 21, 219, 69, test.color);
            ASSERT_GE(caption.right, caption.left);
            EXPECT_NEAR(120.0, (caption.left + caption.right) / 2.0, 2.0);
            EXPECT_NEAR(45.0, (caption.top + caption.bottom) / 2.0, 3.0);
        }
    }
}

TEST_F(SimpleSkinTest, CheckboxShowsItsBlackSquareAndTheGreenMarkWhileChecked)
{
    SimpleCheckbox checkbox("", 300, 40);
    checkbox.SetPixelPosition(10, 100);
    // The checkbox is drawn without a call to SetChecked, so the green mark also shows that it
    // starts out checked.
    Draw(checkbox);
    EXPECT_TRUE(HasColor(12, 102, kPelkoBlue));
    EXPECT_TRUE(HasColor(14, 114, kBlack));
    // Pairs of neighbouring points pin the right edges: the black square ends at x 45 with the box
    // colour at 46, and the mark ends at 43 with black at 44.
    EXPECT_TRUE(HasColor(45, 114, kBlack));
    EXPECT_TRUE(HasColor(46, 114, kPelkoBlue));
    EXPECT_TRUE(HasColor(16, 116, kGreen));
    EXPECT_TRUE(HasColor(43, 133, kGreen));
    EXPECT_TRUE(HasColor(44, 116, kBlack));

    checkbox.SetChecked(false);
    checkbox.SetState(Focused);
    Draw(checkbox);
    EXPECT_TRUE(HasColor(12, 102, kPelkoOrange));
    // The same points that were green before must now show the square beneath the mark.
    EXPECT_TRUE(HasColor(16, 116, kBlack));
    EXPECT_TRUE(HasColor(43, 133, kBlack));
}

TEST_F(SimpleSkinTest, SliderDrawsItsBarAndAHandleOnTheValue)
{
    SimpleSlider slider(200, 40);
    slider.SetPixelPosition(10, 10);
    slider.SetValue(0.5f);
    Draw(slider);
    EXPECT_TRUE(HasColor(30, 12, kPelkoBlue));
    EXPECT_TRUE(HasColor(30, 26, kBlack));
    EXPECT_TRUE(HasColor(30, 34, kBlack));
    EXPECT_TRUE(HasColor(30, 36, kPelkoBlue));
    // At value 0.5 the handle is centred on x = 10 + 200 / 2 = 110 and is red up to 119, with the
    // bar visible again at 120. It is taller than the bar: red at y 21 and 39, where the box
    // colour surrounds the bar elsewhere.
    EXPECT_TRUE(HasColor(100, 21, kRed));
    EXPECT_TRUE(HasColor(119, 39, kRed));
    EXPECT_TRUE(HasColor(120, 30, kBlack));
    EXPECT_TRUE(HasColor(110, 41, kPelkoBlue));
}

TEST_F(SimpleSkinTest, TextboxShowsItsTextLeftAlignedAndCentredOverTheField)
{
    SimpleTextbox textbox(240, 60);
    textbox.SetPixelPosition(0, 100);
    textbox.SetText("HH");
    // The text position is relative to the textbox: y is 60 / 2 = 30 although the box sits at 100,
    // and the drawn text is therefore centred near 130.
    EXPECT_FLOAT_EQ(20.0f, textbox.GetTextGraphic().GetPosition().x);
    EXPECT_FLOAT_EQ(30.0f, textbox.GetTextGraphic().GetPosition().y);
    Draw(textbox);
    EXPECT_TRUE(HasColor(5, 105, kPelkoBlue));
    EXPECT_TRUE(HasColor(12, 112, kBlack));
    const Covered text = CoveredBy(11, 111, 229, 149, kBlack);
    ASSERT_GE(text.right, text.left);
    // The first lit column may start a few pixels after the text position, because a glyph need
    // not fill its cell from the left edge.
    EXPECT_GE(text.left, 20);
    EXPECT_LE(text.left, 24);
    EXPECT_NEAR(130.0, (text.top + text.bottom) / 2.0, 3.0);
}

TEST_F(SimpleSkinTest, DropdownOpensAsADarkListWithTheHoveredRowLit)
{
    SimpleDropdown dropdown({"Low", "Medium", "High"}, 0, 200, 40);
    dropdown.SetPixelPosition(10, 10);
    // Three rows of 40 make the list 120 high even while it is closed.
    EXPECT_EQ(120, dropdown.GetListBackground().GetPixelHeight());
    EXPECT_EQ("Low", dropdown.GetCaption().GetText());

    Draw(dropdown);
    EXPECT_TRUE(HasColor(12, 12, kPelkoBlue));
    EXPECT_TRUE(HasColor(10 + 144 + 24, 10 + 8 + 4, kWhite));
    // This point lies in row 1 of the open list and must stay background while the dropdown is
    // closed.
    EXPECT_TRUE(HasColor(12, 52, kBlack));

    dropdown.SetState(Active);
    dropdown.SetSelectedIndex(1);
    Draw(dropdown);
    // Rows 0 and 2 dark, the hovered (selected) row 1 lit, nothing below the third row.
    EXPECT_TRUE(HasColor(12, 12, kDarkGray));
    // With the top at 10, row 1 starts at y 50 and row 2 at 90, and the list ends before 130. Each
    // probe sits two pixels into its row, and 131 is just below the last one.
    EXPECT_TRUE(HasColor(12, 52, kLightGray));
    EXPECT_TRUE(HasColor(12, 92, kDarkGray));
    EXPECT_TRUE(HasColor(12, 131, kBlack));
    // The hover box is placed relative to the dropdown, so row 1 gives 1 * 40 without the offset
    // of 10.
    EXPECT_FLOAT_EQ(40.0f, dropdown.GetHoverBox().GetPosition().y);
    EXPECT_EQ("Medium", dropdown.GetCaption().GetText());

    dropdown.SetState(Disabled);
    Draw(dropdown);
    EXPECT_TRUE(HasColor(12, 12, kGray));
    EXPECT_TRUE(HasColor(10 + 144 + 24, 10 + 8 + 4, kLightGray));
}

TEST_F(SimpleSkinTest, LabelTextTurnsDarkGreyWhenDisabled)
{
    Label label("WWW");
    label.SetPixelPosition(10, 10);
    Draw(label);
    // The label is measured in its normal state first, and the same area is searched again once it
    // is disabled.
    const Covered normal = CoveredBy(0, 0, 128, 64, kBlack);
    ASSERT_GE(normal.right, normal.left);
    int brightest = 0;
    label.SetState(Disabled);
    Draw(label);
    for (int y = normal.top; y <= normal.bottom; ++y)
    {
        for (int x = normal.left; x <= normal.right; ++x)
        {
            // Blended glyph edges are darker than the text colour, so only the brightest pixel
            // tells that colour.
            brightest = std::max(brightest, static_cast<int>(Context().ReadPixel(x, y).red));
        }
    }
    // The lower limit proves that text was drawn at all; the upper one is 0x40 plus the usual
    // tolerance of 2.
    EXPECT_GT(brightest, 0x30);
    EXPECT_LE(brightest, 0x42);
}

} // namespace
