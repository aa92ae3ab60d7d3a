/*
 * Checks the text grammar of input bindings from both sides: texts are turned into input actions,
 * and binding names are built from device and index numbers. Creating an action adds an entry to a
 * registry that the tests share, and they read its newest entry to see which kind, device and
 * index came out of the text. Some texts also go to the validity check, so that the check and the
 * reader cannot drift apart unnoticed. Further tests drive one action from simulated key state,
 * which needs an action update after a key change, and compare the names shown for different pad
 * families.
 */
#include "game/input_bindings.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_input_action.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Application::Key;
using mvImplementation::InputBinding;

// The bindings of the action registered last, which is the one just created.
std::vector<InputBinding> BindingsOfNewest()
{
    // Returned as a copy, so the caller's vector does not follow later changes to the registry. An
    // action must have been registered before, because back() on an empty registry is undefined.
    return mvImplementation::GetInputActionRegistry().back()->bindings;
}

TEST(BindingStrings, InputActionsFollowTheGrammarWithWholeNumbers)
{
    // Marks a row whose text must bind nothing; the device, index and inverted columns of such a
    // row are not read.
    const int kNone = -1;
    const struct
    {
        const char* binding;
        bool invert;
        int kind;
        int device;
        // Holds the key code in a key row and the axis or button number in the others:
        // "pad2_start" expects device 2 and button 6, while a pad name without a number, such as
        // "pad_a", expects device 254.
        int index;
        // Not simply a copy of invert: with invert true, "axis0_3" expects true, but "axis0_1-",
        // "pad_righttrigger" and the button "j0_5" expect false.
        bool inverted;
    } rows[] = {
        {"R", true, mvImplementation::KeyBinding, 0, Key::R, false},
        {"axis0_3", true, mvImplementation::AxisBinding, 0, 3, true},
        {"axis1_4", false, mvImplementation::AxisBinding, 1, 4, false},
        {"j0_5", true, mvImplementation::ButtonBinding, 0, 5, false},
        {"j0_13", false, mvImplementation::ButtonBinding, 0, 13, false},
        {"j7_255", false, mvImplementation::ButtonBinding, 7, 255, false},
        {"axis7_15", true, mvImplementation::AxisBinding, 7, 15, true},
        {"j3_007", false, mvImplementation::ButtonBinding, 3, 7, false},
        {"axis0_1-", true, mvImplementation::AxisBinding, 0, 1, false},
        {"pad_a", false, mvImplementation::PadButtonBinding, 254, 0, false},
        {"pad2_start", false, mvImplementation::PadButtonBinding, 2, 6, false},
        {"pad_righttrigger", true, mvImplementation::PadAxisBinding, 254, 5, false},
        {"pad_leftx-", true, mvImplementation::PadAxisBinding, 254, 0, false},
        {"pad_lefty", true, mvImplementation::PadAxisBinding, 254, 1, true},
        {"pad8_a", false, kNone, 0, 0, false},
        {"pad_", false, kNone, 0, 0, false},
        {"pad_A", false, kNone, 0, 0, false},
        {"pad_a-", false, kNone, 0, 0, false},
        {"pad_lefttrigger-", false, kNone, 0, 0, false},
        {"pad_leftx--", false, kNone, 0, 0, false},
        {"axis0_1+-", false, kNone, 0, 0, false},
        // Gamepads are devices 0 to 7: a longer device number is read whole and binds nothing.
        {"axis12_3", false, kNone, 0, 0, false},
        {"j10_5", false, kNone, 0, 0, false},
        {"j9_1", false, kNone, 0, 0, false},
        {"j8_0", false, kNone, 0, 0, false},
        // Buttons and axes are 0 to 255.
        {"j0_256", false, kNone, 0, 0, false},
        {"axis0_1234", false, kNone, 0, 0, false},
        // Numbers that do not stand alone, too short, or neither form.
        {"j-1_5", false, kNone, 0, 0, false},
        {"axis0_-1", false, kNone, 0, 0, false},
        {"j0_5x", false, kNone, 0, 0, false},
        {"axis0_3 ", false, kNone, 0, 0, false},
        {"j0__1", false, kNone, 0, 0, false},
        {"axis0_", false, kNone, 0, 0, false},
        {"j0_", false, kNone, 0, 0, false},
        {"j_5", false, kNone, 0, 0, false},
        {"", false, kNone, 0, 0, false},
        {"uparrow", false, kNone, 0, 0, false},
        {"joystick", false, kNone, 0, 0, false},
        {"Joystick", false, kNone, 0, 0, false},
    };
    // A binding that names no input is not an error: nothing is reported.
    VantorraTest::ThrowOnErrorScope anyReportFails;
    for (const auto& row : rows)
    {
        const size_t before = mvImplementation::GetInputActionRegistry().size();
        const Moravel::Game::InputAction action =
            Vantorra::CreateInputActionFromBinding(row.binding, row.invert);
        // A text that binds nothing still registers an action, so the count must grow by one for
        // both sorts of row. This has to hold before the newest entry is read, or back() would
        // give the bindings of an earlier action.
        ASSERT_EQ(before + 1, mvImplementation::GetInputActionRegistry().size());
        const std::vector<InputBinding> bindings = BindingsOfNewest();
        if (kNone == row.kind)
        {
            EXPECT_TRUE(bindings.empty()) << row.binding;
            continue;
        }
        // Stops the test instead of going on, because bindings[0] below needs an element to refer
        // to.
        ASSERT_EQ(1u, bindings.size()) << row.binding;
        const InputBinding& made = bindings[0];
        EXPECT_EQ(row.kind, made.kind) << row.binding;
        // A key row ends here after its kind and key code, so its device and inverted columns have
        // no effect.
        if (mvImplementation::KeyBinding == row.kind)
        {
            EXPECT_EQ(row.index, made.key) << row.binding;
            continue;
        }
        EXPECT_EQ(row.device, made.device) << row.binding;
        const bool axis =
            mvImplementation::AxisBinding == row.kind || mvImplementation::PadAxisBinding == row.kind;
        // Axes and buttons keep their number in different members: "axis1_4" is compared through
        // axis and "j0_13" through button.
        EXPECT_EQ(row.index, axis ? made.axis : made.button) << row.binding;
        EXPECT_EQ(row.inverted, made.invert) << row.binding;
    }
}

TEST(BindingStrings, EveryValidBindingBindsAndEveryOtherBindsNothing)
{
    // The settings screen's check and the reader agree on every text.
    const char* texts[] = {"j0_5",   "j7_255",   "axis0_3",  "axis7_0", "UpArrow", "j8_1",
                           "j10_5",  "axis12_3", "j0_256",   "j0_1x",   "j-1_5",   "axis",
                           "jj0_1",  "Up",       "pad_a",    "pad7_b",  "pad8_b",  "pad_lefty-",
                           "pad_x+", "pad",      "axis0_0-", "axis0_0*"};
    for (const char* text : texts)
    {
        const Moravel::Game::InputAction action = Vantorra::CreateInputActionFromBinding(text, false);
        // No expected value is listed, since the two answers are compared with each other: a text
        // passes when it is valid and bound something, or invalid and bound nothing. Which texts
        // belong on which side is settled by the tests with fixed tables.
        EXPECT_EQ(Vantorra::IsValidBinding(text), !BindingsOfNewest().empty()) << text;
    }
}

TEST(BindingStrings, KeyBindingFollowsTheKeyboard)
{
    // Key state outlives a test, so it is cleared here and again at the end; a key left down
    // elsewhere could otherwise hide the press or leak into the next test.
    Moravel::Application::Input::ClearInputState();
    const Moravel::Game::InputAction action = Vantorra::CreateInputActionFromBinding("Slash", false);
    Moravel::Application::Input::SetKeyDown(Key::Slash);
    // The action is read only after this update, which carries the new key state into it.
    mvImplementation::UpdateInputActions(0.01f);
    EXPECT_TRUE(action.IsDown());
    EXPECT_TRUE(action.IsPressed());
    // The release comes in a later loop pass, after the key state rolled over.
    Moravel::Application::Input::UpdateInputState();
    Moravel::Application::Input::SetKeyUp(Key::Slash);
    mvImplementation::UpdateInputActions(0.01f);
    EXPECT_FALSE(action.IsDown());
    EXPECT_TRUE(action.IsReleased());
    Moravel::Application::Input::ClearInputState();
}

// Names a player reads: raw numbers as "Button 5", the standard inputs by the names each pad family
// prints on them.
TEST(BindingStrings, DisplayNames)
{
    using Moravel::System::Unstable::PadFamily;
    // Pads are counted from one for the player but buttons and axes keep their raw number, and the
    // first pad is not mentioned: "j2_7" shows as "Pad 3 button 7", "j0_5" as "Button 5". Raw
    // names need no known family, and a text outside the grammar shows as "---".
    const struct
    {
        const char* binding;
        PadFamily family;
        const char* shown;
    } rows[] = {
        {"UpArrow", PadFamily::Xbox, "Up"},
        {"LeftMouse", PadFamily::Xbox, "LMB"},
        {"Numpad0", PadFamily::Xbox, "NP0"},
        {"R", PadFamily::PlayStation, "R"},
        {"j0_5", PadFamily::Xbox, "Button 5"},
        {"j0_7", PadFamily::Unknown, "Button 7"},
        {"axis0_1-", PadFamily::Unknown, "Axis 1-"},
        // A pad the mapping database does not know reads no standard input.
        {"pad_righttrigger", PadFamily::Unknown, "Needs binding"},
        {"pad_leftx-", PadFamily::Unknown, "Needs binding"},
        {"pad_y", PadFamily::Unknown, "Needs binding"},
        {"pad1_a", PadFamily::Unknown, "Needs binding"},
        {"j2_7", PadFamily::Xbox, "Pad 3 button 7"},
        {"axis0_3", PadFamily::Xbox, "Axis 3"},
        {"axis0_1-", PadFamily::Xbox, "Axis 1-"},
        {"axis1_0+", PadFamily::Xbox, "Pad 2 axis 0+"},
        {"pad_righttrigger", PadFamily::Xbox, "Right trigger"},
        {"pad_righttrigger", PadFamily::PlayStation, "R2"},
        {"pad_lefttrigger", PadFamily::Nintendo, "ZL"},
        {"pad_leftx-", PadFamily::Xbox, "Left stick left"},
        {"pad_lefty+", PadFamily::Nintendo, "Left stick down"},
        {"pad_rightx", PadFamily::Xbox, "Right stick left/right"},
        {"pad_a", PadFamily::Xbox, "A"},
        {"pad_a", PadFamily::PlayStation, "Cross"},
        {"pad_y", PadFamily::PlayStation, "Triangle"},
        {"pad_b", PadFamily::Nintendo, "B"},
        {"pad_leftshoulder", PadFamily::Xbox, "LB"},
        {"pad_rightshoulder", PadFamily::PlayStation, "R1"},
        {"pad_start", PadFamily::Nintendo, "Plus"},
        {"pad_dpup", PadFamily::PlayStation, "D-pad up"},
        {"pad1_x", PadFamily::Xbox, "Pad 2 X"},
        {"jump", PadFamily::Xbox, "---"},
        {"axle", PadFamily::Xbox, "---"},
        {"Up", PadFamily::Xbox, "---"},
        {"", PadFamily::Xbox, "---"},
        {"pad_righttrigger+", PadFamily::Xbox, "---"},
        {"pad_", PadFamily::Xbox, "---"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.shown, Vantorra::GetBindingDisplayName(row.binding, row.family)) << row.binding;
    }
    EXPECT_TRUE(Vantorra::IsAxisBinding("axis0_3"));
    EXPECT_FALSE(Vantorra::IsAxisBinding("j0_3"));
    // Shorter than the word "axis" itself, so a prefix check must cope with a text that ends
    // early.
    EXPECT_FALSE(Vantorra::IsAxisBinding("axi"));
}

TEST(BindingStrings, ButtonAndAxisNamesReadBack)
{
    EXPECT_EQ("j0_12", Vantorra::GetButtonBindingName(0, 12));
    EXPECT_EQ("axis1_4", Vantorra::GetAxisBindingName(1, 4));
    EXPECT_EQ("j7_255", Vantorra::GetButtonBindingName(7, 255));
    for (int device = 0; device < 8; ++device)
    {
        // Takes indexes of one, two and three digits, with both ends of the range 0 to 255, on
        // each of the eight devices.
        for (int index : {0, 9, 31, 255})
        {
            // The name builders are given 8-bit numbers; 255 is the largest that fits, so the
            // casts change none of the values used here.
            const auto d = static_cast<Moravel::Core::uint8>(device);
            const auto i = static_cast<Moravel::Core::uint8>(index);
            EXPECT_TRUE(Vantorra::IsValidBinding(Vantorra::GetButtonBindingName(d, i)));
            EXPECT_TRUE(Vantorra::IsValidBinding(Vantorra::GetAxisBindingName(d, i)));
        }
    }
}

TEST(BindingStrings, OnlyUsableBindingsAreValid)
{
    // Key names count in their long form only, so "UpArrow" is valid and "Up" is not. Leading
    // zeros are allowed: "j0_007" is button 7.
    const char* valid[] = {"UpArrow", "R", "Numpad0", "j0_5", "j7_255", "axis0_3", "axis7_0", "j0_007"};
    // "InvalidKey" is what the key table answers for an unknown key, and it must not pass as a key
    // name itself. The last entries place a space inside and after the number, where a lenient
    // number parser could let it through.
    const char* invalid[] = {"",       "uparrow", "Up",       "InvalidKey", "j8_1",
                             "j0_256", "j0_",     "j0_1x",    "j0-1",       "j-1_5",
                             "j0__1",  "j10_5",   "axis12_3", "axis0_-1",   "axis0_1234",
                             "axis",   "jj0_1",   "axis0_ 3", "axis0_3 "};
    for (const char* binding : valid)
    {
        EXPECT_TRUE(Vantorra::IsValidBinding(binding)) << binding;
    }
    for (const char* binding : invalid)
    {
        EXPECT_FALSE(Vantorra::IsValidBinding(binding)) << binding;
    }
}

} // namespace
