#pragma once

// A hint of the control that triggers an action: a keyboard key cap while the keyboard was used
// last, a gamepad button while the gamepad was. UpdateInputDevice, run once a frame by the
// interface scenes, decides which device that is; every icon follows from its next update.

#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_sprite.h"

#include <string>
#include <vector>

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
    // The remembered gamepad axis values, one per axis of device 0.
    static const std::vector<float>& GetRememberedAxes();
    // Back to the start of a run: keyboard, no remembered axes, countdown 0.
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
};

extern const char* const kControlsSheet;

} // namespace Vantorra
