/*
 * Checks how a multi-column screen places its rows, links their controls for navigation, passes on
 * focus and handles ownership, and how monospaced text shifts its position. Each AddRow call
 * places its elements at the current row position, moves that position down and joins the new
 * control to the ring, so the order of calls decides both layout and navigation. Plain boxes of
 * fixed size stand in for real widgets, which keeps the expected positions simple sums.
 */
#include "user_interface/monospaced_text.h"
#include "user_interface/multi_column_screen.h"

#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <memory>

using MoravelExpress::Interface::Unstable::Direction;
using MoravelExpress::Interface::Unstable::Element;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::PixelSpace;
using Vantorra::Interface::MultiColumnScreen;
namespace Ui = MoravelExpress::Interface::Unstable;

namespace
{

// A widget of a given size that can be focused and linked.
class Box : public Element
{
public:
    Box(PixelSpace width, PixelSpace height, bool* deleted = nullptr) : mDeleted(deleted) { SetSize(width, height); }
    // Reports its own deletion through the flag, if it was given one. The flag must outlive the
    // box.
    ~Box() override
    {
        if (nullptr != mDeleted)
        {
            *mDeleted = true;
        }
    }

private:
    bool* mDeleted;
};

class MultiColumnScreenTest : public ::testing::Test
{
protected:
    // Focus is kept outside the screens, and the boxes are locals of each test, so it is cleared
    // here to keep one test's focus out of the next.
    ~MultiColumnScreenTest() override { Ui::SetFocusedElement(nullptr); }
    VantorraTest::ThrowOnErrorScope mThrowing;
};

TEST_F(MultiColumnScreenTest, RowsStandAroundTheCentreLineAndGrowByTheTallestElement)
{
    MultiColumnScreen screen(25, PixelPoint(960, 250));
    // Half the row spacing, rounded down: 25 / 2 = 12.
    EXPECT_EQ(12, screen.GetColumnGap());
    EXPECT_EQ(25, screen.GetRowSpacing());

    Box label(200, 58), slider(303, 39), checkLabel(150, 30), checkbox(63, 63);
    screen.AddRow(label, slider);
    // The left column ends one gap before the centre line, so its x depends on the element's
    // width: 748 here. The right column starts at 972 whatever its width.
    EXPECT_EQ(PixelPoint(960 - 200 - 12, 250), label.GetPixelPosition());
    EXPECT_EQ(PixelPoint(960 + 12, 250), slider.GetPixelPosition());
    // The label is the taller one, 58 against 39, so the next row starts at 333. In the second row
    // the checkbox decides: 333 + 63 + 25 = 421.
    EXPECT_EQ(250 + 58 + 25, screen.GetNextRowY());
    screen.AddRow(checkLabel, checkbox);
    EXPECT_EQ(PixelPoint(960 - 150 - 12, 333), checkLabel.GetPixelPosition());
    EXPECT_EQ(333 + 63 + 25, screen.GetNextRowY());
}

TEST_F(MultiColumnScreenTest, ControlsFormAVerticalRingAndLabelsStayOut)
{
    MultiColumnScreen screen(20, PixelPoint(960, 250));
    Box label1(100, 40), control1(100, 40), label2(100, 40), control2(100, 40);
    screen.AddRow(label1, control1);
    // A single row has no neighbours.
    EXPECT_EQ(nullptr, control1.GetNeighbor(Ui::Up));
    // A ring of one would lead back to the control itself; it is left unlinked instead.
    EXPECT_EQ(nullptr, control1.GetNeighbor(Ui::Down));

    screen.AddRow(label2, control2);
    EXPECT_EQ(&control2, control1.GetNeighbor(Ui::Down));
    EXPECT_EQ(&control2, control1.GetNeighbor(Ui::Up));
    EXPECT_EQ(&control1, control2.GetNeighbor(Ui::Down));
    EXPECT_EQ(&control1, control2.GetNeighbor(Ui::Up));
    EXPECT_EQ(nullptr, label1.GetNeighbor(Ui::Down));

    Box label3(100, 40), control3(100, 40);
    screen.AddRow(label3, control3);
    // The third control goes in between the last and the first. That changes two existing links:
    // Down from control2 and Up from control1 both leave their old targets for control3.
    EXPECT_EQ(&control2, control1.GetNeighbor(Ui::Down));
    EXPECT_EQ(&control3, control2.GetNeighbor(Ui::Down));
    EXPECT_EQ(&control1, control3.GetNeighbor(Ui::Down));
    EXPECT_EQ(&control3, control1.GetNeighbor(Ui::Up));
    EXPECT_EQ(&control2, control3.GetNeighbor(Ui::Up));
}

TEST_F(MultiColumnScreenTest, AThreeColumnRowLinksTheControlToItsExtra)
{
    MultiColumnScreen screen(20, PixelPoint(960, 250));
    Box label(150, 58), button(303, 66), invert(63, 63);
    screen.AddRow(label, button, invert);
    // The button runs from 970 to 1273, and the extra follows after another gap of 10, at 1283.
    // The 20 is therefore two column gaps, not the row spacing.
    EXPECT_EQ(PixelPoint(960 + 303 + 20, 250), invert.GetPixelPosition());
    EXPECT_EQ(PixelPoint(960 + 10, 250), button.GetPixelPosition());
    EXPECT_EQ(250 + 66 + 20, screen.GetNextRowY());
    EXPECT_EQ(&invert, button.GetNeighbor(Ui::Right));
    EXPECT_EQ(&button, invert.GetNeighbor(Ui::Left));
}

TEST_F(MultiColumnScreenTest, FocusGoesToTheFirstControl)
{
    MultiColumnScreen empty(20, PixelPoint(960, 250));
    empty.SetState(Ui::Focused);
    // With no control to hand it to, the screen keeps the focus itself.
    EXPECT_EQ(Ui::Focused, empty.GetState());

    MultiColumnScreen screen(20, PixelPoint(960, 250));
    Box label1(100, 40), control1(100, 40), label2(100, 40), control2(100, 40);
    screen.AddRow(label1, control1);
    screen.AddRow(label2, control2);
    screen.SetState(Ui::Focused);
    // The screen gives the focus away and returns to Normal, so only the control is left focused.
    // The label is skipped although it was added first.
    EXPECT_EQ(Ui::Normal, screen.GetState());
    EXPECT_EQ(Ui::Focused, control1.GetState());
    EXPECT_EQ(&control1, Ui::FindFocusedElement());
}

TEST_F(MultiColumnScreenTest, OwnedElementsAreMeasuredFirstAndDeletedWithTheScreen)
{
    bool leftDeleted = false;
    bool rightDeleted = false;
    // Declared outside the block because the screen only borrows it: it has to outlive the screen,
    // which deletes just the elements handed over as unique_ptr.
    Box control(100, 40);
    {
        MultiColumnScreen screen(20, PixelPoint(960, 250));
        screen.AddRow(std::make_unique<Box>(120, 50, &leftDeleted), std::make_unique<Box>(80, 70, &rightDeleted));
        // The row takes its height from the taller box, 70, which shows that the sizes were read
        // from the owned elements.
        EXPECT_EQ(250 + 70 + 20, screen.GetNextRowY());
        EXPECT_EQ(PixelPoint(960 - 120 - 10, 250), screen.GetElement(0)->GetPixelPosition());
        screen.AddRow(std::make_unique<Box>(120, 50), control);
        // Owned and borrowed elements share one ring: element 1 is the owned control of the first
        // row, and its Down neighbour is the borrowed one.
        EXPECT_EQ(&control, screen.GetElement(1)->GetNeighbor(Ui::Down));
        EXPECT_FALSE(leftDeleted);
    }
    EXPECT_TRUE(leftDeleted);
    EXPECT_TRUE(rightDeleted);
}

TEST(MonospacedText, SizesAndTheBaselineShiftOfItsPosition)
{
    Vantorra::Interface::MediumMonospacedText medium("0:16.000");
    medium.SetPosition(100.0f, 200.0f);
    EXPECT_FLOAT_EQ(100.0f, medium.GetPosition().x);
    // The medium size moves its y down by 5.4 and leaves x alone, so reading the position back
    // does not return the y that was set.
    EXPECT_FLOAT_EQ(205.4f, medium.GetPosition().y);
    EXPECT_EQ(20.0f, Vantorra::Interface::SmallMonospacedText("1").GetPointSize());
    EXPECT_EQ(30.0f, medium.GetPointSize());
    EXPECT_EQ(40.0f, Vantorra::Interface::LargeMonospacedText("1").GetPointSize());
    // Through a plain graphic the position is taken as it is.
    Moravel::Graphics::Graphic& graphic = medium;
    // The same object now loses the 5.4 shift, because the call goes through the base type. Which
    // type a caller moves the text through therefore changes where it stands.
    graphic.SetPosition(100.0f, 200.0f);
    EXPECT_FLOAT_EQ(200.0f, medium.GetPosition().y);
}

} // namespace
