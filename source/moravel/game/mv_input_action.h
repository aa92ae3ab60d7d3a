#pragma once

// An intent of the game (accelerate, menu up) bound to keys, gamepad buttons
// and gamepad axes. Each action is a handle to a record in a process-wide
// registry that the frame polls in two modes: before every fixed step
// (mode 0) and once per frame (mode 1). Queries read the mode polled last.

#include "moravel/application/mv_key.h"
#include "moravel/core/mv_types.h"
#include "moravel/game/mv_input_signal_converter.h"
#include "moravel/system/mv_input_events.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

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
    // Axes: 0 the whole axis (0..1, 0.5 at rest for a stick, 0 for a trigger), -1 or 1 the half of a
    // centred axis towards that end (0..1, 0 at rest).
    Moravel::Core::int8 half;
    // -1 or 1: a half or a trigger read as the same side of a centred axis, 0.5 at rest and 0 or 1 at
    // its end, for an action whose converter reads one side of a centred axis (steering).
    Moravel::Core::int8 centred;
    // Keys and buttons: per mode (0 fixed step, 1 frame) the binding's place in the input event log, so each
    // poll of a mode takes the next press or release, in order, however many came between two polls.
    Moravel::System::InputEventCursor events[2] = {};
};

enum InputBindingKind : Moravel::Core::int32
{
    KeyBinding = 0,
    ButtonBinding = 1,
    AxisBinding = 2,
    // The standard layout of pads the mapping database knows: button and axis hold a PadButton or PadAxis.
    PadButtonBinding = 3,
    PadAxisBinding = 4,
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
// The frame time the latest UpdateInputActions was given (0 before the first): how long the frame's
// state was held, for inputs that repeat while held.
float GetInputFrameTime();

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
    // One half of a raw axis (half -1 or 1), read 0 at rest and 1 at that end; centred as InputBinding says.
    void AddAxisHalfBinding(const Core::uint8& device, const Core::uint8& axis, int half, int centred);
    // A named button or axis of pads with the standard layout. A stick's half (-1 or 1) reads 0 at rest
    // and 1 at that end; the whole stick (0) reads like a raw axis, 0.5 at rest; a trigger reads 0..1.
    void AddPadButtonBinding(const Core::uint8& device, System::Unstable::PadButton button);
    void AddPadAxisBinding(const Core::uint8& device, System::Unstable::PadAxis axis, int half, bool invert,
                           int centred = 0);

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
    // One of the bindings is an axis (raw or standard).
    bool HasAnalogBinding() const;
    size_t GetBindingCount() const;

private:
    template <typename Matches> void RemoveBindings(Matches matches);
    Core::uint8 CurrentHistory() const;

    mvImplementation::InputActionData* mData;
};

} // namespace Game
} // namespace Moravel
