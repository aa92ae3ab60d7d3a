#include "entities_2d/control_icon.h"

#include "moravel/application/mv_input.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/math/mv_casts.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <cmath>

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

namespace Pads = Moravel::System::Unstable;

struct InputDeviceState
{
    bool keyboardInUse = true;
    std::vector<float> rememberedAxes;
    unsigned refreshCountdown = 0;
    // The family of the pad used last; none used yet while unset.
    bool padUsed = false;
    Pads::PadFamily padFamily = Pads::PadFamily::Xbox;
};

// A pad's stick or trigger pushed past this share of its travel counts as the pad being used.
const float kPadAxisUseThreshold = 0.5f;

// The picture names of the menus' controller names, and the raw number each of those actions has on a
// pad without the standard layout.
struct ControllerPicture
{
    const char* name;
    int rawButton;
};

const ControllerPicture kControllerPictures[] = {
    {"360_a", 10},
    {"360_b", 11},
    {"360_y", 13},
    {"360_left_button", 8},
    {"360_right_button", 9},
    {"360_left_trigger", 8},
    {"360_right_trigger", 9},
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

// A pad with the standard layout: one of its buttons pressed in this update, or a stick or trigger
// pushed past half way.
bool WasMappedPadUsed(Moravel::Core::uint8 device)
{
    for (int button = 0; button < Pads::PadButtonCount; ++button)
    {
        if (InputDeviceManager::IsPadButtonPressedThisUpdate(device, static_cast<Pads::PadButton>(button)))
        {
            return true;
        }
    }
    for (int axis = 0; axis < Pads::PadAxisCount; ++axis)
    {
        if (std::fabs(InputDeviceManager::GetPadAxis(device, static_cast<Pads::PadAxis>(axis))) >
            kPadAxisUseThreshold)
        {
            return true;
        }
    }
    return false;
}

bool WasRawButtonPressed(Moravel::Core::uint8 device)
{
    const Moravel::Core::uint8 count =
        Moravel::Core::RangedCast<Moravel::Core::uint8>(InputDeviceManager::GetButtonCount(device));
    for (Moravel::Core::uint8 button = 0; button < count; ++button)
    {
        if (InputDeviceManager::IsButtonPressed(device, button))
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
// refilled whenever the device reports another axis count, so no index beyond it is used. Device 0's
// raw axes, when it has no standard layout (its standard axes count above).
bool WasGamepadAxisMoved()
{
    const Moravel::Core::uint8 count =
        InputDeviceManager::IsMapped(kGamepad)
            ? 0
            : Moravel::Core::RangedCast<Moravel::Core::uint8>(InputDeviceManager::GetAxisCount(kGamepad));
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

void NotePadUsed(Pads::PadFamily family)
{
    theInputDevice.keyboardInUse = false;
    theInputDevice.padUsed = true;
    theInputDevice.padFamily = family;
}

std::string KeyboardImage(const std::string& keyName)
{
    return "light/keyboard_white_" + keyName + ".png";
}

const char* FamilyPrefix(Pads::PadFamily family)
{
    switch (family)
    {
    case Pads::PadFamily::PlayStation:
        return "ps_";
    case Pads::PadFamily::Nintendo:
        return "nx_";
    default:
        return "360_";
    }
}

} // namespace

void Vantorra::ControlIcon::UpdateInputDevice()
{
    if (WasMenuKeyPressed())
    {
        theInputDevice.keyboardInUse = true;
    }
    for (int slot = 0; slot < InputDeviceManager::kMaximumDevices; ++slot)
    {
        const Moravel::Core::uint8 device = static_cast<Moravel::Core::uint8>(slot);
        if (!InputDeviceManager::IsConnected(device))
        {
            continue;
        }
        if (InputDeviceManager::IsMapped(device) ? WasMappedPadUsed(device) : WasRawButtonPressed(device))
        {
            NotePadUsed(InputDeviceManager::GetFamily(device));
        }
    }
    if (WasGamepadAxisMoved())
    {
        NotePadUsed(Pads::PadFamily::Unknown);
    }
    theInputDevice.refreshCountdown =
        theInputDevice.refreshCountdown == 0 ? kRefreshEvery - 1 : theInputDevice.refreshCountdown - 1;
}

Pads::PadFamily Vantorra::ControlIcon::GetPadFamilyInUse()
{
    if (theInputDevice.padUsed)
    {
        return theInputDevice.padFamily;
    }
    for (int slot = 0; slot < InputDeviceManager::kMaximumDevices; ++slot)
    {
        if (InputDeviceManager::IsMapped(static_cast<Moravel::Core::uint8>(slot)))
        {
            return InputDeviceManager::GetFamily(static_cast<Moravel::Core::uint8>(slot));
        }
    }
    return Pads::PadFamily::Xbox;
}

std::string Vantorra::ControlIcon::GetGamepadImageName(const std::string& controllerName,
                                                       Pads::PadFamily family)
{
    const std::string suffix =
        controllerName.compare(0, 4, "360_") == 0 ? controllerName.substr(4) : controllerName;
    if (Pads::PadFamily::Unknown != family)
    {
        return FamilyPrefix(family) + suffix + ".png";
    }
    for (const ControllerPicture& picture : kControllerPictures)
    {
        if (controllerName == picture.name)
        {
            return "raw_button_" + std::to_string(picture.rawButton) + ".png";
        }
    }
    return controllerName + ".png";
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
      mAnchor(Moravel::Graphics::Center), mShowsKeyboard(true), mShownFamily(Pads::PadFamily::Xbox)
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
    const Pads::PadFamily family = GetPadFamilyInUse();
    if (theInputDevice.keyboardInUse == mShowsKeyboard && (mShowsKeyboard || family == mShownFamily))
    {
        return;
    }
    mShowsKeyboard = theInputDevice.keyboardInUse;
    mShownFamily = family;
    const std::string image =
        mShowsKeyboard ? KeyboardImage(mKeyName) : GetGamepadImageName(mControllerName, family);
    mImage.SetSpriteFrame(Moravel::Graphics::SpriteManager::GetSpriteFrame(kControlsSheet, image));
    // The new image may have another size.
    mImage.SetOrigin(mAnchor, Moravel::Math::Vector2{0.0f, 0.0f});
}

void Vantorra::ControlIcon::OnRender()
{
    mImage.Render();
}
