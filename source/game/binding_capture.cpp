#include "game/binding_capture.h"

#include "game/input_bindings.h"
#include "game/key_names.h"
#include "game/pad_identity.h"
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

// A standard stick or trigger must go past half its travel: a stick pushed to one side is that half.
const float kPadAxisCaptureTravel = 0.5f;
// Raw axes read 0 to 1. One resting in its middle is a stick: each half is bound once the stick is past half
// way along it, having moved there since the capture began. One found at an end (a trigger, a pedal, or a
// stick already held when the capture began) counts once it is three quarters of the way to its other end,
// so a held stick that is let go, which comes back to the middle, binds nothing.
const float kRawCentre = 0.5f;
const float kRawHalfTravel = 0.25f;
const float kRawLeastMove = 0.1f;
const float kRawFarEnd = 0.75f;
using Capture = Vantorra::BindingCapture;
namespace Pads = Moravel::System::Unstable;

void SetCaptured(Vantorra::BindingCapture& capture, Moravel::Core::int32 key, uint8 device, uint8 button,
                 uint8 axis)
{
    capture.key = key;
    capture.device = device;
    capture.button = button;
    capture.axis = axis;
    capture.padButton = Capture::kNoIndex;
    capture.padAxis = Capture::kNoIndex;
    capture.half = Capture::kWholeAxis;
}

void ClearCapture(Vantorra::BindingCapture& capture)
{
    SetCaptured(capture, Capture::kNoKey, Capture::kNoIndex, Capture::kNoIndex, Capture::kNoIndex);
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
        capture.half = Pads::IsPadTrigger(static_cast<Pads::PadAxis>(axis))
                           ? Capture::kWholeAxis
                           : (reading < 0.0f ? Capture::kLowHalf : Capture::kHighHalf);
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
            SetCaptured(capture, key, Capture::kNoIndex, Capture::kNoIndex, Capture::kNoIndex);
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
            SetCaptured(capture, Capture::kNoKey, device, static_cast<uint8>(button), Capture::kNoIndex);
            return true;
        }
    }
    return false;
}

// The half a raw axis was moved to past half travel since the snapshot, kWholeAxis for one found at an end
// and moved to its other; false when it has not gone far enough.
bool RawAxisMoved(float snapshot, float reading, int& half)
{
    const bool resting = std::fabs(snapshot - kRawCentre) < kRawHalfTravel;
    if (resting)
    {
        const float offset = reading - kRawCentre;
        half = offset < 0.0f ? Capture::kLowHalf : Capture::kHighHalf;
        // Past half way along its half, and farther out than where it was.
        return std::fabs(offset) > kRawHalfTravel && std::fabs(reading - snapshot) > kRawLeastMove &&
               std::fabs(offset) > std::fabs(snapshot - kRawCentre);
    }
    half = Capture::kWholeAxis;
    return snapshot < kRawCentre ? reading > kRawFarEnd : reading < 1.0f - kRawFarEnd;
}

// Axes beyond the snapshot's have nothing to compare with and are not captured.
bool CaptureAxis(Vantorra::BindingCapture& capture, uint8 device)
{
    const unsigned count = InputDeviceManager::GetAxisCount(device);
    for (unsigned axis = 0; axis < count && axis < Vantorra::BindingCapture::kAxesPerDevice; ++axis)
    {
        const float reading = InputDeviceManager::GetAxisPercentage(device, static_cast<uint8>(axis), 0);
        int half = Capture::kWholeAxis;
        if (RawAxisMoved(capture.axisSnapshot[device][axis], reading, half))
        {
            Moravel::Core::ScopedLogEntry entry;
            entry << "You moved a controller axis: Device " << static_cast<unsigned>(device) << ", Axis "
                  << axis;
            SetCaptured(capture, Capture::kNoKey, device, Capture::kNoIndex, static_cast<uint8>(axis));
            capture.half = half;
            return true;
        }
    }
    return false;
}

} // namespace

std::string Vantorra::GetBindingName(const BindingCapture& capture)
{
    if (Capture::kNoKey != capture.key)
    {
        return GetKeyLongName(static_cast<Key>(capture.key));
    }
    if (Capture::kNoIndex != capture.device)
    {
        // Named inputs are bound for every pad with the standard layout, so the pad's number may change.
        if (Capture::kNoIndex != capture.padButton)
        {
            return GetPadButtonBindingName(static_cast<Pads::PadButton>(capture.padButton));
        }
        if (Capture::kNoIndex != capture.padAxis)
        {
            return GetPadAxisBindingName(static_cast<Pads::PadAxis>(capture.padAxis), capture.half);
        }
        // Raw numbers belong to the pad they were captured on, in whichever slot it comes back.
        const std::string owner = GetPadIdentity(capture.device);
        if (Capture::kNoIndex != capture.button)
        {
            return WithPadOwner(GetButtonBindingName(capture.device, capture.button), owner);
        }
        if (Capture::kNoIndex != capture.axis)
        {
            return WithPadOwner(GetAxisHalfBindingName(capture.device, capture.axis, capture.half), owner);
        }
    }
    return "InvalidKey";
}

void Vantorra::SnapshotControllerAxes(BindingCapture& capture)
{
    capture.heldDevice = capture.heldButton = Capture::kNoIndex;
    capture.heldTime = 0.0f;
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

Vantorra::PadCaptureStep Vantorra::StepGamepadCapture(BindingCapture& capture, float deltaTime)
{
    if (Capture::kNoIndex != capture.heldButton)
    {
        const uint8 device = capture.heldDevice;
        const uint8 button = capture.heldButton;
        capture.heldTime += deltaTime;
        const bool down = InputDeviceManager::IsButtonDown(device, button);
        if (down && capture.heldTime < kHoldToClear)
        {
            return PadCaptureStep::Waiting;
        }
        const float heldTime = capture.heldTime;
        capture.heldDevice = capture.heldButton = Capture::kNoIndex;
        capture.heldTime = 0.0f;
        if (down)
        {
            return PadCaptureStep::Cleared;
        }
        if (heldTime >= kHoldToCancel)
        {
            return PadCaptureStep::Cancelled;
        }
        SetCaptured(capture, Capture::kNoKey, device, button, Capture::kNoIndex);
        return PadCaptureStep::Captured;
    }
    if (!CaptureNextGamepadInput(capture))
    {
        return PadCaptureStep::Waiting;
    }
    if (Capture::kNoIndex == capture.button)
    {
        return PadCaptureStep::Captured;
    }
    // Bound when it is let go, unless it was held.
    capture.heldDevice = capture.device;
    capture.heldButton = capture.button;
    capture.heldTime = 0.0f;
    ClearCapture(capture);
    return PadCaptureStep::Waiting;
}
