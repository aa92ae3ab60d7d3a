/*
 * Turns keys, buttons and axes into per-action state that game code queries as down, pressed,
 * released or an analog value. Each InputAction owns one InputActionData record, registered on
 * construction and unregistered on destruction. SimulateInputActions and UpdateInputActions walk
 * that registry, set the mode on each record and call Update, which reads the bindings and passes
 * their signals through the converter. History, analog value and event cursors are kept per mode,
 * while the bindings, the converter, lastChangedIndex and each axis's last value are shared by
 * both modes.
 */
#include "moravel/game/mv_input_action.h"

#include "moravel/application/mv_input.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <algorithm>
#include <cmath>

using Moravel::System::Unstable::InputDeviceManager;

namespace
{

// Fills the device, button or axis field that a binding's kind does not use.
const Moravel::Core::uint8 kNoIndex = 255;

mvImplementation::StoopidDefaultConverter sDefaultConverter;
float sInputFrameTime = 0.0f;

bool IsAxisKind(Moravel::Core::int32 kind)
{
    return kind == mvImplementation::AxisBinding || kind == mvImplementation::PadAxisBinding;
}

using Moravel::System::InputEvent;
using Moravel::System::InputEventSource;

// The devices a binding reads: one, or every pad an any-device number stands for. A bit per device.
Moravel::Core::uint8 DeviceBits(const mvImplementation::InputBinding& binding)
{
    // Worked out again on each poll, so an any-device binding follows pads as they connect and
    // disconnect. Device 3 gives the mask 8, and a device number out of range gives 0, which
    // matches no pad.
    const Moravel::Core::uint8 any = InputDeviceManager::AnyDevice();
    const Moravel::Core::uint8 unmapped = InputDeviceManager::AnyUnmappedDevice();
    if (binding.device != any && binding.device != unmapped)
    {
        return binding.device < InputDeviceManager::kMaximumDevices
                   ? static_cast<Moravel::Core::uint8>(1u << binding.device)
                   : 0;
    }
    Moravel::Core::uint8 bits = 0;
    for (int device = 0; device < InputDeviceManager::kMaximumDevices; ++device)
    {
        const Moravel::Core::uint8 index = static_cast<Moravel::Core::uint8>(device);
        if (InputDeviceManager::IsConnected(index) && (binding.device == any || !InputDeviceManager::IsMapped(index)))
        {
            bits = static_cast<Moravel::Core::uint8>(bits | (1u << device));
        }
    }
    return bits;
}

// The binding's bit for an event of its input, 0 for any other event.
Moravel::Core::uint8 EventBit(const mvImplementation::InputBinding& binding, Moravel::Core::uint8 devices,
                              const InputEvent& event)
{
    if (binding.kind == mvImplementation::KeyBinding)
    {
        // Keys belong to no device, so they use bit 0 alone, matching the mask of 1 that
        // IsBindingDownInPoll passes for them.
        return static_cast<Moravel::Core::uint8>(event.source == InputEventSource::Key && event.code == binding.key);
    }
    const InputEventSource source = binding.kind == mvImplementation::PadButtonBinding ? InputEventSource::PadButton
                                                                                        : InputEventSource::RawButton;
    // The device range is checked before the shift below, which would be undefined for a number as
    // wide as the type.
    if (event.source != source || event.code != binding.button || event.device >= InputDeviceManager::kMaximumDevices)
    {
        return 0;
    }
    return static_cast<Moravel::Core::uint8>(devices & (1u << event.device));
}

// The binding's devices that hold its key or button now.
Moravel::Core::uint8 LiveBits(const mvImplementation::InputBinding& binding, Moravel::Core::uint8 devices)
{
    if (binding.kind == mvImplementation::KeyBinding)
    {
        return Moravel::Application::Input::IsKeyHeld(static_cast<Moravel::Application::Key>(binding.key)) ? 1 : 0;
    }
    Moravel::Core::uint8 bits = 0;
    for (int device = 0; device < InputDeviceManager::kMaximumDevices; ++device)
    {
        const Moravel::Core::uint8 index = static_cast<Moravel::Core::uint8>(device);
        if ((devices & (1u << device)) == 0)
        {
            continue;
        }
        // Standard-layout bindings hold a PadButton and raw ones a button index, so the same
        // number can mean different buttons and each kind needs its own query.
        const bool down = binding.kind == mvImplementation::PadButtonBinding
                              ? InputDeviceManager::IsPadButtonDown(
                                    index, static_cast<Moravel::System::Unstable::PadButton>(binding.button))
                              : InputDeviceManager::IsButtonDown(index, binding.button);
        bits = static_cast<Moravel::Core::uint8>(bits | (down ? (1u << device) : 0u));
    }
    return bits;
}

// The binding in this poll of the mode: its next press or release from the event log, or as it is now.
bool IsBindingDownInPoll(mvImplementation::InputBinding& binding, size_t mode)
{
    // The event filter and the live state must use the same bits, so both get this one mask.
    const Moravel::Core::uint8 devices = binding.kind == mvImplementation::KeyBinding ? 1 : DeviceBits(binding);
    return Moravel::System::TakeNextInputChange(
        binding.events[mode], [&binding, devices](const InputEvent& event) { return EventBit(binding, devices, event); },
        LiveBits(binding, devices));
}

// Presses and releases from before the binding existed are not its own.
void Append(std::vector<mvImplementation::InputBinding>& bindings, mvImplementation::InputBinding binding)
{
    binding.events[0] = Moravel::System::StartInputEventCursor();
    binding.events[1] = binding.events[0];
    bindings.push_back(binding);
}

Moravel::Core::int8 Side(int value)
{
    // Reduces a caller's half or centred argument to -1, 0 or 1, because the axis arithmetic
    // multiplies by it.
    return static_cast<Moravel::Core::int8>(value < 0 ? -1 : (value > 0 ? 1 : 0));
}

// A half or a trigger (0 at rest, 1 at its end) as one side of a centred axis when the binding asks.
float Centred(const mvImplementation::InputBinding& binding, float magnitude)
{
    // With centred at -1, a magnitude of 0.4 gives 0.5 - 0.2 = 0.3; at 1 it gives 0.7.
    return binding.centred == 0 ? magnitude : 0.5f + 0.5f * static_cast<float>(binding.centred) * magnitude;
}

// 0..1 like a raw axis: whole sticks 0.5 at rest, halves and triggers 0 at rest (unless centred).
float ReadBindingAxis(const mvImplementation::InputBinding& binding)
{
    if (binding.kind == mvImplementation::AxisBinding)
    {
        const float reading = InputDeviceManager::GetAxisPercentage(binding.device, binding.axis, 0);
        if (binding.half == 0)
        {
            return reading;
        }
        // The rest point subtracted here is just under 0.5, so a full reading of 1 gives slightly
        // more than 1 and needs the clamp. For half 1, a reading of 0.75 gives about 0.5 and one
        // of 0.25 goes negative and clamps to 0.
        const float offset = (reading - 32767.0f / 65535.0f) * 2.0f * static_cast<float>(binding.half);
        return Centred(binding, std::clamp(offset, 0.0f, 1.0f));
    }
    const Moravel::System::Unstable::PadAxis axis =
        static_cast<Moravel::System::Unstable::PadAxis>(binding.axis);
    const float value = InputDeviceManager::GetPadAxis(binding.device, axis);
    // Triggers return before half is looked at, so half has no effect on them.
    if (Moravel::System::Unstable::IsPadTrigger(axis))
    {
        return Centred(binding, value);
    }
    if (binding.half == 0)
    {
        // Maps a stick's -1..1 to 0..1: -0.5 becomes 0.25.
        return (value + 1.0f) * 0.5f;
    }
    // The opposite side reads as rest: for half -1, a value of -0.6 gives 0.6 and a value of 0.3
    // gives 0.
    return Centred(binding, std::max(0.0f, binding.half < 0 ? -value : value));
}

// The mode stays set after the poll, and that is how the queries know which history to read.
// Nothing called from here, converters included, may create or destroy an InputAction, since that
// would change the registry while it is being walked.
void PollAll(Moravel::Core::uint64 mode, float deltaTime)
{
    for (mvImplementation::InputActionData* data : mvImplementation::GetInputActionRegistry())
    {
        data->mode = mode;
        data->Update(deltaTime);
    }
}

} // namespace

namespace mvImplementation
{

InputActionData::InputActionData()
    : lastChangedIndex(0), converter(&sDefaultConverter), history{0, 0}, analogValue{0.0f, 0.0f}, mode(0)
{
}

// Builds one new history bit for the current mode. Digital bindings are combined, so any one that
// is down sets the bit, while an axis counts only if it just moved or was the last binding to
// change.
void InputActionData::Update(float deltaTime)
{
    const size_t m = static_cast<size_t>(mode);
    // Bit 0 becomes this poll and bit 1 the one before, which is the pair IsPressed and IsReleased
    // compare. The new bit starts as up.
    history[m] = static_cast<Moravel::Core::uint8>(history[m] << 1);

    // Runs through all bindings even after one is found down, because each digital binding has to
    // take its own next event in this poll.
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        InputBinding& binding = bindings[i];
        if (!IsAxisKind(binding.kind))
        {
            if (IsBindingDownInPoll(binding, m))
            {
                // Set on every poll while held, not just on the press, so with several held the
                // highest index wins. If binding 1 is released while binding 0 is held, binding 0
                // has already taken the index and the analog value stays at its down level.
                lastChangedIndex = i;
                history[m] |= 1;
                analogValue[m] = converter->DigitalToAnalog(true, deltaTime);
            }
            else if (lastChangedIndex == i)
            {
                // Only the binding that last drove the action may write the up value; otherwise
                // idle bindings would overwrite the signal of a held one.
                analogValue[m] = converter->DigitalToAnalog(false, deltaTime);
            }
            continue;
        }

        float value = ReadBindingAxis(binding);
        if (binding.invert)
        {
            value = converter->InvertAnalog(value);
        }
        // The tolerance keeps float noise from counting as movement. For readings in 0..1 it is
        // 0.00001, and the relative part matters only above 1.
        const float threshold = std::max(std::fabs(binding.lastAxisValue) * 0.00001f, 0.00001f);
        const bool changed = std::fabs(binding.lastAxisValue - value) > threshold;
        // Stored after inversion and shared by both modes, so a movement counts as a change only
        // in the mode that polls first.
        binding.lastAxisValue = value;
        if (changed)
        {
            lastChangedIndex = i;
        }
        // The second test lets a stick held still keep driving the action, and lets the other mode
        // pick up a movement already recorded. An axis that is neither is skipped, so a resting
        // stick does not disturb a held key.
        if (changed || lastChangedIndex == i)
        {
            if (converter->AnalogToDigital(value, deltaTime))
            {
                history[m] |= 1;
            }
            analogValue[m] = converter->ConvertAnalog(value, deltaTime);
        }
    }
}

std::vector<InputActionData*>& GetInputActionRegistry()
{
    // A local static is built on first use, so InputActions that are themselves global objects can
    // register during static initialisation whatever the order of the source files.
    static std::vector<InputActionData*> registry;
    return registry;
}

void SimulateInputActions(float stepLength)
{
    PollAll(0, stepLength);
}

void UpdateInputActions(float frameDelta)
{
    // Stored before the poll, so a converter that asks for the frame time during it gets this
    // frame's value.
    sInputFrameTime = frameDelta;
    PollAll(1, frameDelta);
}

float GetInputFrameTime()
{
    return sInputFrameTime;
}

} // namespace mvImplementation

namespace Moravel
{
namespace Game
{

InputAction::InputAction() : mData(new mvImplementation::InputActionData())
{
    mvImplementation::GetInputActionRegistry().push_back(mData);
}

InputAction::InputAction(const Application::Key& key) : InputAction()
{
    AddKeyBinding(key);
}

// Copies the whole record, including bindings, history and event cursors, then registers it for
// polling of its own. The converter pointer is copied too, so both actions share one converter
// object.
InputAction::InputAction(const InputAction& other)
    : mData(new mvImplementation::InputActionData(*other.mData))
{
    mvImplementation::GetInputActionRegistry().push_back(mData);
}

// Replaces the contents but keeps this action's record, so the registry entry stays valid and
// nothing is registered twice.
InputAction& InputAction::operator=(const InputAction& other)
{
    *mData = *other.mData;
    return *this;
}

InputAction::~InputAction()
{
    std::vector<mvImplementation::InputActionData*>& registry = mvImplementation::GetInputActionRegistry();
    std::vector<mvImplementation::InputActionData*>::iterator found =
        std::find(registry.begin(), registry.end(), mData);
    // The last entry fills the gap, so removal can change the polling order. The record must leave
    // the registry before it is deleted, or the next poll would use freed memory.
    if (found != registry.end())
    {
        *found = registry.back();
        registry.pop_back();
    }
    delete mData;
}

void InputAction::AddKeyBinding(const Application::Key& key)
{
    // The values follow the field order of InputBinding. The event cursors are left out because
    // Append sets them.
    mvImplementation::InputBinding binding = {
        mvImplementation::KeyBinding, key, kNoIndex, kNoIndex, kNoIndex, 0.0f, false, 0, 0};
    Append(mData->bindings, binding);
}

void InputAction::AddButtonBinding(const Core::uint8& device, const Core::uint8& button)
{
    Append(mData->bindings, {mvImplementation::ButtonBinding, Application::InvalidKey, device, button,
                               kNoIndex, 0.0f, false, 0, 0});
}

void InputAction::AddAxisBinding(const Core::uint8& device, const Core::uint8& axis, bool invert)
{
    const float reading = InputDeviceManager::GetAxisPercentage(device, axis, 0);
    Append(mData->bindings, {mvImplementation::AxisBinding, Application::InvalidKey, device, kNoIndex, axis,
                               reading, invert, 0, 0});
}

void InputAction::AddPadButtonBinding(const Core::uint8& device, System::Unstable::PadButton button)
{
    Append(mData->bindings, {mvImplementation::PadButtonBinding, Application::InvalidKey, device, button,
                               kNoIndex, 0.0f, false, 0, 0});
}

void InputAction::AddAxisHalfBinding(const Core::uint8& device, const Core::uint8& axis, int half,
                                     int centred)
{
    mvImplementation::InputBinding binding = {mvImplementation::AxisBinding,
                                              Application::InvalidKey,
                                              device,
                                              kNoIndex,
                                              axis,
                                              0.0f,
                                              false,
                                              Side(half),
                                              Side(centred)};
    // The reading as the next poll would see it, so a resting axis does not count as moved.
    binding.lastAxisValue = ReadBindingAxis(binding);
    Append(mData->bindings, binding);
}

void InputAction::AddPadAxisBinding(const Core::uint8& device, System::Unstable::PadAxis axis, int half,
                                    bool invert, int centred)
{
    mvImplementation::InputBinding binding = {mvImplementation::PadAxisBinding,
                                              Application::InvalidKey,
                                              device,
                                              kNoIndex,
                                              axis,
                                              0.0f,
                                              invert,
                                              Side(half),
                                              Side(centred)};
    binding.lastAxisValue = ReadBindingAxis(binding);
    // Update compares readings after inversion, so the stored one must be inverted as well. A
    // trigger at rest reads 0 and is stored as 1 with the default converter; storing 0 would make
    // the first poll see a movement.
    if (invert)
    {
        binding.lastAxisValue = mData->converter->InvertAnalog(binding.lastAxisValue);
    }
    Append(mData->bindings, binding);
}

// Fills each gap with the last binding, so the order can change: removing A from A, B, C leaves C,
// B. Duplicates of a matching binding are all removed.
template <typename Matches> void InputAction::RemoveBindings(Matches matches)
{
    std::vector<mvImplementation::InputBinding>& bindings = mData->bindings;
    size_t i = 0;
    while (i < bindings.size())
    {
        if (!matches(bindings[i]))
        {
            ++i;
            continue;
        }
        if (i == mData->lastChangedIndex)
        {
            mData->lastChangedIndex = 0;
        }
        bindings[i] = bindings.back();
        bindings.pop_back();
        // The binding moved in from the end is examined too, so a removed
        // binding never survives as its own duplicate.
    }
}

void InputAction::RemoveKeyBinding(const Application::Key& key)
{
    RemoveBindings([&key](const mvImplementation::InputBinding& binding)
                   { return binding.kind == mvImplementation::KeyBinding && binding.key == key; });
}

// Matches raw buttons only. Bindings made by AddPadButtonBinding and AddPadAxisBinding have kinds
// of their own, and of the removal methods only ClearBindings reaches them.
void InputAction::RemoveButtonBinding(const Core::uint8& device, const Core::uint8& button)
{
    RemoveBindings(
        [&device, &button](const mvImplementation::InputBinding& binding)
        {
            return binding.kind == mvImplementation::ButtonBinding && binding.device == device &&
                   binding.button == button;
        });
}

// Whole-axis and half-axis bindings share one kind, so a single call removes all of them for this
// device and axis.
void InputAction::RemoveAxisBinding(const Core::uint8& device, const Core::uint8& axis)
{
    RemoveBindings(
        [&device, &axis](const mvImplementation::InputBinding& binding)
        {
            return binding.kind == mvImplementation::AxisBinding && binding.device == device &&
                   binding.axis == axis;
        });
}

// The history is kept, so an action that was down still reports a release on its next poll.
void InputAction::ClearBindings()
{
    mData->bindings.clear();
    mData->lastChangedIndex = 0;
}

// The pointer is used on each poll until it is replaced, so the converter must outlive this action
// and any copies of it.
void InputAction::SetSignalConverter(InputSignalConverterInterface* converter)
{
    mData->converter = (converter != nullptr) ? converter : &sDefaultConverter;
}

// Each mode has its own history and event cursors, so a press seen in the fixed steps is still
// reported as a press by the frame poll.
Core::uint8 InputAction::CurrentHistory() const
{
    return mData->history[mData->mode];
}

bool InputAction::IsDown() const
{
    return (CurrentHistory() & 1) != 0;
}

bool InputAction::IsPressed() const
{
    // Down now and up one poll earlier, so it holds for a single poll: history bits 01 match, and
    // 11 on the next poll no longer do.
    return (CurrentHistory() & 3) == 1;
}

bool InputAction::IsReleased() const
{
    // The reverse pair, 10: up now and down one poll earlier.
    return (CurrentHistory() & 3) == 2;
}

float InputAction::GetAnalogValue() const
{
    return mData->analogValue[mData->mode];
}

bool InputAction::IsAnalogSignal() const
{
    const std::vector<mvImplementation::InputBinding>& bindings = mData->bindings;
    // The bounds check covers an action without bindings, for which this and IsDigitalSignal both
    // return false.
    return mData->lastChangedIndex < bindings.size() && IsAxisKind(bindings[mData->lastChangedIndex].kind);
}

bool InputAction::IsDigitalSignal() const
{
    const std::vector<mvImplementation::InputBinding>& bindings = mData->bindings;
    return mData->lastChangedIndex < bindings.size() && !IsAxisKind(bindings[mData->lastChangedIndex].kind);
}

bool InputAction::HasAnalogBinding() const
{
    for (const mvImplementation::InputBinding& binding : mData->bindings)
    {
        if (IsAxisKind(binding.kind))
        {
            return true;
        }
    }
    return false;
}

size_t InputAction::GetBindingCount() const
{
    return mData->bindings.size();
}

} // namespace Game
} // namespace Moravel
