/*
 * Checks how screens place their children, link them for navigation and keep the links right when
 * a child is removed. Column screens work out positions from a centre, a start height and a gap,
 * and join their controls into a ring of Up and Down links. The tests compare positions and links
 * with worked values, then tap arrow keys through InterfaceDriver and watch the focus go round.
 * Labels and screens refuse links, which shows as warnings on standard output.
 */
#include "interface_driver.h"
#include "moravel/express/interface/mvx_interface_column_screen.h"
#include "moravel/express/interface/mvx_interface_label.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Moravel::Application::Key;
using MoravelExpress::Interface::Unstable::Active;
using MoravelExpress::Interface::Unstable::DoubleColumnScreen;
using MoravelExpress::Interface::Unstable::Down;
using MoravelExpress::Interface::Unstable::Element;
using MoravelExpress::Interface::Unstable::FindFocusedElement;
using MoravelExpress::Interface::Unstable::Focused;
using MoravelExpress::Interface::Unstable::Hidden;
using MoravelExpress::Interface::Unstable::InterfaceEvent;
using MoravelExpress::Interface::Unstable::InterfaceEventType;
using MoravelExpress::Interface::Unstable::Label;
using MoravelExpress::Interface::Unstable::Left;
using MoravelExpress::Interface::Unstable::NavigateDown;
using MoravelExpress::Interface::Unstable::Normal;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::PixelSpace;
using MoravelExpress::Interface::Unstable::Right;
using MoravelExpress::Interface::Unstable::Screen;
using MoravelExpress::Interface::Unstable::SingleColumnScreen;
using MoravelExpress::Interface::Unstable::Up;
using VantorraTest::InterfaceDriver;

class Box : public Element
{
public:
    Box(PixelSpace width, PixelSpace height, int* renders = nullptr) : mRenders(renders)
    {
        SetSize(width, height);
    }
    // The counter is optional and belongs to the test, so it must live as long as the box may be
    // rendered. The base rendering still runs after the count.
    void OnRender() override
    {
        if (nullptr != mRenders)
        {
            ++*mRenders;
        }
        Element::OnRender();
    }
    void OnUnhandledEvent(const InterfaceEvent& event) override { unhandled.push_back(event.type); }

    std::vector<InterfaceEventType> unhandled;

private:
    int* mRenders;
};

// Counts occurrences, not lines: two matches in one line count as two. The search goes on behind
// each match, so matches do not overlap. The text must not be empty, or the search would find the
// same place for ever.
int CountLines(const std::string& output, const std::string& text)
{
    int count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
    {
        ++count;
    }
    return count;
}

struct Links
{
    Element* up;
    Element* down;
};

// Left and Right must be null, so this fits only elements whose links run up and down.
void ExpectLinks(const Element& element, const Links& expected)
{
    EXPECT_EQ(expected.up, element.GetNeighbor(Up));
    EXPECT_EQ(expected.down, element.GetNeighbor(Down));
    EXPECT_EQ(nullptr, element.GetNeighbor(Left));
    EXPECT_EQ(nullptr, element.GetNeighbor(Right));
}

class ScreenTest : public ::testing::Test
{
protected:
    InterfaceDriver mDriver;
};

// Each box is centred on x 960: a width of 300 starts at 960 - 150 = 810. The next one starts at
// the previous top plus its height plus the gap: 550 + 60 + 20 = 630, then 630 + 40 + 20 = 690.
TEST_F(ScreenTest, ASingleColumnCentresEachElementBelowThePrevious)
{
    Box a(300, 60);
    Box b(200, 40);
    Box c(0, 0);
    SingleColumnScreen column(20, PixelPoint(960, 550));
    column.AddElement(a);
    column.AddManagedElement(std::make_unique<Box>(200, 40));
    column.AddElement(c);
    EXPECT_EQ(PixelPoint(810, 550), a.GetPixelPosition());
    EXPECT_EQ(PixelPoint(860, 630), column.GetElement(1)->GetPixelPosition());
    EXPECT_EQ(PixelPoint(960, 690), c.GetPixelPosition());

    // The positioned form of the plain screen neither places nor links.
    column.AddElement(b, PixelPoint(5, 6));
    EXPECT_EQ(PixelPoint(5, 6), b.GetPixelPosition());
    ExpectLinks(b, {nullptr, nullptr});
    EXPECT_EQ(4u, column.GetElementCount());
}

// A lone element is not linked to itself, so the Down key finds no neighbour and reaches the
// widget. From two elements on, the last links down to the first and the first up to the last.
TEST_F(ScreenTest, AColumnIsARingThatNavigationGoesRound)
{
    SingleColumnScreen column(20, PixelPoint(960, 100));
    Box a(100, 40);
    column.AddElement(a);
    ExpectLinks(a, {nullptr, nullptr});
    a.SetState(Focused);
    mDriver.Tap(Key::DownArrow, column);
    EXPECT_EQ(std::vector<InterfaceEventType>{NavigateDown}, a.unhandled);

    Box b(100, 40);
    Box c(100, 40);
    column.AddElement(b);
    column.AddElement(c);
    ExpectLinks(a, {&c, &b});
    ExpectLinks(b, {&a, &c});
    ExpectLinks(c, {&b, &a});

    // The screen does not take the focus itself: it passes it to its first element and stays
    // Normal.
    column.SetState(Focused);
    EXPECT_EQ(Normal, column.GetState());
    EXPECT_EQ(&a, FindFocusedElement());
    mDriver.Tap(Key::UpArrow, column);
    EXPECT_EQ(&c, FindFocusedElement());
    mDriver.Tap(Key::DownArrow, column);
    EXPECT_EQ(&a, FindFocusedElement());
    EXPECT_EQ(Normal, c.GetState());
}

// Half the gap lies on each side of x 960, so labels end at 940 and controls start at 980; a label
// 200 wide starts at 740. A row is as high as its taller part: 100 + 60 + 40 = 200, then 200 + 120
// + 40 = 360.
TEST_F(ScreenTest, ADoubleColumnPlacesRowsAroundTheCentreAndLinksItsControls)
{
    DoubleColumnScreen screen(40, PixelPoint(960, 100));
    Box label(200, 50);
    Box control(300, 60);
    screen.AddRow(label, control);
    EXPECT_EQ(PixelPoint(740, 100), label.GetPixelPosition());
    EXPECT_EQ(PixelPoint(980, 100), control.GetPixelPosition());

    std::unique_ptr<Box> ownedLabel = std::make_unique<Box>(100, 30);
    // Kept because the owner is empty after the move; the pointer stays good while the screen
    // holds the element.
    Box* secondLabel = ownedLabel.get();
    std::unique_ptr<Box> ownedControl = std::make_unique<Box>(50, 120);
    Box* second = ownedControl.get();
    screen.AddRow(std::move(ownedLabel), std::move(ownedControl));
    EXPECT_EQ(PixelPoint(840, 200), secondLabel->GetPixelPosition());
    EXPECT_EQ(PixelPoint(980, 200), second->GetPixelPosition());

    Box thirdLabel(10, 10);
    std::unique_ptr<Box> ownedThird = std::make_unique<Box>(10, 10);
    Box* third = ownedThird.get();
    screen.AddRow(thirdLabel, std::move(ownedThird));
    EXPECT_EQ(PixelPoint(980, 360), third->GetPixelPosition());
    Box fourth(10, 10);
    screen.AddRow(std::make_unique<Box>(10, 10), fourth);
    EXPECT_EQ(PixelPoint(980, 410), fourth.GetPixelPosition());
    EXPECT_EQ(8u, screen.GetElementCount());

    // The ring joins the controls alone, so the focus moves from row to row and passes the labels
    // by, and focusing the screen picks the first control, not the first element added.
    ExpectLinks(control, {&fourth, second});
    ExpectLinks(*second, {&control, third});
    ExpectLinks(fourth, {third, &control});
    ExpectLinks(label, {nullptr, nullptr});

    screen.SetState(Focused);
    EXPECT_EQ(&control, FindFocusedElement());
    mDriver.Tap(Key::UpArrow, screen);
    EXPECT_EQ(&fourth, FindFocusedElement());
}

TEST_F(ScreenTest, RemovingTakesEveryEntryUnlinksAndClosesTheRing)
{
    SingleColumnScreen column(20, PixelPoint(960, 100));
    Box a(100, 40);
    Box b(100, 40);
    Box c(100, 40);
    column.AddElement(a);
    column.AddElement(b);
    column.AddElement(c);
    // Puts b on the screen a second time. One RemoveElement call then takes out both entries,
    // leaving a and c, each the other's neighbour above and below.
    column.AddElement(b, PixelPoint(1, 1));
    column.RemoveElement(&b);
    EXPECT_EQ(2u, column.GetElementCount());
    ExpectLinks(b, {nullptr, nullptr});
    ExpectLinks(a, {&c, &c});
    ExpectLinks(c, {&a, &a});

    // An owned element is deleted, and the focus it held goes with it.
    std::unique_ptr<Box> owned = std::make_unique<Box>(100, 40);
    Box* raw = owned.get();
    column.AddManagedElement(std::move(owned));
    raw->SetState(Focused);
    // Deletes the box, so raw must not be used after this line.
    column.RemoveElement(raw);
    EXPECT_EQ(nullptr, FindFocusedElement());
    ExpectLinks(a, {&c, &c});
    ExpectLinks(c, {&a, &a});

    // The positioned form takes an owner by reference too and leaves it empty.
    std::unique_ptr<Element> held = std::make_unique<Box>(10, 10);
    Element* placed = held.get();
    column.AddManagedElement(held, PixelPoint(7, 8));
    EXPECT_EQ(nullptr, held);
    EXPECT_EQ(PixelPoint(7, 8), placed->GetPixelPosition());
    column.RemoveElement(placed);

    // With a gone, c is alone and must lose its links; left in place they would still point at a.
    // Removing a again changes nothing.
    column.RemoveElement(&a);
    ExpectLinks(c, {nullptr, nullptr});
    column.RemoveElement(&a);
    column.SetState(Focused);
    EXPECT_EQ(&c, FindFocusedElement());
}

// Hiding a screen takes away its own hit area but not its children: they still render and, when
// focused, still get the pointer. To stop a child as well, its own state has to change.
TEST_F(ScreenTest, AHiddenScreenStillRendersAndForwardsToItsChildren)
{
    int renders = 0;
    Box child(100, 100, &renders);
    Screen screen;
    screen.AddElement(child, PixelPoint(10, 10));
    child.SetState(Focused);
    screen.SetState(Hidden);
    screen.Render();
    EXPECT_EQ(1, renders);
    EXPECT_FALSE(screen.ContainsPoint(PixelPoint(50, 50)));

    mDriver.MoveTo(50, 50, screen);
    mDriver.PressPointer(screen);
    EXPECT_EQ(Active, child.GetState());
    mDriver.ReleasePointer(screen);
}

// A label in a column leaves a gap in the ring. In a ring of two it would be the neighbour of
// first on both sides, hence one warning for each direction. The column still places it, and the
// links between the boxes around it are made.
TEST_F(ScreenTest, LabelsAndScreensRefuseLinksWithAWarning)
{
    SingleColumnScreen column(20, PixelPoint(960, 100));
    Box first(100, 40);
    Label label("Volume");
    Box after(100, 40);
    column.AddElement(first);

    VantorraTest::StandardOutputCapture capture;
    column.AddElement(label);
    const std::string labelLog = capture.Finish();
    EXPECT_EQ(1,
              CountLines(labelLog,
                         "mvxWarning: Attempting to link neighbor in direction(1) - cannot perform link."));
    EXPECT_EQ(1,
              CountLines(labelLog,
                         "mvxWarning: Attempting to link neighbor in direction(0) - cannot perform link."));
    ExpectLinks(label, {nullptr, nullptr});

    VantorraTest::StandardOutputCapture next;
    column.AddElement(after);
    // Only the link between label and after is refused. The one that closes the ring, from after
    // down to first, is made, so the ring stays open just at the label.
    EXPECT_EQ(1, CountLines(next.Finish(), "mvxWarning: Attempting to link neighbor"));
    ExpectLinks(after, {nullptr, &first});
    ExpectLinks(first, {&after, nullptr});

    // The size is given so that the point 5 in from the corner would be a hit on a plain element;
    // a label is not hit even there.
    label.SetSize(100, 40);
    EXPECT_FALSE(
        label.ContainsPoint(PixelPoint(label.GetPixelPosition().x + 5, label.GetPixelPosition().y + 5)));
    Screen screen;
    first.LinkNeighbor(Right, &screen);
    EXPECT_EQ(nullptr, first.GetNeighbor(Right));
}

} // namespace
