#include "entities_2d/control_icon.h"

#include "game/menu_navigation.h"
#include "moravel/application/mv_input.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <cmath>

const char* const Vantorra::kControlsSheet = "controls_sheet";

namespace
{

using Moravel::Application::Key;
using Moravel::System::Unstable::InputDeviceManager;

namespace Pads = Moravel::System::Unstable;

// Per pad slot: where each raw axis rested when the pad was first seen there, and whether it is past half
// its travel from that rest. A centred axis (a stick, a hat) goes half way to either end; one resting at an
// end (a trigger, a pedal) half way to its other end. Only the step past half travel counts, so a stick
// held still does not keep taking the hints from the keyboard.
struct PadSlotState
{
    bool seen = false;
    unsigned axisCount = 0;
    float rest[Pads::kRawPadAxisCount] = {};
    bool pastHalf[Pads::kRawPadAxisCount] = {};
};

struct InputDeviceState
{
    bool keyboardInUse = true;
    PadSlotState slots[Pads::kPadCount];
    Moravel::Core::uint32 disconnections = 0;
    // The family of the pad used last; none used yet while unset.
    bool padUsed = false;
    Pads::PadFamily padFamily = Pads::PadFamily::Xbox;
    int padSlot = -1;
};

const float kCentre = 0.5f;
// A centred axis is past half travel a quarter of the full range from its middle.
const float kCentredHalfTravel = 0.25f;
const float kEndHalfTravel = 0.5f;

// The picture names of the menus' controller names, and the raw number each of those actions has on a
// pad without the standard layout.
struct ControllerPicture
{
    const char* name;
    int rawButton;
};

const ControllerPicture kControllerPictures[] = {
    {"360_a", Vantorra::kRawChoose},
    {"360_b", Vantorra::kRawBack},
    {"360_y", Vantorra::kRawSmallPadGhost},
    {"360_left_button", Vantorra::kRawPrevious},
    {"360_right_button", Vantorra::kRawNext},
    {"360_left_trigger", Vantorra::kRawPrevious},
    {"360_right_trigger", Vantorra::kRawNext},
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

bool WasRawButtonPressed(Moravel::Core::uint8 device)
{
    const unsigned count = InputDeviceManager::GetButtonCount(device);
    for (unsigned button = 0; button < count && button < 256; ++button)
    {
        if (InputDeviceManager::IsButtonPressedThisUpdate(device, static_cast<Moravel::Core::uint8>(button)))
        {
            return true;
        }
    }
    return false;
}

bool IsPastHalfTravel(float rest, float reading)
{
    if (std::fabs(rest - kCentre) < kCentredHalfTravel)
    {
        return std::fabs(reading - kCentre) > kCentredHalfTravel;
    }
    return std::fabs(reading - rest) > kEndHalfTravel;
}

// Any raw axis of the pad (sticks, triggers, hats) that went past half its travel in this update.
bool WasRawAxisPushed(Moravel::Core::uint8 device, PadSlotState& slot)
{
    const unsigned count = InputDeviceManager::GetAxisCount(device);
    // Another pad in the slot: its rests are taken anew.
    if (count != slot.axisCount)
    {
        slot = PadSlotState();
        slot.axisCount = count;
    }
    bool pushed = false;
    for (unsigned axis = 0; axis < count && axis < static_cast<unsigned>(Pads::kRawPadAxisCount); ++axis)
    {
        const float reading =
            InputDeviceManager::GetAxisPercentage(device, static_cast<Moravel::Core::uint8>(axis), 0);
        if (!slot.seen)
        {
            slot.rest[axis] = reading;
        }
        const bool past = IsPastHalfTravel(slot.rest[axis], reading);
        pushed = pushed || (past && !slot.pastHalf[axis]);
        slot.pastHalf[axis] = past;
    }
    slot.seen = true;
    return pushed;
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
    // A pad pulled out may come back in another slot, or another pad in its slot: rests are taken anew.
    const Moravel::Core::uint32 disconnections = InputDeviceManager::GetDisconnectionCount();
    if (disconnections != theInputDevice.disconnections)
    {
        theInputDevice.disconnections = disconnections;
        for (PadSlotState& slot : theInputDevice.slots)
        {
            slot = PadSlotState();
        }
    }
    // Every pad in every slot, by its raw numbers, which every pad has: buttons, sticks, triggers, hats.
    for (int index = 0; index < InputDeviceManager::kMaximumDevices; ++index)
    {
        const Moravel::Core::uint8 device = static_cast<Moravel::Core::uint8>(index);
        PadSlotState& slot = theInputDevice.slots[index];
        if (!InputDeviceManager::IsConnected(device))
        {
            slot = PadSlotState();
            theInputDevice.padSlot = theInputDevice.padSlot == index ? -1 : theInputDevice.padSlot;
            continue;
        }
        const bool pressed = WasRawButtonPressed(device);
        if (WasRawAxisPushed(device, slot) || pressed)
        {
            NotePadUsed(InputDeviceManager::GetFamily(device));
            theInputDevice.padSlot = index;
        }
    }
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

int Vantorra::ControlIcon::GetPadSlotInUse()
{
    return theInputDevice.padSlot;
}

void Vantorra::ControlIcon::SetKeyboardInUse(bool keyboardInUse)
{
    theInputDevice.keyboardInUse = keyboardInUse;
}

bool Vantorra::ControlIcon::IsKeyboardInUse()
{
    return theInputDevice.keyboardInUse;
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
