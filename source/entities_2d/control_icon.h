#pragma once

// A hint of the control that triggers an action: a keyboard key cap while the keyboard was used
// last, a gamepad button while a gamepad was, in the pictures of that pad's family: Xbox's letters
// (also for any other pad with the standard layout), PlayStation's symbols, Nintendo's letters, and
// "Button n" with the fixed number the action has on a pad the mapping database does not know.
// UpdateInputDevice, run once a frame by the interface scenes, decides which device that is: a menu key
// pressed, or any pad in any slot with a button pressed or a stick, trigger or hat pushed past half its
// travel in that update (the last of them in slot order wins a frame with several). Every icon follows
// from its next update.

#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

#include <string>

namespace Vantorra
{

class ControlIcon : public Moravel::Graphics::Graphic
{
public:
    ControlIcon(const std::string& keyName, const std::string& controllerName);
    ~ControlIcon() override;

    static void UpdateInputDevice();
    static void SetKeyboardInUse(bool keyboardInUse);
    static bool IsKeyboardInUse();
    // The family of the pad used last (Unknown for a pad without the standard layout); before any pad was
    // used, that of the first pad with the standard layout connected, else Xbox.
    static Moravel::System::Unstable::PadFamily GetPadFamilyInUse();
    // The picture of a controller name ("360_b") for a family: "360_b.png", "ps_b.png", "nx_b.png", or the
    // numbered "raw_button_1.png" for pads without the standard layout.
    static std::string GetGamepadImageName(const std::string& controllerName,
                                           Moravel::System::Unstable::PadFamily family);
    // The slot of the pad used last, -1 before any was (or once it is pulled out).
    static int GetPadSlotInUse();
    // Back to the start of a run: keyboard, no pad seen.
    static void ResetInputDevice();

    void SetAnchor(const Moravel::Graphics::AnchorLocation& anchor);
    bool IsShowingKeyboard() const { return mShowsKeyboard; }
    const Moravel::Graphics::Sprite& GetImage() const { return mImage; }

    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;

private:
    Moravel::Graphics::Sprite mImage;
    std::string mKeyName;
    std::string mControllerName;
    Moravel::Graphics::AnchorLocation mAnchor;
    bool mShowsKeyboard;
    Moravel::System::Unstable::PadFamily mShownFamily;
};

extern const char* const kControlsSheet;

} // namespace Vantorra
