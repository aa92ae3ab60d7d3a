/*
 * Stores input events in a fixed ring and numbers them from 1 upwards. Record overwrites the
 * oldest slot once the ring is full, and Find decides from the number alone whether an event is
 * still there. Cursors hold only such numbers, so they never point into a reused slot.
 */
#include "moravel/system/mv_input_events.h"

#include <chrono>

namespace
{

Moravel::System::InputEvent sEvents[Moravel::System::InputEvents::kCapacity];
Moravel::Core::uint64 sLatest = 0;

Moravel::Core::uint32 NowInMilliseconds()
{
    // Set during the first call, so times count from the first recorded event. The 32-bit result
    // wraps after about 49.7 days.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const std::chrono::steady_clock::duration elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<Moravel::Core::uint32>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

Moravel::System::InputEvent& Slot(Moravel::Core::uint64 sequence)
{
    return sEvents[sequence % Moravel::System::InputEvents::kCapacity];
}

} // namespace

namespace Moravel
{
namespace System
{
namespace InputEvents
{

void Record(InputEventSource source, Core::uint8 device, Core::uint8 code, bool down, Core::uint8 modifiers)
{
    ++sLatest;
    Slot(sLatest) = {sLatest, NowInMilliseconds(), source, device, code, down, modifiers};
}

Core::uint64 GetLatestSequence()
{
    return sLatest;
}

const InputEvent* Find(Core::uint64 sequence)
{
    // The test against sLatest comes first, as the unsigned subtraction would wrap for a later
    // number. With sLatest at 5000, 905 to 5000 are found; 904 is exactly 4096 behind and its slot
    // now holds 5000.
    if (sequence == 0 || sequence > sLatest || sLatest - sequence >= static_cast<Core::uint64>(kCapacity))
    {
        return nullptr;
    }
    return &Slot(sequence);
}

void DropDeviceEventsAfter(Core::uint64 sequence, Core::uint8 device)
{
    for (Core::uint64 next = sequence + 1; next <= sLatest; ++next)
    {
        InputEvent& event = Slot(next);
        // Find guards against numbers that have left the ring, whose slot holds a newer event.
        // Dropped events keep their number, so cursors step over them without a gap.
        if (Find(next) != nullptr && event.source != InputEventSource::Key && event.device == device)
        {
            event.source = InputEventSource::Dropped;
        }
    }
}

} // namespace InputEvents

InputEventCursor StartInputEventCursor()
{
    InputEventCursor cursor;
    cursor.sequence = InputEvents::GetLatestSequence();
    return cursor;
}

} // namespace System
} // namespace Moravel
