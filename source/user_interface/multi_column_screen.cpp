/*
 * Lays out rows from the top down and chains their controls for navigation. mPosition.y is the top
 * of the next row: adding a row places its elements there, moves it down by the tallest element
 * plus the gap, then joins one control to the ring. The order of the calls therefore sets both the
 * order on screen and the order of navigation. The ring is held through the raw pointers mFirst
 * and mLast, so linked elements have to stay alive while rows are added or the screen can take the
 * focus.
 */
#include "user_interface/multi_column_screen.h"

#include "moravel/core/mv_error_report.h"

#include <algorithm>

using MoravelExpress::Interface::Unstable::Element;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::PixelSpace;

namespace
{

// Rows are laid out in unsigned 16-bit pixels; a row that does not fit wraps, as callers know.
PixelSpace Pixel(int value)
{
    return static_cast<PixelSpace>(value);
}

} // namespace

// The halving is in whole pixels: a spacing of 25 gives a column gap of 12 and a row gap of 25.
Vantorra::Interface::MultiColumnScreen::MultiColumnScreen(PixelSpace spacing, PixelPoint position)
    : mPosition(position), mGaps(Pixel(spacing / 2), spacing), mFirst(nullptr), mLast(nullptr)
{
}

Vantorra::Interface::MultiColumnScreen::~MultiColumnScreen() = default;

void Vantorra::Interface::MultiColumnScreen::AddRow(Element& left, Element& right)
{
    PlaceRow(left, nullptr, right, nullptr);
}

void Vantorra::Interface::MultiColumnScreen::AddRow(std::unique_ptr<Element> left, Element& right)
{
    // The reference is taken first because the pointer is given away in the call. left must not be
    // null.
    Element& leftElement = *left;
    PlaceRow(leftElement, std::move(left), right, nullptr);
}

void Vantorra::Interface::MultiColumnScreen::AddRow(std::unique_ptr<Element> left,
                                                    std::unique_ptr<Element> right)
{
    Element& leftElement = *left;
    Element& rightElement = *right;
    PlaceRow(leftElement, std::move(left), rightElement, std::move(right));
}

void Vantorra::Interface::MultiColumnScreen::AddRow(Element& left, std::unique_ptr<Element> right)
{
    Element& rightElement = *right;
    PlaceRow(left, nullptr, rightElement, std::move(right));
}

void Vantorra::Interface::MultiColumnScreen::PlaceRow(Element& left, std::unique_ptr<Element> ownedLeft,
                                                      Element& right, std::unique_ptr<Element> ownedRight)
{
    // Sizes are read before the screen takes the elements over.
    const PixelSpace rowHeight = std::max(left.GetHeight(), right.GetHeight());
    // The left element ends one gap before the line: with the line at 960, a gap of 10 and a width
    // of 300 it runs from 650 to 950, and the right element starts at 970.
    const PixelPoint leftAt(Pixel(mPosition.x - left.GetWidth() - mGaps.x), mPosition.y);
    const PixelPoint rightAt(Pixel(mPosition.x + mGaps.x), mPosition.y);
    if (ownedLeft)
    {
        AddManagedElement(std::move(ownedLeft), leftAt);
    }
    else
    {
        AddElement(left, leftAt);
    }
    if (ownedRight)
    {
        AddManagedElement(std::move(ownedRight), rightAt);
    }
    else
    {
        AddElement(right, rightAt);
    }
    mPosition.y = Pixel(mPosition.y + rowHeight + mGaps.y);
    // Only the right element joins the ring, so the left one is never reached by navigation.
    LinkToColumn(right);
}

void Vantorra::Interface::MultiColumnScreen::AddRow(Element& label, Element& control, Element& extra)
{
    AddElement(label, PixelPoint(Pixel(mPosition.x - label.GetWidth() - mGaps.x), mPosition.y));
    AddElement(control, PixelPoint(Pixel(mPosition.x + mGaps.x), mPosition.y));
    // One gap lies between line and control, the other between control and extra: a control 200
    // wide at 970 ends at 1170, and extra starts at 1180.
    AddElement(extra, PixelPoint(Pixel(mPosition.x + control.GetWidth() + 2 * mGaps.x), mPosition.y));
    const PixelSpace rowHeight = std::max({label.GetHeight(), control.GetHeight(), extra.GetHeight()});
    mPosition.y = Pixel(mPosition.y + rowHeight + mGaps.y);
    LinkRow(control, extra);
}

void Vantorra::Interface::MultiColumnScreen::AddRow(Element& label, Element& control, Element& second,
                                                    Element& extra)
{
    const int secondX = mPosition.x + control.GetWidth() + 2 * mGaps.x;
    AddElement(label, PixelPoint(Pixel(mPosition.x - label.GetWidth() - mGaps.x), mPosition.y));
    AddElement(control, PixelPoint(Pixel(mPosition.x + mGaps.x), mPosition.y));
    AddElement(second, PixelPoint(Pixel(secondX), mPosition.y));
    AddElement(extra, PixelPoint(Pixel(secondX + second.GetWidth() + mGaps.x), mPosition.y));
    const PixelSpace rowHeight =
        std::max({label.GetHeight(), control.GetHeight(), second.GetHeight(), extra.GetHeight()});
    mPosition.y = Pixel(mPosition.y + rowHeight + mGaps.y);
    // Right leads from control to second and from there to extra; only control joins the vertical
    // ring.
    LinkRow(control, second);
    second.LinkNeighbor(MoravelExpress::Interface::Unstable::Right, &extra);
}

void Vantorra::Interface::MultiColumnScreen::AddCaptionRow(Element& first, Element& second,
                                                           PixelSpace columnWidth)
{
    // These are the x positions a four-column row uses, provided its first control is columnWidth
    // wide; otherwise the second caption is off its column.
    const int firstX = mPosition.x + mGaps.x;
    const int secondX = firstX + columnWidth + mGaps.x;
    AddElement(first, PixelPoint(Pixel(firstX + (columnWidth - first.GetWidth()) / 2), mPosition.y));
    AddElement(second, PixelPoint(Pixel(secondX + (columnWidth - second.GetWidth()) / 2), mPosition.y));
    // Half the usual row gap keeps the captions close to the rows they head.
    mPosition.y = Pixel(mPosition.y + std::max(first.GetHeight(), second.GetHeight()) + mGaps.y / 2);
}

void Vantorra::Interface::MultiColumnScreen::LinkRow(Element& control, Element& extra)
{
    LinkToColumn(control);
    control.LinkNeighbor(MoravelExpress::Interface::Unstable::Right, &extra);
}

void Vantorra::Interface::MultiColumnScreen::LinkToColumn(Element& element)
{
    if (nullptr == mFirst && nullptr == mLast)
    {
        mFirst = &element;
        mLast = &element;
        return;
    }
    // The two pointers are set together, so just one being null breaks that rule. The ring is then
    // begun again with this element alone, and earlier rows are no longer extended.
    if (nullptr == mFirst || nullptr == mLast)
    {
        Moravel::Core::Error::ReportError(
            "user_interface/multi_column_screen", __LINE__,
            "mvxInternalError: Expected both first and last to be null at same time.");
        mFirst = &element;
        mLast = &element;
        return;
    }
    // Only the links towards the new element are made here; the ways back, Up to the old last and
    // Down to the first, depend on LinkNeighbor setting the opposite link as well.
    mLast->LinkNeighbor(MoravelExpress::Interface::Unstable::Down, &element);
    mFirst->LinkNeighbor(MoravelExpress::Interface::Unstable::Up, &element);
    mLast = &element;
}

void Vantorra::Interface::MultiColumnScreen::OnStateChange(
    const MoravelExpress::Interface::Unstable::ElementState& newState)
{
    // A screen without linked rows keeps the focus itself. Otherwise the screen goes back to
    // Normal before the first control is focused, so the two are not left focused together.
    if (newState == MoravelExpress::Interface::Unstable::Focused && nullptr != mFirst)
    {
        SetState(MoravelExpress::Interface::Unstable::Normal);
        mFirst->SetState(MoravelExpress::Interface::Unstable::Focused);
    }
}
