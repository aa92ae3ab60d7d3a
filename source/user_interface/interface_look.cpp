/*
 * Gives captions their look, plays the interface sounds and maps the window's mouse onto the
 * design screen. The two caption set-ups share one helper and differ in what they pass to it.
 * GetInterfaceMousePosition joins the pointer scale and the horizontal offset, both derived from
 * the window height filling 1080 design pixels.
 */
#include "user_interface/interface_look.h"

#include "moravel/graphics/mv_text_font.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/game/mv_game_input.h"

namespace
{

const char* const kAudioTable = "audio_events";
// Width and height must match kScreenSize in the header.
const float kDesignWidth = 1920.0f;
const float kDesignHeight = 1080.0f;

void SetupCaption(const std::string& text, float size, const Moravel::Graphics::Color& color,
                  const Moravel::Graphics::Color& shadow, MoravelExpress::Graphics::ShadowedText& caption)
{
    caption.SetText(text, Moravel::Graphics::BuiltInFontName, size);
    caption.SetColor(color);
    caption.SetShadowColor(shadow);
}

} // namespace

Moravel::Graphics::BoxShape* Vantorra::CreateScreenDimmer()
{
    return new Moravel::Graphics::BoxShape(Moravel::Graphics::Color(0xAA000000u), Moravel::Math::Vector2{0.0f, 0.0f},
                                           kDesignWidth, kDesignHeight);
}

void Vantorra::SetupInterfaceLabelText(const std::string& text, MoravelExpress::Graphics::ShadowedText& caption)
{
    SetupCaption(text, kLabelTextSize, kLabelColor, kLabelShadowColor, caption);
}

void Vantorra::SetupInterfaceFieldText(const std::string& text, MoravelExpress::Graphics::ShadowedText& caption)
{
    // These colours equal kLabelColor and kLabelShadowColor but are written out, so a change there
    // does not reach the fields.
    SetupCaption(text, kFieldTextSize, Moravel::Graphics::Color(0xFFFFF8F0u), Moravel::Graphics::Color(0xFF8B4E06u),
                 caption);
}

void Vantorra::PlayInterfaceSelectSound()
{
    Moravel::Audio::theAudioManager.PlayEvent(kAudioTable, "interface_select");
}

void Vantorra::PlayInterfaceBackSound()
{
    Moravel::Audio::theAudioManager.PlayEvent(kAudioTable, "interface_select_back");
}

void Vantorra::PlayInterfaceFocusSound()
{
    Moravel::Audio::theAudioManager.PlayEvent(kAudioTable, "interface_focus");
}

float Vantorra::GetInterfacePointerScale(Moravel::Graphics::PixelSpace windowHeight)
{
    // A window 540 high gives 2. A height of zero yields 1 rather than a division by zero.
    return windowHeight == 0 ? 1.0f : kDesignHeight / static_cast<float>(windowHeight);
}

int Vantorra::GetInterfaceOffsetX(Moravel::Graphics::PixelSpace windowWidth, Moravel::Graphics::PixelSpace windowHeight,
                                  InterfaceAlignment alignment)
{
    if (windowHeight == 0 || alignment == kAlignLeft)
    {
        return 0;
    }
    const float visibleWidth = static_cast<float>(windowWidth) * (kDesignHeight / static_cast<float>(windowHeight));
    // A 2560 x 1080 window shows 2560 design pixels: centred, the offset is -320, right-aligned
    // -640. In a 1440 x 1080 window they are 240 and 480.
    const float offset = alignment == kAlignRight ? kDesignWidth - visibleWidth : (kDesignWidth - visibleWidth) * 0.5f;
    return static_cast<int>(offset);
}

Moravel::Math::Vector2 Vantorra::GetInterfaceMousePosition(InterfaceAlignment alignment)
{
    const Moravel::Graphics::PixelSpace width = Moravel::Graphics::ScreenWidth();
    const Moravel::Graphics::PixelSpace height = Moravel::Graphics::ScreenHeight();
    const float scale = GetInterfacePointerScale(height);
    const Moravel::Math::Vector2 mouse = Moravel::Game::Input::GetMousePosition();
    // The offset is in design pixels, so it is added after scaling. Centred in a 3440 x 1440
    // window, mouse x 1720 becomes 1720 * 0.75 - 330 = 960. The design height fills the window, so
    // y needs no offset.
    return Moravel::Math::Vector2{mouse.x * scale + static_cast<float>(GetInterfaceOffsetX(width, height, alignment)),
                                  mouse.y * scale};
}
