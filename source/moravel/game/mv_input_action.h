#pragma once

// An intent of the game (accelerate, menu up) bound to keys, gamepad buttons
// and gamepad axes. Each action is a handle to a record in a process-wide
// registry that the frame polls in two modes: before every fixed step
// (mode 0) and once per frame (mode 1). Queries read the mode polled last.

#include "moravel/application/mv_key.h"
#include "moravel/core/mv_types.h"
#include "moravel/game/mv_input_signal_converter.h"

#include <vector>

namespace mvImplementation
{

struct InputBinding
{
    Moravel::Core::int32 kind;
    Moravel::Core::int32 key;
    Moravel::Core::uint8 device;
    Moravel::Core::uint8 button;
    Moravel::Core::uint8 axis;
    float lastAxisValue;
    bool invert;
};

enum InputBindingKind : Moravel::Core::int32
{
    KeyBinding = 0,
    ButtonBinding = 1,
    AxisBinding = 2,
};

struct InputActionData
{
    InputActionData();

    std::vector<InputBinding> bindings;
    Moravel::Core::uint64 lastChangedIndex;
    Moravel::Game::InputSignalConverterInterface* converter;
    Moravel::Core::uint8 history[2];
    float analogValue[2];
    Moravel::Core::uint64 mode;

    // One poll in the mode already set.
    void Update(float deltaTime);
};

std::vector<InputActionData*>& GetInputActionRegistry();

// Poll every action before each fixed step (mode 0) and once per frame
// after the steps (mode 1).
void SimulateInputActions(float stepLength);
void UpdateInputActions(float frameDelta);

} // namespace mvImplementation

namespace Moravel
{
namespace Game
{

class InputAction
{
public:
    InputAction();
    explicit InputAction(const Application::Key& key);
    InputAction(const InputAction& other);
    InputAction& operator=(const InputAction& other);
    ~InputAction();

    void AddKeyBinding(const Application::Key& key);
    void AddButtonBinding(const Core::uint8& device, const Core::uint8& button);
    void AddAxisBinding(const Core::uint8& device, const Core::uint8& axis, bool invert);

    void RemoveKeyBinding(const Application::Key& key);
    void RemoveButtonBinding(const Core::uint8& device, const Core::uint8& button);
    void RemoveAxisBinding(const Core::uint8& device, const Core::uint8& axis);
    void ClearBindings();

    // Not owned; null restores the default converter.
    void SetSignalConverter(InputSignalConverterInterface* converter);

    bool IsDown() const;
    bool IsPressed() const;
    bool IsReleased() const;
    float GetAnalogValue() const;
    bool IsAnalogSignal() const;
    bool IsDigitalSignal() const;

private:
    template <typename Matches> void RemoveBindings(Matches matches);
    Core::uint8 CurrentHistory() const;

    mvImplementation::InputActionData* mData;
};

} // namespace Game
} // namespace Moravel
