/*
 * Keeps the state of a gamepad as axis values and button flags, fed from bound input actions.
 * Update first moves each button's current flag to previous and then calls OnUpdate, where
 * GamepadController samples its actions and stores them through SetAxis and SetButton. Presses and
 * releases are the difference between the two flags, so Update should run once per frame before
 * the queries. An axis or button out of range is reported, then ignored when set and read as zero
 * or false.
 */
#include "gvn/express/gvn_gamepad_interface.h"

#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <cmath>

namespace gvnImplementation
{

CombinedAxisSignalConverter::CombinedAxisSignalConverter(float rangeStart, float rangeEnd)
    : mRamp(0.0f), mRangeStart(rangeStart), mRangeEnd(rangeEnd)
{
}

CombinedAxisSignalConverter::~CombinedAxisSignalConverter() {}

// Moves by 2 per second, so a held key takes half a second to climb from 0 to 1 and the same to
// fall back.
float CombinedAxisSignalConverter::DigitalToAnalog(bool isDown, float deltaTime)
{
    mRamp = isDown ? std::min(mRamp + 2.0f * deltaTime, 1.0f) : std::max(mRamp - 2.0f * deltaTime, 0.0f);
    return mRamp;
}

bool CombinedAxisSignalConverter::AnalogToDigital(float value, float /*deltaTime*/) { return value > 0.5f; }

// The range may run downwards. With 0.49 to 0, an input of 0.49 gives 0, 0.245 gives 0.5 and 0
// gives 1; with 0.51 to 1, 0.755 gives 0.5. The two ends must differ, or the division is by zero.
float CombinedAxisSignalConverter::ConvertAnalog(float value, float /*deltaTime*/)
{
    const float converted = (mRangeStart > mRangeEnd) ? 1.0f - (value - mRangeEnd) / (mRangeStart - mRangeEnd)
                                                      : (value - mRangeStart) / (mRangeEnd - mRangeStart);
    return std::min(std::max(converted, 0.0f), 1.0f);
}

float CombinedAxisSignalConverter::InvertAnalog(float value) { return 1.0f - value; }

} // namespace gvnImplementation

namespace Galvanor
{
namespace Express
{

using Moravel::Core::Error::ReportError;
using Moravel::Game::InputAction;

namespace
{

bool CheckAxis(const int& axis)
{
    if (axis < 0 || axis >= GamepadControllerInterface::kAxisCount)
    {
        ReportError(__FILE__, __LINE__, "gvnxExternalError: Expected axis to be within range.");
        return false;
    }
    return true;
}

bool CheckButton(const int& button)
{
    if (button < 0 || button >= GamepadControllerInterface::kButtonCount)
    {
        ReportError(__FILE__, __LINE__, "gvnxExternalError: Expected button to be within range.");
        return false;
    }
    return true;
}

} // namespace

GamepadControllerInterface::GamepadControllerInterface() : mAxes(), mButtons() {}

GamepadControllerInterface::~GamepadControllerInterface() {}

void GamepadControllerInterface::Update(float deltaTime)
{
    // Has to precede OnUpdate, or the old state would be lost and no press or release could be
    // seen.
    for (ButtonState& button : mButtons)
    {
        button.previous = button.current;
    }
    OnUpdate(deltaTime);
}

float GamepadControllerInterface::GetAxis(const int& axis, float deadZone) const
{
    if (!CheckAxis(axis))
    {
        return 0.0f;
    }
    const float value = mAxes[axis];
    // Values at or above the dead zone pass unscaled: with 0.25, 0.2 reads as 0 and 0.3 as 0.3.
    return (std::fabs(value) < deadZone) ? 0.0f : value;
}

bool GamepadControllerInterface::IsButtonDown(const int& button) const
{
    return CheckButton(button) && mButtons[button].current;
}

bool GamepadControllerInterface::IsButtonPressed(const int& button) const
{
    return CheckButton(button) && mButtons[button].current && !mButtons[button].previous;
}

bool GamepadControllerInterface::IsButtonReleased(const int& button) const
{
    return CheckButton(button) && mButtons[button].previous && !mButtons[button].current;
}

void GamepadControllerInterface::SetAxis(const int& axis, float value)
{
    if (CheckAxis(axis))
    {
        mAxes[axis] = value;
    }
}

void GamepadControllerInterface::SetButton(const int& button, bool down)
{
    if (CheckButton(button))
    {
        mButtons[button].current = down;
    }
}

// Holds the two converters beside the stick actions that point to them, so both live equally long.
// Action values from 0.49 to 0.51 give 0 in both halves, which leaves the stick a resting band.
struct GamepadController::Inputs
{
    // Per axis: negative half, positive half.
    InputAction axisHalves[kAxisCount][2];
    InputAction buttons[kButtonCount];
    gvnImplementation::CombinedAxisSignalConverter negativeHalf{0.49f, 0.0f};
    gvnImplementation::CombinedAxisSignalConverter positiveHalf{0.51f, 1.0f};
};

namespace
{

const int kFirstTrigger = 4;

} // namespace

GamepadController::GamepadController() : mInputs(new Inputs) {}

GamepadController::~GamepadController() {}

void GamepadController::SetAxisInput(const int& axis, const InputAction& action)
{
    if (!CheckAxis(axis))
    {
        return;
    }
    // One action covers the whole axis, so both halves hold it, and for a stick the converters
    // split its 0 to 1 range around the middle.
    mInputs->axisHalves[axis][0] = action;
    mInputs->axisHalves[axis][1] = action;
    if (axis < kFirstTrigger)
    {
        mInputs->axisHalves[axis][0].SetSignalConverter(&mInputs->negativeHalf);
        mInputs->axisHalves[axis][1].SetSignalConverter(&mInputs->positiveHalf);
    }
}

void GamepadController::SetAxisInput(const int& axis, const InputAction& negative, const InputAction& positive)
{
    if (!CheckAxis(axis))
    {
        return;
    }
    // OnUpdate reads just the first half of a trigger, so a second action would have no effect.
    if (axis >= kFirstTrigger)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnxExternalError: Expected Left/Right Trigger axis to have a single action; "
                    "non-combined axis.");
        return;
    }
    mInputs->axisHalves[axis][0] = negative;
    mInputs->axisHalves[axis][1] = positive;
    mInputs->axisHalves[axis][0].SetSignalConverter(&mInputs->negativeHalf);
    mInputs->axisHalves[axis][1].SetSignalConverter(&mInputs->positiveHalf);
}

void GamepadController::SetButtonInput(const int& button, const InputAction& action)
{
    if (CheckButton(button))
    {
        mInputs->buttons[button] = action;
    }
}

void GamepadController::OnUpdate(float /*deltaTime*/)
{
    for (int axis = 0; axis < kAxisCount; ++axis)
    {
        const float negative = mInputs->axisHalves[axis][0].GetAnalogValue();
        const float positive = mInputs->axisHalves[axis][1].GetAnalogValue();
        // Equals positive minus negative: a negative half of 0.5 and a positive half of 0 give
        // -0.5. A trigger's two halves hold the same action and cancel out, which is why its real
        // value is set after the loop.
        SetAxis(axis, (1.0f - negative) + positive - 1.0f);
    }
    // A trigger reads its action's own 0..1 value.
    SetAxis(4, mInputs->axisHalves[4][0].GetAnalogValue());
    SetAxis(5, mInputs->axisHalves[5][0].GetAnalogValue());
    for (int button = 0; button < kButtonCount; ++button)
    {
        SetButton(button, mInputs->buttons[button].IsDown());
    }
}

} // namespace Express
} // namespace Galvanor
