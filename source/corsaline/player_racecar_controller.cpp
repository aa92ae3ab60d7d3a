/*
 * Turns key, button and axis bindings into the steering, pedal, auxiliary and button values of a
 * racecar controller. Four converters owned by this object are attached to the steering and pedal
 * actions, and SetBindings tunes them to the kind of input each action holds. OnUpdate then reads
 * the actions, combines them and hands the results to the setters. Whenever the bindings are
 * replaced, the converters must be attached again before the next update.
 */
#include "corsaline/player_racecar_controller.h"

#include "moravel/application/mv_key.h"
#include "moravel/core/mv_error_report.h"

namespace Corsaline
{

using Moravel::Application::Key;
using Moravel::Core::uint32;
using Moravel::Core::Error::ReportError;
using Moravel::Game::InputAction;

namespace
{

const float kDigitalLower = 0.02f;
const float kDigitalUpper = 0.98f;
const float kSteeringAnalogUpper = 0.96f;
const float kPedalAnalogLower = 0.125f;
const float kPedalAnalogUpper = 0.98f;
// SetBindings doubles the dead zone to get the lower end of the steering range: 0.4 gives 0.8,
// still below the upper end of 0.96, while 0.48 would leave no range at all.
const float kLargestDeadzone = 0.4f;

void Bind(InputAction& action, std::initializer_list<Key> keys)
{
    for (Key key : keys)
    {
        action.AddKeyBinding(key);
    }
}

} // namespace

PlayerRacecarController::PlayerRacecarController()
    : mSteerLeftConverter(0.5f, 0.0f), mSteerRightConverter(0.5f, 1.0f), mSteeringDeadzone(0.125f),
      mSingleAxisThrottleBrake(false)
{
    using B = RacecarControllerBindings;
    // Q and Z sit on an AZERTY keyboard where A and W sit on a QWERTY one, so the same hand
    // position works on both.
    Bind(mBindings.analog[B::SteerLeft], {Key::LeftArrow, Key::A, Key::Q});
    Bind(mBindings.analog[B::SteerRight], {Key::RightArrow, Key::D});
    Bind(mBindings.analog[B::Throttle], {Key::UpArrow, Key::W, Key::Z});
    Bind(mBindings.analog[B::Brake], {Key::DownArrow, Key::S});
    Bind(mBindings.analog[B::Auxiliary1], {Key::LeftControl});
    Bind(mBindings.analog[B::Auxiliary2], {Key::LeftShift});
    // A and Z also serve steering and throttle above, so pressing one of them drives the car and
    // sets its button bit too.
    Bind(mBindings.buttons[0], {Key::A});
    Bind(mBindings.buttons[1], {Key::Z});
    Bind(mBindings.buttons[2], {Key::R});
    InstallConverters();
}

PlayerRacecarController::~PlayerRacecarController() {}

// The actions are given pointers to members of this object, so they must not be used after it is
// gone. The auxiliary actions get no converter here.
void PlayerRacecarController::InstallConverters()
{
    using B = RacecarControllerBindings;
    mBindings.analog[B::SteerLeft].SetSignalConverter(&mSteerLeftConverter);
    mBindings.analog[B::SteerRight].SetSignalConverter(&mSteerRightConverter);
    mBindings.analog[B::Throttle].SetSignalConverter(&mThrottleConverter);
    mBindings.analog[B::Brake].SetSignalConverter(&mBrakeConverter);
}

// Meant for the four actions that InstallConverters serves; the default branch answers for the
// brake.
const Core::SignalConverter& PlayerRacecarController::GetConverter(size_t analogAction) const
{
    switch (analogAction)
    {
    case RacecarControllerBindings::SteerLeft:
        return mSteerLeftConverter;
    case RacecarControllerBindings::SteerRight:
        return mSteerRightConverter;
    case RacecarControllerBindings::Throttle:
        return mThrottleConverter;
    default:
        return mBrakeConverter;
    }
}

void PlayerRacecarController::ConfigureConverterRange(bool analogBinding, Core::SignalConverter& converter,
                                                      float lower, float upper)
{
    if (analogBinding)
    {
        converter.SetRange(lower, upper);
    }
    else
    {
        // An action without an axis ignores the limits passed in and takes the fixed digital
        // range.
        converter.SetRange(kDigitalLower, kDigitalUpper);
    }
}

void PlayerRacecarController::SetBindings(const RacecarControllerBindings& bindings,
                                          bool singleAxisThrottleBrake, float steeringDeadzone)
{
    // A large dead zone is reported but not clamped; the value is stored below as it was given.
    if (steeringDeadzone > kLargestDeadzone)
    {
        ReportError(__FILE__, __LINE__, "This doesn't seem like a reasonable deadzone.");
    }
    mSingleAxisThrottleBrake = singleAxisThrottleBrake;
    mSteeringDeadzone = steeringDeadzone;
    mBindings = bindings;

    using B = RacecarControllerBindings;
    // The range shapes only what an axis reads (keys and buttons ramp), so an action that holds an axis
    // gets the analog range whichever of its inputs was used last: a key beside a stick keeps the dead zone.
    ConfigureConverterRange(mBindings.analog[B::SteerLeft].HasAnalogBinding(), mSteerLeftConverter,
                            2.0f * steeringDeadzone, kSteeringAnalogUpper);
    // Doubled because the dead zone is a fraction of an axis's whole travel while each steering
    // action covers one half of it: 0.125 starts the range at 0.25.
    ConfigureConverterRange(mBindings.analog[B::SteerRight].HasAnalogBinding(), mSteerRightConverter,
                            2.0f * steeringDeadzone, kSteeringAnalogUpper);
    ConfigureConverterRange(mBindings.analog[B::Throttle].HasAnalogBinding(), mThrottleConverter,
                            kPedalAnalogLower, kPedalAnalogUpper);
    ConfigureConverterRange(mBindings.analog[B::Brake].HasAnalogBinding(), mBrakeConverter, kPedalAnalogLower,
                            kPedalAnalogUpper);
    // Square-root response.
    mSteerLeftConverter.SetPower(0.5f);
    mSteerRightConverter.SetPower(0.5f);
    mThrottleConverter.SetPower(0.5f);
    mBrakeConverter.SetPower(0.5f);
    // Has to follow the assignment to mBindings, so that the new actions point at this object's
    // converters and not at whatever the assigned ones carried.
    InstallConverters();
}

// The argument changes nothing: the converters are cleared either way, and the bindings stay as
// they are.
void PlayerRacecarController::OnReset(bool /*clearButtons*/)
{
    mSteerLeftConverter.Clear();
    mSteerRightConverter.Clear();
    mThrottleConverter.Clear();
    mBrakeConverter.Clear();
}

void PlayerRacecarController::OnUpdate()
{
    using B = RacecarControllerBindings;
    const float left = mBindings.analog[B::SteerLeft].GetAnalogValue();
    const float right = mBindings.analog[B::SteerRight].GetAnalogValue();
    // Centred at 0.5 of the 16-bit range: both actions held cancel out.
    SetSteeringValue(FloatToSteering(right - left));

    if (mSingleAxisThrottleBrake)
    {
        // One axis for both pedals: above its centre throttle, below it brake, a dead band around it.
        const float d = 2.0f * mBindings.analog[B::Throttle].GetAnalogValue() - 1.0f;
        // Both pedals are released first, so the dead band leaves neither pressed and crossing it
        // never leaves the other one held. The brake action is not read in this mode.
        SetThrottleValue(0);
        SetBrakeValue(0);
        if (d > 2.0f * mSteeringDeadzone)
        {
            // With a dead zone of 0.125 the band is 0.25 either side of zero: an action value of
            // 0.75 gives d = 0.5 and half throttle, while 0.2 gives d = -0.6 and a brake of 0.6.
            SetThrottleValue(FloatToByte(d));
        }
        else if (d < -2.0f * mSteeringDeadzone)
        {
            SetBrakeValue(FloatToByte(-d));
        }
    }
    else
    {
        SetThrottleValue(FloatToByte(mBindings.analog[B::Throttle].GetAnalogValue()));
        SetBrakeValue(FloatToByte(mBindings.analog[B::Brake].GetAnalogValue()));
    }
    SetAuxiliary1Value(FloatToByte(mBindings.analog[B::Auxiliary1].GetAnalogValue()));
    SetAuxiliary2Value(FloatToByte(mBindings.analog[B::Auxiliary2].GetAnalogValue()));

    // Built from zero on each update, so a released button loses its bit; buttons 0 and 2 held
    // together give 5.
    uint32 buttons = 0;
    for (size_t bit = 0; bit < RacecarControllerBindings::kButtonCount; ++bit)
    {
        if (mBindings.buttons[bit].IsDown())
        {
            buttons |= (1u << bit);
        }
    }
    SetButtons(buttons);
}

} // namespace Corsaline
