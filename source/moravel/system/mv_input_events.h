#pragma once

// Every press and release of every key, mouse button and gamepad button, as one ordered log: each change is
// an event with its time and device, kept until every poller has taken it. A poller (the key tables of a
// loop pass, each binding of an input action in each polling mode) follows the log with its own cursor and
// takes at most one change of its input per poll, so N presses between two polls arrive as N presses in the
// polls that follow (press, release, press, ...), in the order they came. Main thread only.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace System
{

enum class InputEventSource : Core::uint8
{
    // Keyboard keys and mouse buttons by their key code; device kKeyboardDevice.
    Key,
    // A gamepad's buttons by their raw number, and by the standard layout's number.
    RawButton,
    PadButton,
    // An event taken back (a pad flooding the game): no poller's.
    Dropped,
};

// The device of keyboard and mouse events.
const Core::uint8 kKeyboardDevice = 255;

// Modifier bits of a key event: how the modifiers stood when the key changed.
const Core::uint8 kInputEventShift = 1;
const Core::uint8 kInputEventCapsLock = 2;

struct InputEvent
{
    // 1 for the first event of the process, then one more for each.
    Core::uint64 sequence;
    // Milliseconds of the process's steady clock when the event was taken in (wrapping).
    Core::uint32 milliseconds;
    InputEventSource source;
    Core::uint8 device;
    Core::uint8 code;
    bool down;
    Core::uint8 modifiers;
};

namespace InputEvents
{

// Events kept; a poller that falls further behind loses the oldest and takes its input as it is now.
const int kCapacity = 4096;

void Record(InputEventSource source, Core::uint8 device, Core::uint8 code, bool down, Core::uint8 modifiers = 0);
// The sequence of the latest event, 0 before the first.
Core::uint64 GetLatestSequence();
// The event with that sequence, or null when it is not (or no longer) kept.
const InputEvent* Find(Core::uint64 sequence);
// Takes back the gamepad events of a device recorded after the given sequence (those still kept).
void DropDeviceEventsAfter(Core::uint64 sequence, Core::uint8 device);

} // namespace InputEvents

// One poller's place in the log for one input, or for one input on several devices (a bit per device).
struct InputEventCursor
{
    // The latest event examined.
    Core::uint64 sequence = 0;
    // Per device, down as of that event.
    Core::uint8 replayed = 0;
    // As the latest poll delivered it.
    bool down = false;
};

// A cursor that starts now: events from before it are not its input's presses.
InputEventCursor StartInputEventCursor();

// One poll: the input's next change after the cursor (the first event after which any of its devices'
// being down differs from what was delivered last), or, when none is waiting, the input as it is now
// (liveMask, a bit per device). bitOf gives an event's device bit, 0 for events of other inputs.
template <typename BitOf> bool TakeNextInputChange(InputEventCursor& cursor, BitOf bitOf, Core::uint8 liveMask)
{
    const Core::uint64 latest = InputEvents::GetLatestSequence();
    if (cursor.sequence < latest && InputEvents::Find(cursor.sequence + 1) == nullptr)
    {
        // Fallen behind further than the log reaches: what is lost is lost.
        cursor.sequence = latest;
    }
    while (cursor.sequence < latest)
    {
        const InputEvent& event = *InputEvents::Find(++cursor.sequence);
        const Core::uint8 bit = bitOf(event);
        if (bit == 0)
        {
            continue;
        }
        cursor.replayed = static_cast<Core::uint8>(event.down ? (cursor.replayed | bit) : (cursor.replayed & ~bit));
        if ((cursor.replayed != 0) != cursor.down)
        {
            cursor.down = !cursor.down;
            return cursor.down;
        }
    }
    // Nothing waiting: changes without events (a binding made while its key is held) count as they are.
    cursor.replayed = liveMask;
    cursor.down = liveMask != 0;
    return cursor.down;
}

} // namespace System
} // namespace Moravel
