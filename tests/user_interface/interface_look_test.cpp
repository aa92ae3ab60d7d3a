/*
 * Checks the values and helpers that the interface shares: the design screen's centre, the
 * palette, the scale and left offset worked out from a window size, the mouse mapping, the dimmer,
 * the caption styles and the sounds. The plain tests pass window sizes straight to the functions,
 * while the fixture tests set a window size, move the mouse or use fonts and sounds. The sound
 * test changes the global audio manager, so it has to load the event table again before it ends.
 */
#include "user_interface/interface_look.h"

#include "support/game_interface_fixture.h"

#include "moravel/audio/mv_audio_manager.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_text_font.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using MoravelExpress::Graphics::ShadowedText;
using Vantorra::InterfaceAlignment;

namespace
{

TEST(InterfaceLook, DesignScreenAndPaletteHoldTheirValues)
{
    EXPECT_EQ(960.0f, Vantorra::kScreenCenter.x);
    EXPECT_EQ(540.0f, Vantorra::kScreenCenter.y);
    // Entries of one value are still separate constants, each naming its own use.
    EXPECT_NE(&Vantorra::kLabelColor, &Vantorra::kLabelFocusedColor);
    // Holds pointers, so each entry reads the shared constant itself. The values are ARGB with
    // 0xFF on top, so each colour listed is opaque.
    const std::pair<const Moravel::Graphics::Color*, Moravel::Core::uint32> palette[] = {
        {&Vantorra::kPanelTextColor, 0xFFE6F9F8u},    {&Vantorra::kLabelColor, 0xFFFFF8F0u},
        {&Vantorra::kLabelShadowColor, 0xFF8B4E06u},  {&Vantorra::kLabelFocusedShadowColor, 0xFF3F86ACu},
        {&Vantorra::kDarkTextColor, 0xFF0D1526u},     {&Vantorra::kSkyBlueColor, 0xFF5BBBEEu},
        {&Vantorra::kRaceButtonColor, 0xFF00B894u},   {&Vantorra::kRaceButtonHighlightColor, 0xFF55EFC4u},
    };
    for (const auto& entry : palette)
    {
        EXPECT_EQ(entry.second, entry.first->GetColorARGB());
    }
}

// The interface fills the window height; its left edge sits at the offset in design pixels.
TEST(InterfaceLook, ScaleAndOffsetFollowTheWindowSize)
{
    struct Case
    {
        int width;
        int height;
        // Design pixels per window pixel, 1080 / height: a 720-high window gives 1.5.
        float scale;
        // Half the design width left over: 1024 x 768 is 1024 * 1.40625 = 1440 design pixels wide,
        // so 1920 - 1440 leaves 480, and 240 of it lies on the left. A window wider than 16:9
        // makes it negative. 1366 x 768 comes to 1920.9, and the fraction must not show up as an
        // offset.
        int centre;
        int right;
    };
    const Case cases[] = {
        {1920, 1080, 1.0f, 0, 0},         {1280, 720, 1.5f, 0, 0},          {1024, 768, 1.40625f, 240, 480},
        {1280, 1024, 1.0546875f, 285, 570}, {1920, 1200, 0.9f, 96, 192},     {2560, 1080, 1.0f, -320, -640},
        {3440, 1440, 0.75f, -330, -660},  {1366, 768, 1.40625f, 0, 0},
    };
    for (const Case& c : cases)
    {
        const auto width = static_cast<Moravel::Graphics::PixelSpace>(c.width);
        const auto height = static_cast<Moravel::Graphics::PixelSpace>(c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_FLOAT_EQ(c.scale, Vantorra::GetInterfacePointerScale(height));
        EXPECT_EQ(0, Vantorra::GetInterfaceOffsetX(width, height, Vantorra::kAlignLeft));
        EXPECT_EQ(c.centre, Vantorra::GetInterfaceOffsetX(width, height, Vantorra::kAlignCenter));
        EXPECT_EQ(c.right, Vantorra::GetInterfaceOffsetX(width, height, Vantorra::kAlignRight));
    }
}

class InterfaceLookDrawingTest : public VantorraTest::GameInterfaceTest
{
};

TEST_F(InterfaceLookDrawingTest, TheMouseMapsOntoTheDesignScreen)
{
    SetWindowSize(1024, 768);
    MoveMouse(0, 0);
    // The window's left edge is not design x 0 here: 0 * 1.40625 + 240.
    EXPECT_EQ(240.0f, Vantorra::GetInterfaceMousePosition().x);
    SetWindowSize(2560, 1080);
    // At scale 1 the offset is -320, so window x 320 lands exactly on design x 0.
    MoveMouse(320, 540);
    EXPECT_EQ(0.0f, Vantorra::GetInterfaceMousePosition().x);
    EXPECT_EQ(540.0f, Vantorra::GetInterfaceMousePosition().y);
}

TEST_F(InterfaceLookDrawingTest, EveryDimmerIsANewBoxOverTheDesignScreen)
{
    std::unique_ptr<Moravel::Graphics::BoxShape> first(Vantorra::CreateScreenDimmer());
    std::unique_ptr<Moravel::Graphics::BoxShape> second(Vantorra::CreateScreenDimmer());
    // Both boxes are alive at this point, so different addresses prove that no box is shared. The
    // caller owns each one.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(0xAA000000u, first->GetColor().GetColorARGB());
    EXPECT_EQ(1920, first->GetPixelWidth());
    EXPECT_EQ(1080, first->GetPixelHeight());
}

TEST_F(InterfaceLookDrawingTest, TheLastCaptionSetUpWins)
{
    ShadowedText caption("", Moravel::Graphics::BuiltInFontName, Moravel::Graphics::Color(0xFF202020u), 25.0f);
    caption.SetPosition(12.0f, 34.0f);
    Vantorra::SetupInterfaceLabelText("Okay", caption);
    ShadowedText label("Okay", Moravel::Graphics::BuiltInFontName, Moravel::Graphics::Color(0xFF202020u), 46.0f);
    // Equal heights show that the set-up replaced the 25-point size with 46, since both captions
    // hold the same text and font.
    EXPECT_EQ(label.GetPixelHeight(), caption.GetPixelHeight());
    EXPECT_EQ(0xFF8B4E06u, caption.GetShadowColor().GetColorARGB());

    // The same caption is set up a second time without being reset, so whatever the label style
    // left behind must be overwritten: the height now matches 42 points instead of 46.
    Vantorra::SetupInterfaceFieldText("Okay", caption);
    ShadowedText field("Okay", Moravel::Graphics::BuiltInFontName, Moravel::Graphics::Color(0xFF202020u), 42.0f);
    EXPECT_EQ(field.GetPixelHeight(), caption.GetPixelHeight());
    EXPECT_LT(caption.GetPixelHeight(), label.GetPixelHeight());
    EXPECT_EQ(0xFFFFF8F0u, caption.GetColor().GetColorARGB());
    // Placement stays the caller's.
    EXPECT_EQ(12.0f, caption.GetPosition().x);
    EXPECT_EQ(34.0f, caption.GetPosition().y);
}

TEST_F(InterfaceLookDrawingTest, TheSoundsPlayTheirEventsAndAMissingTableIsReported)
{
    EXPECT_NO_THROW(Vantorra::PlayInterfaceSelectSound());
    EXPECT_NO_THROW(Vantorra::PlayInterfaceBackSound());
    EXPECT_NO_THROW(Vantorra::PlayInterfaceFocusSound());
    Moravel::Audio::theAudioManager.UnloadEventTable("audio_events");
    EXPECT_THROW(Vantorra::PlayInterfaceSelectSound(), std::runtime_error);
    // The audio manager is global, so the table must come back for the tests that run after this
    // one. The expectation above does not end the test when it fails, so this line is still
    // reached.
    VantorraTest::LoadInterfaceSounds();
}

} // namespace
