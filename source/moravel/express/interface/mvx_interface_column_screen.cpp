/*
 * Each added element or row is placed at a running column point, which then moves down by the
 * height used plus the spacing, and the navigable element joins a ColumnRing. Placement happens
 * once, on adding, so an element needs its final size by then. Removal repairs the ring but moves
 * nothing. When a screen becomes Focused, its OnStateChange passes the focus to the first element
 * of the ring.
 */
#include "moravel/express/interface/mvx_interface_column_screen.h"

#include <algorithm>
#include <utility>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

namespace
{

// Layout arithmetic is 16-bit, as positions are.
PixelSpace Add16(int a, int b)
{
    return static_cast<PixelSpace>(a + b);
}

// Focusing a column screen hands the focus on to the column's first element.
void PassFocus(Element& screen, const ElementState& newState, Element* first)
{
    if (Focused == newState && nullptr != first)
    {
        // This runs inside the screen's own SetState, after the screen became the focused element.
        // The nested change to Normal comes back through OnStateChange and is ignored here. With
        // an empty column the screen keeps the focus.
        screen.SetState(Normal);
        first->SetState(Focused);
    }
}

} // namespace

void ColumnRing::Append(Element& element)
{
    // Each LinkNeighbor also sets the new element's opposite link while it is free: Up to the old
    // last, Down to the first.
    if (!mElements.empty())
    {
        // Appending C to a ring of A and B turns B's Down from A to C and A's Up from B to C,
        // which replaces the old wrap-around. A lone element gets no links.
        mElements.back()->LinkNeighbor(Down, &element);
        mElements.front()->LinkNeighbor(Up, &element);
    }
    mElements.push_back(&element);
}

void ColumnRing::Remove(Element& element)
{
    const auto found = std::find(mElements.begin(), mElements.end(), &element);
    if (found == mElements.end())
    {
        return;
    }
    // After the erase this index is that of the element below. Removing B from A, B, C gives gap 1
    // and count 2, so above is A and below is C; removing C gives gap 2, so above is B and below
    // wraps to A. Adding count before subtracting 1 keeps the unsigned sum from going below zero
    // when the gap is 0.
    const size_t gap = static_cast<size_t>(found - mElements.begin());
    mElements.erase(std::remove(mElements.begin(), mElements.end(), &element), mElements.end());
    // A single survivor would otherwise be linked to itself.
    if (mElements.size() < 2)
    {
        return;
    }
    const size_t count = mElements.size();
    Element* above = mElements[(gap + count - 1) % count];
    Element* below = mElements[gap % count];
    // One call closes both directions, because Up of the element below was freed when the removed
    // element's links were cleared.
    above->LinkNeighbor(Down, below);
}

SingleColumnScreen::SingleColumnScreen(PixelSpace spacing, PixelPoint top)
    : mColumnPoint(top), mSpacing(spacing)
{
}

SingleColumnScreen::~SingleColumnScreen() {}

PixelPoint SingleColumnScreen::NextPosition(const Element& element)
{
    // Centre 640 and width 201 give x 540: the half is rounded down, so the odd pixel falls to the
    // right.
    const PixelPoint position(Add16(mColumnPoint.x, -(element.GetWidth() / 2)), mColumnPoint.y);
    // Every call uses up a row, so it must be made once per element. From y 100, spacing 10 and
    // height 40 lead to 150.
    mColumnPoint.y = Add16(mColumnPoint.y, mSpacing + element.GetHeight());
    return position;
}

void SingleColumnScreen::AddElement(Element& element)
{
    Screen::AddElement(element, NextPosition(element));
    mColumn.Append(element);
}

void SingleColumnScreen::AddManagedElement(std::unique_ptr<Element> element)
{
    if (!element)
    {
        return;
    }
    // The reference is taken before the move, as the pointer is empty afterwards.
    Element& added = *element;
    Screen::AddManagedElement(std::move(element), NextPosition(added));
    mColumn.Append(added);
}

void SingleColumnScreen::OnStateChange(const ElementState& newState)
{
    PassFocus(*this, newState, mColumn.GetFirst());
}

void SingleColumnScreen::OnElementRemoved(Element& element)
{
    // mColumnPoint is not moved back, so the next element still goes below the last row placed.
    mColumn.Remove(element);
}

DoubleColumnScreen::DoubleColumnScreen(PixelSpace gap, PixelPoint top)
    : mColumnPoint(top), mHalfGap(static_cast<PixelSpace>(gap / 2)), mRowSpacing(gap)
{
}

DoubleColumnScreen::~DoubleColumnScreen() {}

void DoubleColumnScreen::AddRow(Element& left, Element& right)
{
    PlaceRow(left, nullptr, right, nullptr);
}

void DoubleColumnScreen::AddRow(std::unique_ptr<Element> left, std::unique_ptr<Element> right)
{
    // A row needs both elements. If one is null, nothing is placed and the other is destroyed with
    // its parameter.
    if (left && right)
    {
        Element& leftElement = *left;
        Element& rightElement = *right;
        PlaceRow(leftElement, std::move(left), rightElement, std::move(right));
    }
}

void DoubleColumnScreen::AddRow(Element& left, std::unique_ptr<Element> right)
{
    if (right)
    {
        Element& rightElement = *right;
        PlaceRow(left, nullptr, rightElement, std::move(right));
    }
}

void DoubleColumnScreen::AddRow(std::unique_ptr<Element> left, Element& right)
{
    if (left)
    {
        Element& leftElement = *left;
        PlaceRow(leftElement, std::move(left), right, nullptr);
    }
}

void DoubleColumnScreen::PlaceRow(Element& left, std::unique_ptr<Element> ownedLeft, Element& right,
                                  std::unique_ptr<Element> ownedRight)
{
    // With centre 400, half gap 10 and a left width of 120, the left element starts at 270 and
    // ends at 390, and the right one starts at 410.
    const PixelPoint leftPosition(Add16(mColumnPoint.x, -(left.GetWidth() + mHalfGap)), mColumnPoint.y);
    const PixelPoint rightPosition(Add16(mColumnPoint.x, mHalfGap), mColumnPoint.y);
    // The taller element sets the row height: heights 30 and 44 with spacing 20 move the next row
    // down by 64.
    mColumnPoint.y = Add16(mColumnPoint.y, std::max(left.GetHeight(), right.GetHeight()) + mRowSpacing);
    if (ownedLeft)
    {
        AddManagedElement(std::move(ownedLeft), leftPosition);
    }
    else
    {
        AddElement(left, leftPosition);
    }
    if (ownedRight)
    {
        AddManagedElement(std::move(ownedRight), rightPosition);
    }
    else
    {
        AddElement(right, rightPosition);
    }
    mColumn.Append(right);
}

void DoubleColumnScreen::OnStateChange(const ElementState& newState)
{
    PassFocus(*this, newState, mColumn.GetFirst());
}

void DoubleColumnScreen::OnElementRemoved(Element& element)
{
    // Left elements never joined the ring, so removing one changes nothing here.
    mColumn.Remove(element);
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
