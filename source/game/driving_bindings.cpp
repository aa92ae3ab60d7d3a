#include "game/driving_bindings.h"

#include "game/input_bindings.h"

namespace
{

// The gamepad's binding first: a key held down after it supplies the value, so a stick that trembles at
// rest cannot take over from the keyboard.
void BindDrivingControl(Moravel::Game::InputAction& action, const std::string& pad, const std::string& key,
                        bool invert, Vantorra::AxisReading reading)
{
    Vantorra::AddBindingToAction(action, pad, invert, reading);
    Vantorra::AddBindingToAction(action, key, invert, reading);
}

} // namespace

void Vantorra::MakeDrivingBindings(const UserSettings& settings,
                                   Corsaline::RacecarControllerBindings& bindings)
{
    using Bindings = Corsaline::RacecarControllerBindings;
    BindDrivingControl(bindings.analog[Bindings::SteerLeft], settings.control_steer_left_pad,
                       settings.control_steer_left, settings.control_steering_invert, AxisReading::LowSide);
    BindDrivingControl(bindings.analog[Bindings::SteerRight], settings.control_steer_right_pad,
                       settings.control_steer_right, settings.control_steering_invert, AxisReading::HighSide);
    BindDrivingControl(bindings.analog[Bindings::Throttle], settings.control_throttle_pad,
                       settings.control_throttle, settings.control_throttle_invert, AxisReading::AsBound);
    BindDrivingControl(bindings.analog[Bindings::Brake], settings.control_brake_pad, settings.control_brake,
                       settings.control_brake_invert, AxisReading::AsBound);
    // The reset button's invert flag is kept in the settings but inverts nothing.
    BindDrivingControl(bindings.buttons[2], settings.control_reset_pad, settings.control_reset, false,
                       AxisReading::AsBound);
}

bool Vantorra::IsSingleAxisThrottleBrake(const UserSettings& settings)
{
    return settings.control_throttle == settings.control_brake;
}
