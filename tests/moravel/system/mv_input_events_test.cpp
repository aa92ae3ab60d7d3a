#include "moravel/system/mv_input_events.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Moravel::Core::uint8;
using Moravel::System::InputEvent;
using Moravel::System::InputEventCursor;
using Moravel::System::InputEventSource;
namespace InputEvents = Moravel::System::InputEvents;

// Raw button 3 of pads 0 to 7, a bit per pad.
uint8 ButtonThree(const InputEvent& event)
{
    return (event.source == InputEventSource::RawButton && event.code == 3 && event.device < 8)
               ? static_cast<uint8>(1u << event.device)
               : 0;
}

void Button(uint8 device, bool down)
{
    InputEvents::Record(InputEventSource::RawButton, device, 3, down);
}

// What a poller is given poll by poll, the live state being up.
std::vector<bool> Polls(InputEventCursor& cursor, int count)
{
    std::vector<bool> polls;
    for (int poll = 0; poll < count; ++poll)
    {
        polls.push_back(Moravel::System::TakeNextInputChange(cursor, &ButtonThree, 0));
    }
    return polls;
}

TEST(InputEvents, EventsKeepTheirOrderTimeAndDevice)
{
    const Moravel::Core::uint64 before = InputEvents::GetLatestSequence();
    InputEvents::Record(InputEventSource::Key, Moravel::System::kKeyboardDevice, 26, true,
                        Moravel::System::kInputEventShift);
    Button(5, true);
    ASSERT_EQ(before + 2, InputEvents::GetLatestSequence());
    const InputEvent* key = InputEvents::Find(before + 1);
    const InputEvent* button = InputEvents::Find(before + 2);
    ASSERT_NE(nullptr, key);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(before + 1, key->sequence);
    EXPECT_EQ(InputEventSource::Key, key->source);
    EXPECT_EQ(26, key->code);
    EXPECT_TRUE(key->down);
    EXPECT_EQ(Moravel::System::kInputEventShift, key->modifiers);
    EXPECT_EQ(5, button->device);
    EXPECT_LE(key->milliseconds, button->milliseconds);
    EXPECT_EQ(nullptr, InputEvents::Find(before + 3));
    EXPECT_EQ(nullptr, InputEvents::Find(0));
}

// Each poll takes one change: two taps are press, release, press, release, then the input as it is.
TEST(InputEvents, APollerTakesOneChangeAPollInOrder)
{
    InputEventCursor cursor = Moravel::System::StartInputEventCursor();
    for (int tap = 0; tap < 2; ++tap)
    {
        Button(0, true);
        Button(0, false);
    }
    EXPECT_EQ((std::vector<bool>{true, false, true, false, false}), Polls(cursor, 5));

    // Another input's events, and events from before the cursor started, are not its own.
    Button(1, true);
    InputEvents::Record(InputEventSource::PadButton, 0, 3, true);
    InputEventCursor late = Moravel::System::StartInputEventCursor();
    Button(1, false);
    EXPECT_EQ((std::vector<bool>{false}), Polls(late, 1));
}

// Several devices as one input: down while any of them is; a release of one while another holds is no
// change, and taps of two pads within one poll are two presses.
TEST(InputEvents, DevicesOfOneInputCountTogether)
{
    InputEventCursor cursor = Moravel::System::StartInputEventCursor();
    Button(0, true);
    Button(1, true);
    Button(0, false);
    Button(1, false);
    Button(2, true);
    Button(2, false);
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), Polls(cursor, 4));
}

// Nothing waiting: the input as it is now (a binding made while its button is held reads it down).
TEST(InputEvents, WithoutEventsThePollReadsTheLiveState)
{
    InputEventCursor cursor = Moravel::System::StartInputEventCursor();
    EXPECT_TRUE(Moravel::System::TakeNextInputChange(cursor, &ButtonThree, 4));
    EXPECT_EQ(4, cursor.replayed);
    EXPECT_FALSE(Moravel::System::TakeNextInputChange(cursor, &ButtonThree, 0));
}

// A poller that fell behind further than the log keeps loses what it missed and reads the input as it is,
// without reading a slot the log has since written again.
TEST(InputEvents, APollerTooFarBehindReadsTheLiveState)
{
    InputEventCursor cursor = Moravel::System::StartInputEventCursor();
    Button(0, true);
    for (int event = 0; event < InputEvents::kCapacity; ++event)
    {
        InputEvents::Record(InputEventSource::Key, Moravel::System::kKeyboardDevice, 1, event % 2 == 0);
    }
    EXPECT_EQ(nullptr, InputEvents::Find(cursor.sequence + 1));
    EXPECT_FALSE(Moravel::System::TakeNextInputChange(cursor, &ButtonThree, 0));
    EXPECT_EQ(InputEvents::GetLatestSequence(), cursor.sequence);
    Button(0, false);
    Button(0, true);
    EXPECT_TRUE(Moravel::System::TakeNextInputChange(cursor, &ButtonThree, 1));
}

} // namespace
