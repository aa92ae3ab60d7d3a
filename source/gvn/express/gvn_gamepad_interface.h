#pragma once

// The engine's view of one gamepad: six axes (0 and 1 the first stick, 2 and 3 the second, 4 and 5 the
// triggers) and eight buttons with press and release edges. GamepadController fills it from input actions,
// so any key, gamepad button or gamepad axis can drive any of them; the express cameras read it.

#include "moravel/game/mv_input_action.h"
#include "moravel/game/mv_input_signal_converter.h"

#include <memory>

namespace gvnImplementation
{

// Splits a centred analog signal (0..1, rest at 0.5) into one half mapped onto 0..1: the values from range
// start to range end. A digital binding ramps up and down over half a second instead.
class CombinedAxisSignalConverter : public Moravel::Game::InputSignalConverterInterface
{
public:
    CombinedAxisSignalConverter(float rangeStart, float rangeEnd);
    ~CombinedAxisSignalConverter() override;

    float DigitalToAnalog(bool isDown, float deltaTime) override;
    bool AnalogToDigital(float value, float deltaTime) override;
    float ConvertAnalog(float value, float deltaTime) override;
    float InvertAnalog(float value) override;

private:
    float mRamp;
    float mRangeStart;
    float mRangeEnd;
};

} // namespace gvnImplementation

namespace Galvanor
{
namespace Express
{

class GamepadControllerInterface
{
public:
    static constexpr int kAxisCount = 6;
    static constexpr int kButtonCount = 8;

    GamepadControllerInterface();
    virtual ~GamepadControllerInterface();

    // Moves the button history on, then lets the implementation fill the new state.
    void Update(float deltaTime);

    // 0 when the magnitude is strictly below the dead zone; a negative dead zone returns the value as is.
    float GetAxis(const int& axis, float deadZone) const;
    bool IsButtonDown(const int& button) const;
    bool IsButtonPressed(const int& button) const;
    bool IsButtonReleased(const int& button) const;

    void SetAxis(const int& axis, float value);
    void SetButton(const int& button, bool down);

protected:
    virtual void OnUpdate(float deltaTime) = 0;

private:
    struct ButtonState
    {
        bool current;
        bool previous;
    };

    float mAxes[kAxisCount];
    ButtonState mButtons[kButtonCount];
};

// Reads its axes and buttons from input actions. Each stick axis has a negative and a positive half; one
// action bound to a gamepad axis covers both halves (the converters split it at the centre), two actions
// (for instance two keys) drive one half each. The triggers read one action each.
class GamepadController : public GamepadControllerInterface
{
public:
    GamepadController();
    ~GamepadController() override;

    void SetAxisInput(const int& axis, const Moravel::Game::InputAction& action);
    void SetAxisInput(const int& axis, const Moravel::Game::InputAction& negative,
                      const Moravel::Game::InputAction& positive);
    void SetButtonInput(const int& button, const Moravel::Game::InputAction& action);

protected:
    void OnUpdate(float deltaTime) override;

private:
    struct Inputs;
    std::unique_ptr<Inputs> mInputs;
};

} // namespace Express
} // namespace Galvanor
