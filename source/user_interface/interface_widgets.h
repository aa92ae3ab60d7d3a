#pragma once

// The game's skins over the Express widgets: every state shows its own sprite of the
// "interface_sheet" at scale 0.66 with a shadowed caption, and the hit size is 0.66 of the first
// sprite's size. Behaviour (navigation, activation, dragging, typing, selection) stays the
// framework's. The skins own their sprites and captions; only the open list of a drop-down owns
// graphics it builds on the fly.

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/express/interface/mvx_interface_button.h"
#include "moravel/express/interface/mvx_interface_dropdown.h"
#include "moravel/express/interface/mvx_interface_label.h"
#include "moravel/express/interface/mvx_interface_slider.h"
#include "moravel/express/interface/mvx_interface_textbox.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite.h"

#include <string>
#include <vector>

namespace Vantorra
{
namespace Interface
{

extern const char* const kInterfaceSheet;
const float kWidgetScale = 0.66f;

class Slider : public MoravelExpress::Interface::Unstable::Slider
{
public:
    Slider();
    ~Slider() override;
    void OnStateChange(const MoravelExpress::Interface::Unstable::ElementState& newState) override;
    const Moravel::Graphics::Sprite* GetCurrentHandle() const { return mCurrentHandle; }

private:
    Moravel::Graphics::Sprite mNormal;
    Moravel::Graphics::Sprite mActive;
    Moravel::Graphics::Sprite mDisabled;
    Moravel::Graphics::Sprite mHandleNormal;
    Moravel::Graphics::Sprite mHandleActive;
    Moravel::Graphics::Sprite mHandleDisabled;
    Moravel::Graphics::Sprite* mCurrentHandle;
};

// While it takes typing the box shows a text cursor after the text, where typing goes in: a bar in the
// caption's colours that blinks (kCaretBlinkSeconds on, as long off) and stays on for a while after each
// change, so it is seen while the player types. Whoever hosts the box advances the blink each frame.
class Textbox : public MoravelExpress::Interface::Unstable::Textbox
{
public:
    static constexpr float kCaretBlinkSeconds = 0.5f;

    Textbox();
    ~Textbox() override;
    void OnTextChange(const std::string& text) override;
    void OnStateChange(const MoravelExpress::Interface::Unstable::ElementState& newState) override;
    void UpdateCaret(float deltaTime);
    const MoravelExpress::Graphics::ShadowedText& GetCaption() const { return mCaption; }
    // Whether the text cursor is drawn now.
    bool IsCaretShown() const { return mCaret.IsVisible(); }
    const Moravel::Graphics::BoxShape& GetCaret() const { return mCaret; }

private:
    // After the caption's glyphs, or where the text starts when there is none.
    void PlaceCaret();
    void ShowCaret();

    Moravel::Graphics::Sprite mNormal;
    Moravel::Graphics::Sprite mFocused;
    Moravel::Graphics::Sprite mActive;
    Moravel::Graphics::Sprite mDisabled;
    MoravelExpress::Graphics::ShadowedText mCaption;
    Moravel::Graphics::BoxShape mCaretShadow;
    Moravel::Graphics::BoxShape mCaret;
    // Seconds since the cursor last came on.
    float mCaretTime = 0.0f;
};

class Checkbox : public MoravelExpress::Interface::Unstable::Checkbox
{
public:
    explicit Checkbox(const std::string& caption);
    ~Checkbox() override;
    void OnStateChange(const MoravelExpress::Interface::Unstable::ElementState& newState) override;
    const Moravel::Graphics::Sprite* GetCurrentCheckmark() const { return mCurrentCheckmark; }
    const MoravelExpress::Graphics::ShadowedText& GetCaption() const { return mCaption; }

private:
    Moravel::Graphics::Sprite mNormal;
    Moravel::Graphics::Sprite mActive;
    Moravel::Graphics::Sprite mDisabled;
    Moravel::Graphics::Sprite mCheckmarkNormal;
    Moravel::Graphics::Sprite mCheckmarkActive;
    Moravel::Graphics::Sprite mCheckmarkDisabled;
    Moravel::Graphics::Sprite* mCurrentCheckmark;
    MoravelExpress::Graphics::ShadowedText mCaption;
};

class Label : public MoravelExpress::Interface::Unstable::Label
{
public:
    explicit Label(const std::string& text);
    ~Label() override;
    const MoravelExpress::Graphics::ShadowedText& GetCaption() const { return mCaption; }

private:
    MoravelExpress::Graphics::ShadowedText mCaption;
};

class Button : public MoravelExpress::Interface::Unstable::Button
{
public:
    explicit Button(const std::string& caption);
    ~Button() override;
    // The caption is kept centred on the button, and inside it, when its text changes.
    void SetCaptionText(const std::string& text);
    const MoravelExpress::Graphics::ShadowedText& GetCaption() const { return mCaption; }

private:
    void ShowCaption(const std::string& text);

    Moravel::Graphics::Sprite mNormal;
    Moravel::Graphics::Sprite mActive;
    Moravel::Graphics::Sprite mDisabled;
    MoravelExpress::Graphics::ShadowedText mCaption;
};

class Dropdown : public MoravelExpress::Interface::Unstable::Dropdown
{
public:
    Dropdown(const std::vector<std::string>& items, size_t selectedIndex);
    ~Dropdown() override;
    // Rebuilds the open list: a background per row, the hovered row's highlight and the item texts.
    void OnSelectionChange(size_t index) override;
    const MoravelExpress::Graphics::ShadowedText& GetCaption() const { return mCaption; }

private:
    Moravel::Graphics::Sprite mNormal;
    Moravel::Graphics::Sprite mFocused;
    Moravel::Graphics::Sprite mActive;
    Moravel::Graphics::Sprite mDisabled;
    Moravel::Graphics::Sprite mItem;
    Moravel::Graphics::Sprite mFinalItem;
    Moravel::Graphics::Sprite mSelectedItem;
    MoravelExpress::Graphics::ShadowedText mCaption;
};

} // namespace Interface
} // namespace Vantorra
