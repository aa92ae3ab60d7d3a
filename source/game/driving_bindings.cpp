#include "game/driving_bindings.h"

#include "game/input_bindings.h"
#include "game/pad_identity.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

namespace
{

using Moravel::Core::uint8;
using Moravel::System::Unstable::InputDeviceManager;

// Per control, in DrivingControl order: the default on raw numbers of pads the mapping database does not
// know (device 0 stands for each such pad).
const char* const kUnknownPadDefaults[Vantorra::kDrivingControlCount] = {"j0_5", "j0_4", "axis0_0-", "axis0_0+",
                                                                         "j0_3"};

// The raw binding reads on this slot: it belongs to the pad there, or names the slot (an older binding).
bool ReadsOnSlot(const Vantorra::ParsedBinding& parsed, uint8 device)
{
    if (Vantorra::ParsedBinding::RawButton != parsed.kind && Vantorra::ParsedBinding::RawAxis != parsed.kind)
    {
        return false;
    }
    return parsed.owner.empty() ? parsed.device == device : Vantorra::IsPadOfIdentity(device, parsed.owner);
}

bool IsStandardBinding(const std::string& binding)
{
    Vantorra::ParsedBinding parsed;
    return Vantorra::ParseBinding(binding, parsed) &&
           (Vantorra::ParsedBinding::PadButton == parsed.kind || Vantorra::ParsedBinding::PadAxis == parsed.kind);
}

// The gamepad's binding first: a key held down after it supplies the value, so a stick that trembles at
// rest cannot take over from the keyboard. Every pad without the standard layout that the binding does not
// read (a standard name, or raw numbers of another pad) reads the control's raw default; a control the
// player cleared reads nothing.
void BindDrivingControl(Moravel::Game::InputAction& action, Vantorra::DrivingControl control,
                        const std::string& pad, const std::string& key, bool invert, Vantorra::AxisReading reading)
{
    Vantorra::AddBindingToAction(action, pad, invert, reading);
    Vantorra::ParsedBinding bound;
    if (Vantorra::ParseBinding(pad, bound))
    {
        // On each pad connected now (raw axes are read one pad at a time); the bindings are made again when
        // pads come and go.
        Vantorra::ParsedBinding parsed;
        Vantorra::ParseBinding(kUnknownPadDefaults[control], parsed);
        for (int slot = 0; slot < InputDeviceManager::kMaximumDevices; ++slot)
        {
            const uint8 device = static_cast<uint8>(slot);
            if (InputDeviceManager::IsConnected(device) && !InputDeviceManager::IsMapped(device) &&
                !ReadsOnSlot(bound, device))
            {
                parsed.device = device;
                Vantorra::AddParsedBinding(action, parsed, invert, reading);
            }
        }
    }
    Vantorra::AddBindingToAction(action, key, invert, reading);
}

bool HasRawInput(uint8 device, const Vantorra::ParsedBinding& parsed)
{
    const unsigned count = Vantorra::ParsedBinding::RawButton == parsed.kind
                               ? InputDeviceManager::GetButtonCount(device)
                               : InputDeviceManager::GetAxisCount(device);
    return parsed.index < count;
}

} // namespace

void Vantorra::MakeDrivingBindings(const UserSettings& settings, Corsaline::RacecarControllerBindings& bindings)
{
    using Bindings = Corsaline::RacecarControllerBindings;
    BindDrivingControl(bindings.analog[Bindings::SteerLeft], kSteerLeftControl, settings.control_steer_left_pad,
                       settings.control_steer_left, settings.control_steering_invert, AxisReading::LowSide);
    BindDrivingControl(bindings.analog[Bindings::SteerRight], kSteerRightControl,
                       settings.control_steer_right_pad, settings.control_steer_right,
                       settings.control_steering_invert, AxisReading::HighSide);
    BindDrivingControl(bindings.analog[Bindings::Throttle], kThrottleControl, settings.control_throttle_pad,
                       settings.control_throttle, settings.control_throttle_invert, AxisReading::AsBound);
    BindDrivingControl(bindings.analog[Bindings::Brake], kBrakeControl, settings.control_brake_pad,
                       settings.control_brake, settings.control_brake_invert, AxisReading::AsBound);
    // The reset button's invert flag is kept in the settings but inverts nothing.
    BindDrivingControl(bindings.buttons[2], kResetControl, settings.control_reset_pad, settings.control_reset,
                       false, AxisReading::AsBound);
}

bool Vantorra::IsSingleAxisThrottleBrake(const UserSettings& settings)
{
    return settings.control_throttle == settings.control_brake;
}

const std::string& Vantorra::GetPadBinding(const UserSettings& settings, DrivingControl control)
{
    const std::string* const bindings[kDrivingControlCount] = {
        &settings.control_throttle_pad, &settings.control_brake_pad, &settings.control_steer_left_pad,
        &settings.control_steer_right_pad, &settings.control_reset_pad};
    return *bindings[control < kDrivingControlCount ? control : kThrottleControl];
}

std::string Vantorra::GetUnknownPadBinding(DrivingControl control, const std::string& binding)
{
    return control < kDrivingControlCount && IsStandardBinding(binding) ? kUnknownPadDefaults[control] : binding;
}

bool Vantorra::IsRawButtonBoundToDriving(const UserSettings& settings, int button)
{
    for (size_t control = 0; control < kDrivingControlCount; ++control)
    {
        const std::string& binding = GetPadBinding(settings, static_cast<DrivingControl>(control));
        ParsedBinding parsed;
        if (ParseBinding(GetUnknownPadBinding(static_cast<DrivingControl>(control), binding), parsed) &&
            ParsedBinding::RawButton == parsed.kind && parsed.index == button)
        {
            return true;
        }
    }
    return false;
}

bool Vantorra::DoesPadReadBinding(uint8 device, DrivingControl control, const UserSettings& settings)
{
    if (!InputDeviceManager::IsConnected(device))
    {
        return false;
    }
    ParsedBinding parsed;
    if (!ParseBinding(GetPadBinding(settings, control), parsed))
    {
        return false;
    }
    if (ReadsOnSlot(parsed, device))
    {
        return HasRawInput(device, parsed);
    }
    if (InputDeviceManager::IsMapped(device))
    {
        return ParsedBinding::PadButton == parsed.kind || ParsedBinding::PadAxis == parsed.kind;
    }
    // The control's raw default.
    ParseBinding(kUnknownPadDefaults[control], parsed);
    return HasRawInput(device, parsed);
}

std::string Vantorra::DescribePadsThatCannotDrive(const UserSettings& settings, int padInUse)
{
    const bool one = padInUse >= 0 && padInUse < InputDeviceManager::kMaximumDevices &&
                     InputDeviceManager::IsConnected(static_cast<uint8>(padInUse));
    std::string text;
    for (int slot = 0; slot < InputDeviceManager::kMaximumDevices; ++slot)
    {
        const uint8 device = static_cast<uint8>(slot);
        if (!InputDeviceManager::IsConnected(device) || (one && slot != padInUse))
        {
            continue;
        }
        const bool throttle = DoesPadReadBinding(device, kThrottleControl, settings);
        const bool steering = DoesPadReadBinding(device, kSteerLeftControl, settings) ||
                              DoesPadReadBinding(device, kSteerRightControl, settings);
        if (throttle && steering)
        {
            continue;
        }
        const char* missing = !throttle && !steering ? "no throttle and no steering" : (throttle ? "no steering" : "no throttle");
        text += (text.empty() ? "" : "\n") + std::string("Gamepad ") + std::to_string(slot + 1) + " (" +
                InputDeviceManager::GetDeviceName(device) + ") has " + missing +
                " binding: pause, then Settings > Controls to bind it.";
    }
    return text;
}
