/*
 * Tests how a dropdown opens, hovers, selects and closes under keys and pointer, and how it
 * answers wrong arguments. DropdownTest drives a RecordingDropdown on a Screen through
 * InterfaceDriver; the subclass logs each OnSelectionChange call, which lets the tests tell a real
 * change from a redraw or from nothing at all. The open list starts at the dropdown's own top
 * edge, so row 0 lies where the closed box was. The misuse tests need no input and work on
 * dropdowns built directly.
 */
#include "interface_driver.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/express/interface/mvx_interface_simple_dropdown.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Application::Key;
using MoravelExpress::Interface::Unstable::Active;
using MoravelExpress::Interface::Unstable::FindFocusedElement;
using MoravelExpress::Interface::Unstable::Focused;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::Screen;
using MoravelExpress::Interface::Unstable::SimpleDropdown;
using VantorraTest::InterfaceDriver;

class RecordingDropdown : public SimpleDropdown
{
public:
    // Calls made while the base constructor runs do not reach the override below, so changes
    // starts out empty even if the base announces its first selection.
    RecordingDropdown(const std::vector<std::string>& items, size_t selectedIndex)
        : SimpleDropdown(items, selectedIndex, 200, 40)
    {
    }
    void OnSelectionChange(size_t index) override
    {
        // The index is logged first and then passed on, so the skin still reacts to the change as
        // it would without the recording.
        changes.push_back(index);
        SimpleDropdown::OnSelectionChange(index);
    }

    std::vector<size_t> changes;
};

// Three items, the second selected, 200 x 40 at (100, 100): the open list covers y 100 to 220.
class DropdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot.AddElement(mDropdown, PixelPoint(100, 100));
        // The callback runs when the list opens and not when it closes, so mOpenings counts
        // openings alone.
        mDropdown.SetFunctionCallback([this] { ++mOpenings; });
        mDropdown.SetState(Focused);
    }

    InterfaceDriver mDriver;
    RecordingDropdown mDropdown{{"Low", "Medium", "High"}, 1};
    Screen mRoot;
    int mOpenings = 0;
};

TEST_F(DropdownTest, KeysOpenMoveTheSelectionOneRowAtATimeAndClose)
{
    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(Active, mDropdown.GetState());
    EXPECT_EQ(1, mOpenings);

    mDriver.Tap(Key::UpArrow, mRoot);
    // From row 1 the first Up reaches row 0 and the second stops there. The three Downs that
    // follow reach 1 and 2 and stop again, so five taps log just three changes.
    mDriver.Tap(Key::UpArrow, mRoot);
    EXPECT_EQ(0u, mDropdown.GetSelectedIndex());
    mDriver.Tap(Key::DownArrow, mRoot);
    mDriver.Tap(Key::DownArrow, mRoot);
    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(2u, mDropdown.GetSelectedIndex());
    EXPECT_EQ(2u, mDropdown.GetHoveredIndex());
    EXPECT_EQ((std::vector<size_t>{0, 1, 2}), mDropdown.changes);
    EXPECT_EQ(&mDropdown, FindFocusedElement());

    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(Focused, mDropdown.GetState());
    EXPECT_EQ(2u, mDropdown.GetSelectedIndex());
    mDriver.Tap(Key::Enter, mRoot);
    mDriver.Tap(Key::UpArrow, mRoot);
    mDriver.Tap(Key::Escape, mRoot);
    EXPECT_EQ(Focused, mDropdown.GetState());
    // The selection follows the arrow keys at once, so Escape closes the list on row 1 and does
    // not bring back row 2.
    EXPECT_EQ(1u, mDropdown.GetSelectedIndex());
    EXPECT_EQ(2, mOpenings);
}

TEST_F(DropdownTest, PointerOpensHoversAndSelectsTheRowUnderTheRelease)
{
    mDriver.MoveTo(150, 120, mRoot);
    mDriver.PressPointer(mRoot);
    EXPECT_EQ(Active, mDropdown.GetState());
    // The press opens the list, not the release.
    EXPECT_EQ(1, mOpenings);
    // The release of the opening press selects nothing.
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Active, mDropdown.GetState());
    EXPECT_TRUE(mDropdown.changes.empty());

    // Hovering another row redraws with the unchanged selection.
    mDriver.MoveTo(150, 141, mRoot);
    // y 141 is in row 1, which is hovered already as the selected row, so nothing is announced.
    EXPECT_TRUE(mDropdown.changes.empty());
    mDriver.MoveTo(150, 181, mRoot);
    // The logged value is the selected index 1 and not the hovered 2: OnSelectionChange also runs
    // when only the hover moves, so a call does not prove a new selection.
    EXPECT_EQ(std::vector<size_t>{1}, mDropdown.changes);
    EXPECT_EQ(2u, mDropdown.GetHoveredIndex());
    EXPECT_EQ(1u, mDropdown.GetSelectedIndex());

    mDriver.PressPointer(mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(2u, mDropdown.GetSelectedIndex());
    // The click on row 2 adds its own entry after the one caused by hovering.
    EXPECT_EQ((std::vector<size_t>{1, 2}), mDropdown.changes);
    EXPECT_EQ(Focused, mDropdown.GetState());
}

TEST_F(DropdownTest, OnlyPointsStrictlyInsideTheOpenRowsHitThem)
{
    struct Case
    {
        int y;
        bool hit;
        size_t selected;
    };
    // Top 100, rows of 40: 181 is row 2; 100 and 220 are outside.
    const Case cases[] = {{181, true, 2}, {101, true, 0}, {100, false, 1}, {220, false, 1}, {219, true, 2}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.y);
        mDropdown.SetSelectedIndex(1);
        mDropdown.SetState(Focused);
        // The list is opened by key so that the pointer press that follows acts on the open list
        // and is not spent on opening it.
        mDriver.Tap(Key::Enter, mRoot);
        mDriver.MoveTo(150, test.y, mRoot);
        mDriver.PressPointer(mRoot);
        mDriver.ReleasePointer(mRoot);
        // A press off the list closes it with the selection kept.
        EXPECT_EQ(Focused, mDropdown.GetState());
        EXPECT_EQ(test.selected, mDropdown.GetSelectedIndex());
    }
}

TEST_F(DropdownTest, AReleaseOnTheSelectedRowClosesWithoutAChange)
{
    mDriver.Tap(Key::Enter, mRoot);
    mDriver.MoveTo(150, 150, mRoot);
    // Moving onto the list may already have logged a hover, so the log is emptied to watch the
    // click alone.
    mDropdown.changes.clear();
    mDriver.PressPointer(mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Focused, mDropdown.GetState());
    EXPECT_TRUE(mDropdown.changes.empty());

    // A press on the list with the release off it keeps the list open.
    mDriver.Tap(Key::Enter, mRoot);
    // The pointer still rests on row 1 at (150, 150), so this press lands on the open list.
    mDriver.PressPointer(mRoot);
    mDriver.MoveTo(150, 400, mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Active, mDropdown.GetState());
    // Closed and opened again by a press, the remembered press no longer selects on release.
    mDriver.Tap(Key::Escape, mRoot);
    mDriver.MoveTo(150, 120, mRoot);
    mDriver.PressPointer(mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Active, mDropdown.GetState());
    // The last release is over row 0, so an index other than 1 would mean that the earlier press
    // was still remembered.
    EXPECT_EQ(1u, mDropdown.GetSelectedIndex());
}

TEST(DropdownReportTest, MisuseIsReportedAndNeverIndexesOutOfRange)
{
    // There is no InterfaceDriver here, because its scope would fail the test on the reports that
    // are expected. The messages are compared whole, so a change in their wording must be made
    // here as well.
    VantorraTest::ReportRecorder reports;
    {
        RecordingDropdown single({"Only"}, 0);
        EXPECT_EQ(std::vector<std::string>{"mvxError: A dropdown must contain at least two items."},
                  reports.Messages());
    }
    reports.Clear();
    {
        RecordingDropdown outside({"a", "b", "c"}, 3);
        EXPECT_EQ(
            std::vector<std::string>{"mvxError: The selectedIndex(3) is out of range, expected 0 to 2."},
            reports.Messages());
        // An index equal to the item count is already out of range, and the dropdown falls back to
        // the first item.
        EXPECT_EQ(0u, outside.GetSelectedIndex());
        EXPECT_EQ("a", outside.GetCaption().GetText());
    }
    reports.Clear();
    {
        // An empty list breaks both rules at once. The upper bound in the second message is the
        // item count minus one, printed as -1.
        RecordingDropdown empty({}, 0);
        const std::vector<std::string> expected = {
            "mvxError: A dropdown must contain at least two items.",
            "mvxError: The selectedIndex(0) is out of range, expected 0 to -1.",
        };
        EXPECT_EQ(expected, reports.Messages());
        EXPECT_EQ("", empty.GetCaption().GetText());
        // Calling the hook directly with an index that no item has must leave the caption empty.
        empty.OnSelectionChange(7);
        EXPECT_EQ("", empty.GetCaption().GetText());
    }
    reports.Clear();
    {
        RecordingDropdown fine({"a", "b"}, 1);
        fine.SetSelectedIndex(2);
        EXPECT_EQ(
            std::vector<std::string>{"mvxExternalError: Invalid paramater selectedIndex is our of range."},
            reports.Messages());
        // A rejected index keeps the old selection and announces nothing; the valid one after it
        // shows that the dropdown still works.
        EXPECT_EQ(1u, fine.GetSelectedIndex());
        EXPECT_TRUE(fine.changes.empty());
        fine.SetSelectedIndex(0);
        EXPECT_EQ(std::vector<size_t>{0}, fine.changes);
        EXPECT_EQ("a", fine.GetCaption().GetText());
    }
}

} // namespace
