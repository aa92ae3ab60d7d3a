#include "game/binding_capture.h"

#include "game/input_bindings.h"
#include "game/key_names.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <cmath>

namespace
{

using Moravel::Application::Key;
using Moravel::Core::uint8;
using Moravel::System::Unstable::InputDeviceManager;
namespace Keys = Moravel::Application;

// The keys a control can be bound to by pressing them, in the order they are tested.
// clang-format off
const Key kCapturableKeys[] = {
    Keys::A, Keys::B, Keys::C, Keys::D, Keys::E, Keys::F, Keys::G, Keys::H, Keys::I, Keys::J, Keys::K,
    Keys::L, Keys::M, Keys::N, Keys::O, Keys::P, Keys::Q, Keys::R, Keys::S, Keys::T, Keys::U, Keys::V,
    Keys::W, Keys::X, Keys::Y, Keys::Z,
    Keys::Key1, Keys::Key2, Keys::Key3, Keys::Key4, Keys::Key5, Keys::Key6, Keys::Key7, Keys::Key8,
    Keys::Key9, Keys::Key0,
    Keys::Numpad1, Keys::Numpad2, Keys::Numpad3, Keys::Numpad4, Keys::Numpad5, Keys::Numpad6,
    Keys::Numpad7, Keys::Numpad8, Keys::Numpad9, Keys::Numpad0,
    Keys::LeftArrow, Keys::RightArrow, Keys::UpArrow, Keys::DownArrow,
    Keys::Space, Keys::LeftShift, Keys::RightShift, Keys::LeftControl, Keys::RightControl,
    Keys::Comma, Keys::Period, Keys::Slash, Keys::Colon, Keys::Quote, Keys::LeftBracket, Keys::RightBracket,
};
// clang-format on

const float kAxisCaptureTravel = 0.1f;
// A standard stick or trigger must go past half its travel: a stick pushed to one side is that half.
const float kPadAxisCaptureTravel = 0.5f;
const uint8 kNoInput = 255;
namespace Pads = Moravel::System::Unstable;

void SetCaptured(Vantorra::BindingCapture& capture, Moravel::Core::int32 key, uint8 device, uint8 button,
                 uint8 axis)
{
    capture.key = key;
    capture.device = device;
    capture.button = button;
    capture.axis = axis;
    capture.padButton = kNoInput;
    capture.padAxis = kNoInput;
    capture.half = 0;
}

void ClearCapture(Vantorra::BindingCapture& capture)
{
    SetCaptured(capture, Keys::InvalidKey, InputDeviceManager::InvalidDeviceIndex(),
                InputDeviceManager::InvalidButtonIndex(), InputDeviceManager::InvalidAxisIndex());
}

bool CapturePadButton(Vantorra::BindingCapture& capture, uint8 device)
{
    for (int button = 0; button < Pads::PadButtonCount; ++button)
    {
        if (InputDeviceManager::IsPadButtonPressedThisUpdate(device, static_cast<Pads::PadButton>(button)))
        {
            Moravel::Core::ScopedLogEntry entry;
            entry << "You pressed a controller button: Device " << static_cast<unsigned>(device) << ", "
                  << Pads::GetPadButtonName(static_cast<Pads::PadButton>(button));
            ClearCapture(capture);
            capture.device = device;
            capture.padButton = static_cast<uint8>(button);
            return true;
        }
    }
    return false;
}

// A trigger pressed past half way, or a stick pushed past half way to one side from where it was.
bool CapturePadAxis(Vantorra::BindingCapture& capture, uint8 device)
{
    for (int axis = 0; axis < Pads::PadAxisCount; ++axis)
    {
        const float reading = InputDeviceManager::GetPadAxis(device, static_cast<Pads::PadAxis>(axis));
        const float travel = reading - capture.padAxisSnapshot[device][axis];
        if (std::fabs(travel) <= kPadAxisCaptureTravel || std::fabs(reading) <= kPadAxisCaptureTravel)
        {
            continue;
        }
        Moravel::Core::ScopedLogEntry entry;
        entry << "You moved a controller axis: Device " << static_cast<unsigned>(device) << ", "
              << Pads::GetPadAxisName(static_cast<Pads::PadAxis>(axis)) << (reading < 0.0f ? "-" : "+");
        ClearCapture(capture);
        capture.device = device;
        capture.padAxis = static_cast<uint8>(axis);
        capture.half = Pads::IsPadTrigger(static_cast<Pads::PadAxis>(axis)) ? 0 : (reading < 0.0f ? -1 : 1);
        return true;
    }
    return false;
}

bool CaptureKey(Vantorra::BindingCapture& capture)
{
    for (const Key key : kCapturableKeys)
    {
        if (Moravel::Game::Input::IsKeyPressed(key))
        {
            Moravel::Core::ScopedLogEntry entry;
            entry << "Button was pressed: " << static_cast<int>(key)
                  << "   aka: " << Vantorra::GetKeyShortName(key);
            SetCaptured(capture, key, InputDeviceManager::InvalidDeviceIndex(),
                        InputDeviceManager::InvalidButtonIndex(), InputDeviceManager::InvalidAxisIndex());
            return true;
        }
    }
    return false;
}

bool CaptureButton(Vantorra::BindingCapture& capture, uint8 device)
{
    const unsigned count = InputDeviceManager::GetButtonCount(device);
    for (unsigned button = 0; button < count && button < 256; ++button)
    {
        if (InputDeviceManager::IsButtonPressedThisUpdate(device, static_cast<uint8>(button)))
        {
            Moravel::Core::ScopedLogEntry entry;
            entry << "You pressed a controller button: Device " << static_cast<unsigned>(device)
                  << ", Button " << button;
            SetCaptured(capture, Keys::InvalidKey, device, static_cast<uint8>(button),
                        InputDeviceManager::InvalidAxisIndex());
            return true;
        }
    }
    return false;
}

// Axes beyond the snapshot's have nothing to compare with and are not captured.
bool CaptureAxis(Vantorra::BindingCapture& capture, uint8 device)
{
    const unsigned count = InputDeviceManager::GetAxisCount(device);
    for (unsigned axis = 0; axis < count && axis < Vantorra::BindingCapture::kAxesPerDevice; ++axis)
    {
        const float reading = InputDeviceManager::GetAxisPercentage(device, static_cast<uint8>(axis), 0);
        const float snapshot = capture.axisSnapshot[device][axis];
        if (std::fabs(reading - snapshot) > kAxisCaptureTravel)
        {
            Moravel::Core::ScopedLogEntry entry;
            entry << "You moved a controller axis: Device " << static_cast<unsigned>(device) << ", Axis "
                  << axis;
            SetCaptured(capture, Keys::InvalidKey, device, InputDeviceManager::InvalidButtonIndex(),
                        static_cast<uint8>(axis));
            // An axis resting in its middle (a stick) is the half it moved to; one resting at an end (a
            // trigger, a pedal) is bound whole.
            if (snapshot > 0.25f && snapshot < 0.75f)
            {
                capture.half = reading < snapshot ? -1 : 1;
            }
            return true;
        }
    }
    return false;
}

} // namespace

std::string Vantorra::GetBindingName(const BindingCapture& capture)
{
    if (Keys::InvalidKey != capture.key)
    {
        return GetKeyLongName(static_cast<Key>(capture.key));
    }
    if (InputDeviceManager::InvalidDeviceIndex() != capture.device)
    {
        // Named inputs are bound for every pad with the standard layout, so the pad's number may change.
        if (kNoInput != capture.padButton)
        {
            return GetPadButtonBindingName(static_cast<Pads::PadButton>(capture.padButton));
        }
        if (kNoInput != capture.padAxis)
        {
            return GetPadAxisBindingName(static_cast<Pads::PadAxis>(capture.padAxis), capture.half);
        }
        if (InputDeviceManager::InvalidButtonIndex() != capture.button)
        {
            return GetButtonBindingName(capture.device, capture.button);
        }
        if (InputDeviceManager::InvalidAxisIndex() != capture.axis)
        {
            return GetAxisHalfBindingName(capture.device, capture.axis, capture.half);
        }
    }
    return "InvalidKey";
}

void Vantorra::SnapshotControllerAxes(BindingCapture& capture)
{
    for (int device = 0; device < BindingCapture::kDeviceCount; ++device)
    {
        for (int axis = 0; axis < BindingCapture::kAxesPerDevice; ++axis)
        {
            capture.axisSnapshot[device][axis] = InputDeviceManager::GetAxisPercentage(
                static_cast<uint8>(device), static_cast<uint8>(axis), 0);
        }
        for (int axis = 0; axis < Pads::PadAxisCount; ++axis)
        {
            capture.padAxisSnapshot[device][axis] =
                InputDeviceManager::GetPadAxis(static_cast<uint8>(device), static_cast<Pads::PadAxis>(axis));
        }
    }
}

bool Vantorra::CaptureNextKey(BindingCapture& capture)
{
    if (CaptureKey(capture))
    {
        return true;
    }
    ClearCapture(capture);
    return false;
}

bool Vantorra::CaptureNextGamepadInput(BindingCapture& capture)
{
    for (int device = 0; device < BindingCapture::kDeviceCount; ++device)
    {
        const uint8 pad = static_cast<uint8>(device);
        // A pad with the standard layout is bound by its names alone: its raw numbers mean other
        // buttons on other pads.
        const bool captured = InputDeviceManager::IsMapped(pad)
                                  ? (CapturePadButton(capture, pad) || CapturePadAxis(capture, pad))
                                  : (CaptureButton(capture, pad) || CaptureAxis(capture, pad));
        if (captured)
        {
            return true;
        }
    }
    ClearCapture(capture);
    return false;
}

bool Vantorra::CaptureNextInput(BindingCapture& capture)
{
    return CaptureKey(capture) || CaptureNextGamepadInput(capture);
}
