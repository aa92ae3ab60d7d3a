/*
 * Turns a driver's float inputs into the small integers that are stored, and back again. The
 * setters clamp and truncate through FloatToSteering and FloatToByte, and the getters undo the
 * scaling through SteeringToFloat and ByteToFloat, so a value read back can be slightly lower than
 * the one set. Reset and Update do the shared work first and then call the subclass hook, which
 * finds the state already prepared.
 */
#include "corsaline/racecar_controller_interface.h"

namespace Corsaline
{

using Moravel::Core::uint16;
using Moravel::Core::uint8;

RacecarControllerInterface::RacecarControllerInterface()
    : mButtons(0), mPreviousButtons(0), mSteering(kNeutralSteering), mThrottle(0), mBrake(0), mAuxiliary1(0),
      mAuxiliary2(0)
{
}

RacecarControllerInterface::~RacecarControllerInterface() {}

void RacecarControllerInterface::OnReset(bool /*clearButtons*/) {}

void RacecarControllerInterface::Reset(bool clearButtons)
{
    if (clearButtons)
    {
        mButtons = 0;
        mPreviousButtons = 0;
    }
    mThrottle = 0;
    mBrake = 0;
    mAuxiliary1 = 0;
    mAuxiliary2 = 0;
    mSteering = kNeutralSteering;
    // The hook runs last, so whatever an override writes survives the reset instead of being
    // overwritten by the neutral values.
    OnReset(clearButtons);
}

void RacecarControllerInterface::Update()
{
    // Must be copied before OnUpdate, which may overwrite mButtons; copied afterwards, both masks
    // would be equal and no press or release would show.
    mPreviousButtons = mButtons;
    OnUpdate();
}

float RacecarControllerInterface::SteeringToFloat(uint16 steering)
{
    return static_cast<float>(steering) / 65535.0f * 2.0f - 1.0f;
}

uint16 RacecarControllerInterface::FloatToSteering(float steering)
{
    // Maps -1..1 onto 0..1: steering 0 gives 0.5, then 32767.5, which truncates to 32767, the
    // neutral value.
    const float v = steering * 0.5f + 0.5f;
    // Written so that a value that is not a number reads as 0 rather than reaching the cast.
    if (!(v >= 0.0f))
    {
        return 0;
    }
    if (v > 1.0f)
    {
        return 65535;
    }
    return static_cast<uint16>(v * 65535.0f);
}

float RacecarControllerInterface::ByteToFloat(uint8 value)
{
    return static_cast<float>(value) / 255.0f;
}

uint8 RacecarControllerInterface::FloatToByte(float value)
{
    if (!(value >= 0.0f))
    {
        return 0;
    }
    if (value > 1.0f)
    {
        return 255;
    }
    // Truncates: 0.5 gives 127.5, is stored as 127 and reads back as about 0.498.
    return static_cast<uint8>(value * 255.0f);
}

float RacecarControllerInterface::GetSteering() const
{
    return SteeringToFloat(mSteering);
}

float RacecarControllerInterface::GetThrottle() const
{
    return ByteToFloat(mThrottle);
}

float RacecarControllerInterface::GetBrake() const
{
    return ByteToFloat(mBrake);
}

float RacecarControllerInterface::GetAuxiliary1() const
{
    return ByteToFloat(mAuxiliary1);
}

float RacecarControllerInterface::GetAuxiliary2() const
{
    return ByteToFloat(mAuxiliary2);
}

void RacecarControllerInterface::SetSteering(float steering)
{
    mSteering = FloatToSteering(steering);
}

void RacecarControllerInterface::SetThrottle(float throttle)
{
    mThrottle = FloatToByte(throttle);
}

void RacecarControllerInterface::SetBrake(float brake)
{
    mBrake = FloatToByte(brake);
}

void RacecarControllerInterface::SetAuxiliary1(float value)
{
    mAuxiliary1 = FloatToByte(value);
}

void RacecarControllerInterface::SetAuxiliary2(float value)
{
    mAuxiliary2 = FloatToByte(value);
}

NullRacecarController::NullRacecarController() {}

NullRacecarController::~NullRacecarController() {}

void NullRacecarController::OnReset(bool /*clearButtons*/) {}

// Writes nothing, so values set from outside stay until the next Reset.
void NullRacecarController::OnUpdate() {}

} // namespace Corsaline
