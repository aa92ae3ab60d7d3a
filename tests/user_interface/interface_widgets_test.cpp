/*
 * Checks the game's widget skins: their hit sizes, the sprite each state shows, where captions
 * stand, how the open drop-down list is built, and what two of the widgets really draw. Most tests
 * build a widget, change its state or text and inspect the graphics it then reports, telling
 * sprites apart by their place on the interface sheet. The last two render into a shared GL
 * context and read pixels back. Sizes are truncated to whole pixels while many positions keep
 * their fraction, so the expected numbers use 63 in some places and 63.36 in others.
 */
#include "moravel/express/interface/mvx_interface_types.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "support/game_interface_fixture.h"
#include "user_interface/interface_widgets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Ui = MoravelExpress::Interface::Unstable;
namespace Skin = Vantorra::Interface;
using Moravel::Graphics::Graphic;
using Moravel::Graphics::Sprite;

namespace
{

// Shows the state lists the skins fill.
template <typename Widget> class Probe : public Widget
{
public:
    using Widget::GetStateGraphicList;
    using Widget::Widget;
};

// Compares only the corner of the frame on the sheet, which is enough to tell its sprites apart by
// place. A null graphic, or one that is not a sprite, gives false instead of a crash, because
// dynamic_cast yields null for both.
bool ShowsFrame(const Graphic* graphic, const char* spriteName)
{
    const Sprite* sprite = dynamic_cast<const Sprite*>(graphic);
    if (nullptr == sprite)
    {
        return false;
    }
    const Moravel::Graphics::SpriteFrame expected =
        Moravel::Graphics::SpriteManager::GetSpriteFrame(Skin::kInterfaceSheet, spriteName);
    return sprite->GetSpriteFrame().x == expected.x && sprite->GetSpriteFrame().y == expected.y;
}

class InterfaceWidgetsTest : public VantorraTest::GameInterfaceTest
{
};

// 0.66 of the first sprite, truncated: button 460 x 100, checkbox 96 x 96, slider 460 x 60, text box
// 720 x 96, drop-down 400 x 96.
TEST_F(InterfaceWidgetsTest, HitSizesComeFromTheFirstSpriteAtTheWidgetScale)
{
    Skin::Button button("Okay");
    Skin::Checkbox checkbox("");
    Skin::Checkbox invert("Invert");
    Skin::Slider slider;
    Skin::Textbox textbox;
    Skin::Dropdown dropdown({"a", "b"}, 0);
    // An empty label has no width but keeps its height of 58, so a row holding it does not
    // collapse.
    Skin::Label empty("");
    const std::pair<const Ui::Element*, std::pair<int, int>> sizes[] = {
        {&button, {303, 66}},  {&checkbox, {63, 63}},  {&invert, {63, 63}}, {&slider, {303, 39}},
        {&textbox, {475, 63}}, {&dropdown, {264, 63}}, {&empty, {0, 58}},
    };
    for (const auto& size : sizes)
    {
        EXPECT_EQ(size.second.first, size.first->GetWidth());
        EXPECT_EQ(size.second.second, size.first->GetHeight());
    }
    Skin::Label label("Music Volume:");
    // A label has no sprite to take its width from: it uses the measured text, scaled by 0.66 and
    // truncated like the other sizes. The caption's own pixel width is unscaled, hence the factor
    // here.
    EXPECT_EQ(static_cast<int>(label.GetCaption().GetPixelWidth() * 0.66f), label.GetWidth());
    EXPECT_GT(label.GetWidth(), 100);
    // Half the label's fixed height of 58.
    EXPECT_FLOAT_EQ(29.0f, label.GetCaption().GetPosition().y);
}

TEST_F(InterfaceWidgetsTest, TheSliderHandleFollowsTheState)
{
    Skin::Slider slider;
    EXPECT_TRUE(ShowsFrame(slider.GetCurrentHandle(), "slider_handle_normal"));
    slider.SetState(Ui::Disabled);
    EXPECT_TRUE(ShowsFrame(slider.GetCurrentHandle(), "slider_handle_disabled"));
    // Hidden has no handle at all, so callers must expect null. Going back to Normal afterwards
    // checks that the handle returns.
    slider.SetState(Ui::Hidden);
    EXPECT_EQ(nullptr, slider.GetCurrentHandle());
    slider.SetState(Ui::Normal);
    EXPECT_TRUE(ShowsFrame(slider.GetCurrentHandle(), "slider_handle_normal"));
    slider.SetState(Ui::Focused);
    EXPECT_TRUE(ShowsFrame(slider.GetCurrentHandle(), "slider_handle_active"));
}

TEST_F(InterfaceWidgetsTest, TheCheckmarkFollowsTheStateAndTheCaptionStandsRightOfTheBox)
{
    Skin::Checkbox checkbox("Invert");
    checkbox.SetState(Ui::Disabled);
    EXPECT_TRUE(ShowsFrame(checkbox.GetCurrentCheckmark(), "checkmark_disabled"));
    checkbox.SetState(Ui::Focused);
    EXPECT_TRUE(ShowsFrame(checkbox.GetCurrentCheckmark(), "checkmark_active"));
    // The box is 96 wide on the sheet and the gap is 10, both scaled: 106 * 0.66 = 69.96. This
    // uses the unrounded width, not the hit width of 63.
    EXPECT_FLOAT_EQ((96.0f + 10.0f) * 0.66f, checkbox.GetCaption().GetPosition().x);
    EXPECT_FLOAT_EQ(96.0f * 0.5f * 0.66f, checkbox.GetCaption().GetPosition().y);
}

TEST_F(InterfaceWidgetsTest, TheTextboxCaptionStaysLeftAndCentred)
{
    Skin::Textbox textbox;
    textbox.SetText("Ann");
    EXPECT_EQ("Ann", textbox.GetCaption().GetText());
    EXPECT_FLOAT_EQ(20.0f, textbox.GetCaption().GetPosition().x);
    // Here the truncated hit height counts, giving 31.5, whereas the checkbox caption above stands
    // at 31.68.
    EXPECT_FLOAT_EQ(63.0f * 0.5f, textbox.GetCaption().GetPosition().y);
}

TEST_F(InterfaceWidgetsTest, TheButtonCaptionStaysCentred)
{
    Skin::Button button("---");
    button.SetCaptionText("Space");
    EXPECT_EQ("Space", button.GetCaption().GetText());
    EXPECT_FLOAT_EQ(460.0f * 0.5f * 0.66f, button.GetCaption().GetPosition().x);
    EXPECT_FLOAT_EQ(100.0f * 0.5f * 0.66f, button.GetCaption().GetPosition().y);
}

// The open list: row 0 on "dropdown_active", the middle rows on "dropdown_item", the last on
// "dropdown_final_item"; the hovered row highlighted, the selected row's text blue.
TEST_F(InterfaceWidgetsTest, TheOpenListIsRebuiltWithItsRowsHighlightAndSelection)
{
    struct Case
    {
        std::vector<std::string> items;
        std::vector<const char*> backgrounds;
    };
    // Two items leave no middle row, so the list goes straight from the first background to the
    // last; three items add one middle row. Row 1 is selected in both cases.
    const Case cases[] = {
        {{"1920x1080 ", "1280x720 "}, {"dropdown_active", "dropdown_final_item"}},
        {{"a", "b", "c"}, {"dropdown_active", "dropdown_item", "dropdown_final_item"}},
    };
    for (const Case& c : cases)
    {
        Probe<Skin::Dropdown> dropdown(c.items, 1);
        std::vector<const Graphic*> backgrounds;
        std::vector<const MoravelExpress::Graphics::ShadowedText*> texts;
        const Sprite* highlight = nullptr;
        for (const Graphic* graphic : dropdown.GetStateGraphicList(Ui::Active).GetGraphics())
        {
            // The highlight is a sprite too, so it must be picked out before the general sprite
            // test, or it would be counted as a row background.
            if (ShowsFrame(graphic, "dropdown_selected_item"))
            {
                highlight = dynamic_cast<const Sprite*>(graphic);
            }
            else if (dynamic_cast<const Sprite*>(graphic) != nullptr)
            {
                backgrounds.push_back(graphic);
            }
            else if (auto text = dynamic_cast<const MoravelExpress::Graphics::ShadowedText*>(graphic))
            {
                texts.push_back(text);
            }
        }
        // Stops the test on a wrong count, because the loop below indexes the expected names by
        // the number of backgrounds found.
        ASSERT_EQ(c.backgrounds.size(), backgrounds.size());
        for (size_t i = 0; i < backgrounds.size(); ++i)
        {
            EXPECT_TRUE(ShowsFrame(backgrounds[i], c.backgrounds[i])) << i;
            // Rows are 63.36 apart, without rounding: the third starts at 126.72.
            EXPECT_FLOAT_EQ(96.0f * 0.66f * static_cast<float>(i), backgrounds[i]->GetPosition().y);
        }
        ASSERT_EQ(c.items.size(), texts.size());
        EXPECT_EQ(c.items[1], texts[1]->GetText());
        EXPECT_EQ(0xFF2E9FFFu, texts[1]->GetColor().GetColorARGB());
        EXPECT_EQ(0xFFFFF8F0u, texts[0]->GetColor().GetColorARGB());
        // Text stands at the middle of its row, counted in truncated rows of 63: row 1 gives 94.5.
        EXPECT_FLOAT_EQ(1.5f * 63.0f, texts[1]->GetPosition().y);
        ASSERT_NE(nullptr, highlight);
        EXPECT_FLOAT_EQ(static_cast<float>(dropdown.GetHoveredIndex()) * 96.0f * 0.66f,
                        highlight->GetPosition().y);
        EXPECT_EQ(c.items[1], dropdown.GetCaption().GetText());
    }
}

TEST_F(InterfaceWidgetsTest, ChoosingAnotherRowMovesTheSelectionAndTheCaption)
{
    Probe<Skin::Dropdown> dropdown({"a", "b", "c"}, 0);
    dropdown.SetSelectedIndex(2);
    EXPECT_EQ("c", dropdown.GetCaption().GetText());
    // Starts outside the range of rows, so the test fails if no text is blue.
    size_t blue = 99;
    size_t index = 0;
    for (const Graphic* graphic : dropdown.GetStateGraphicList(Ui::Active).GetGraphics())
    {
        if (auto text = dynamic_cast<const MoravelExpress::Graphics::ShadowedText*>(graphic))
        {
            if (text->GetColor().GetColorARGB() == 0xFF2E9FFFu)
            {
                blue = index;
            }
            // Counts texts only, which makes it a row number although sprites share the list.
            ++index;
        }
    }
    EXPECT_EQ(2u, blue);
}

// Real pixels: the focused button shows the blue sprite where the normal one shows orange.
TEST_F(InterfaceWidgetsTest, AFocusedButtonDrawsDifferentlyFromANormalOne)
{
    SetWindowSize(256, 256);
    VantorraTest::TestGLContext& context =
        VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
    Skin::Button button("Okay");
    auto colourAt = [&](int x, int y)
    {
        VantorraTest::BeginDrawing();
        button.Render();
        VantorraTest::EndDrawing();
        return context.ReadPixel(x, y);
    };
    // Halfway down the button's height of 66 and close to its left edge, far from the caption's
    // centre at about x 152. The checks compare channels with each other, so they do not depend on
    // exact sprite colours.
    const VantorraTest::Pixel normal = colourAt(12, 33);
    button.SetState(Ui::Focused);
    const VantorraTest::Pixel focused = colourAt(12, 33);
    EXPECT_GT(normal.red, normal.blue);
    EXPECT_GT(focused.blue, focused.red);
}

// Real pixels: the text cursor stands after the text in the caption's near-white while the box takes typing,
// and nowhere while it does not (a box waiting for Enter, or the cursor's dark half of the blink).
TEST_F(InterfaceWidgetsTest, TheTextCursorIsDrawnAfterTheTextWhileTheBoxTakesTyping)
{
    SetWindowSize(512, 128);
    VantorraTest::TestGLContext& context =
        VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
    Skin::Textbox textbox;
    textbox.SetText("Ann");
    textbox.SetState(Ui::Focused);
    // A reference, so it follows the caret: the last check reads the position after the text has
    // changed, while x and y keep the old one.
    const Moravel::Graphics::BoxShape& caret = textbox.GetCaret();
    // The middle of the bar, a little above its centre so no glyph's shadow lies there.
    const int x = static_cast<int>(caret.GetPosition().x + 1.0f);
    const int y = static_cast<int>(caret.GetPosition().y + 6.0f);
    ASSERT_GT(x, 40) << "after the text";
    auto colourAt = [&]()
    {
        VantorraTest::BeginDrawing();
        textbox.Render();
        VantorraTest::EndDrawing();
        return context.ReadPixel(x, y);
    };
    // Focused but not yet taking typing, so this samples the bare background that the blinked-off
    // frame must match later.
    const VantorraTest::Pixel waiting = colourAt();
    EXPECT_FALSE(textbox.IsCaretShown());
    textbox.SetTypingWhenFocused(true);
    EXPECT_TRUE(textbox.IsCaretShown());
    const VantorraTest::Pixel typing = colourAt();
    EXPECT_TRUE(VantorraTest::IsColor(typing, 0xFF, 0xF8, 0xF0, 8))
        << int(typing.red) << " " << int(typing.green) << " " << int(typing.blue);
    // A wide tolerance makes this check stricter: the background must be clearly unlike the
    // caret's colour, or the comparisons that follow would prove nothing.
    EXPECT_FALSE(VantorraTest::IsColor(waiting, 0xFF, 0xF8, 0xF0, 40));
    // Slightly more than one period, so the result does not hang on the exact moment of the
    // switch. The next full period brings the total to just over two, which lights the caret
    // again.
    textbox.UpdateCaret(Skin::Textbox::kCaretBlinkSeconds + 0.01f);
    const VantorraTest::Pixel blinkedOff = colourAt();
    EXPECT_TRUE(VantorraTest::IsColor(blinkedOff, waiting.red, waiting.green, waiting.blue));
    textbox.UpdateCaret(Skin::Textbox::kCaretBlinkSeconds);
    EXPECT_TRUE(VantorraTest::IsColor(colourAt(), typing.red, typing.green, typing.blue)) << "on again";

    // Longer text moves it right.
    textbox.SetText("Annabel");
    EXPECT_GT(caret.GetPosition().x, static_cast<float>(x) + 10.0f);
}

} // namespace
