#include "entities_2d/control_icon.h"

#include "moravel/application/mv_input.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/math/mv_casts.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

const char* const Vantorra::kControlsSheet = "controls_sheet";

namespace
{

using Moravel::Application::Key;
using Moravel::System::Unstable::InputDeviceManager;

const Moravel::Core::uint8 kGamepad = 0;
// An axis must fall by more than this share of its travel to count as the gamepad being used.
const float kAxisDropThreshold = 0.15f;
// The remembered axis values are refreshed every tenth detection.
const unsigned kRefreshEvery = 10;

struct InputDeviceState
{
    bool keyboardInUse = true;
    std::vector<float> rememberedAxes;
    unsigned refreshCountdown = 0;
};

InputDeviceState theInputDevice;

// The letters, then Space, Enter, the arrows and Escape: the keys that move through menus.
bool WasMenuKeyPressed()
{
    for (int key = Key::A; key <= Key::Z; ++key)
    {
        if (Moravel::Application::Input::IsKeyPressed(static_cast<Key>(key)))
        {
            return true;
        }
    }
    const Key others[] = {Key::Space,   Key::Enter,     Key::LeftArrow, Key::RightArrow,
                          Key::UpArrow, Key::DownArrow, Key::Escape};
    for (const Key key : others)
    {
        if (Moravel::Application::Input::IsKeyPressed(key))
        {
            return true;
        }
    }
    return false;
}

bool WasGamepadButtonPressed()
{
    const Moravel::Core::uint8 count =
        Moravel::Core::RangedCast<Moravel::Core::uint8>(InputDeviceManager::GetButtonCount(kGamepad));
    for (Moravel::Core::uint8 button = 0; button < count; ++button)
    {
        if (InputDeviceManager::IsButtonPressed(kGamepad, button))
        {
            return true;
        }
    }
    return false;
}

float ReadAxis(Moravel::Core::uint8 axis)
{
    return InputDeviceManager::GetAxisPercentage(kGamepad, axis, 0);
}

// Only a fall of an axis against the value remembered up to ten detections ago counts. The list is
// refilled whenever the device reports another axis count, so no index beyond it is used.
bool WasGamepadAxisMoved()
{
    const Moravel::Core::uint8 count =
        Moravel::Core::RangedCast<Moravel::Core::uint8>(InputDeviceManager::GetAxisCount(kGamepad));
    std::vector<float>& remembered = theInputDevice.rememberedAxes;
    if (count != 0 && remembered.size() != count)
    {
        remembered.assign(count, 0.0f);
        for (Moravel::Core::uint8 axis = 0; axis < count; ++axis)
        {
            remembered[axis] = ReadAxis(axis);
        }
    }
    bool moved = false;
    for (Moravel::Core::uint8 axis = 0; axis < count && axis < remembered.size(); ++axis)
    {
        const float current = ReadAxis(axis);
        if (remembered[axis] - current > kAxisDropThreshold)
        {
            moved = true;
        }
        if (theInputDevice.refreshCountdown == 0)
        {
            remembered[axis] = current;
        }
    }
    return moved;
}

std::string KeyboardImage(const std::string& keyName)
{
    return "light/keyboard_white_" + keyName + ".png";
}

std::string GamepadImage(const std::string& controllerName)
{
    return controllerName + ".png";
}

} // namespace

void Vantorra::ControlIcon::UpdateInputDevice()
{
    if (WasMenuKeyPressed())
    {
        theInputDevice.keyboardInUse = true;
    }
    if (WasGamepadButtonPressed())
    {
        theInputDevice.keyboardInUse = false;
    }
    if (WasGamepadAxisMoved())
    {
        theInputDevice.keyboardInUse = false;
    }
    theInputDevice.refreshCountdown =
        theInputDevice.refreshCountdown == 0 ? kRefreshEvery - 1 : theInputDevice.refreshCountdown - 1;
}

void Vantorra::ControlIcon::SetKeyboardInUse(bool keyboardInUse)
{
    theInputDevice.keyboardInUse = keyboardInUse;
}

bool Vantorra::ControlIcon::IsKeyboardInUse()
{
    return theInputDevice.keyboardInUse;
}

const std::vector<float>& Vantorra::ControlIcon::GetRememberedAxes()
{
    return theInputDevice.rememberedAxes;
}

void Vantorra::ControlIcon::ResetInputDevice()
{
    theInputDevice = InputDeviceState();
}

Vantorra::ControlIcon::ControlIcon(const std::string& keyName, const std::string& controllerName)
    : mImage(kControlsSheet, KeyboardImage(keyName)), mKeyName(keyName), mControllerName(controllerName),
      mAnchor(Moravel::Graphics::Center), mShowsKeyboard(true)
{
    mImage.SetOrigin(mAnchor, Moravel::Math::Vector2{0.0f, 0.0f});
}

Vantorra::ControlIcon::~ControlIcon() = default;

void Vantorra::ControlIcon::SetAnchor(const Moravel::Graphics::AnchorLocation& anchor)
{
    mAnchor = anchor;
    mImage.SetOrigin(anchor, Moravel::Math::Vector2{0.0f, 0.0f});
}

Moravel::Graphics::PixelSpace Vantorra::ControlIcon::GetPixelWidth() const
{
    return mImage.GetPixelWidth();
}

Moravel::Graphics::PixelSpace Vantorra::ControlIcon::GetPixelHeight() const
{
    return mImage.GetPixelHeight();
}

void Vantorra::ControlIcon::OnUpdate(float /*deltaTime*/)
{
    if (theInputDevice.keyboardInUse == mShowsKeyboard)
    {
        return;
    }
    mShowsKeyboard = theInputDevice.keyboardInUse;
    const std::string image = mShowsKeyboard ? KeyboardImage(mKeyName) : GamepadImage(mControllerName);
    mImage.SetSpriteFrame(Moravel::Graphics::SpriteManager::GetSpriteFrame(kControlsSheet, image));
    // The new image may have another size.
    mImage.SetOrigin(mAnchor, Moravel::Math::Vector2{0.0f, 0.0f});
}

void Vantorra::ControlIcon::OnRender()
{
    mImage.Render();
}
