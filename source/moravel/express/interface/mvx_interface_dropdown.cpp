#include "moravel/express/interface/mvx_interface_dropdown.h"

#include "moravel/core/mv_error_report.h"

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

using Moravel::Core::Error::ReportError;

Dropdown::Dropdown(const std::vector<std::string>& items, size_t selectedIndex)
    : mItems(items), mSelectedIndex(selectedIndex), mHoveredIndex(selectedIndex), mItemCount(items.size()),
      mPressedInside(false), mTestingPointer(false)
{
    if (mItemCount < 2)
    {
        ReportError(__FILE__, __LINE__, "mvxError: A dropdown must contain at least two items.");
    }
    if (selectedIndex >= mItemCount)
    {
        ReportError(__FILE__, __LINE__, "mvxError: The selectedIndex(%d) is out of range, expected 0 to %d.",
                    static_cast<int>(selectedIndex), static_cast<int>(mItemCount) - 1);
        // Nothing may index the items with the bad value afterwards.
        mSelectedIndex = 0;
        mHoveredIndex = 0;
    }
}

Dropdown::~Dropdown() {}

void Dropdown::SetSelectedIndex(size_t index)
{
    if (index >= mItemCount)
    {
        ReportError(__FILE__, __LINE__, "mvxExternalError: Invalid paramater selectedIndex is our of range.");
        return;
    }
    Select(index);
}

void Dropdown::Select(size_t index)
{
    mSelectedIndex = index;
    mHoveredIndex = index;
    OnSelectionChange(index);
}

void Dropdown::Activate()
{
    SetState(Active);
    mPressedInside = false;
}

void Dropdown::OnStateChange(const ElementState& newState)
{
    if (Active == newState)
    {
        // A press left over from an earlier opening must not select a row in this one.
        mPressedInside = false;
        // The state is already Active, so this only tells the handlers: every way of opening does.
        ActivateElement();
    }
    Element::OnStateChange(newState);
}

bool Dropdown::ContainsPoint(const PixelPoint& point) const
{
    if (Active != GetState())
    {
        return Element::ContainsPoint(point);
    }
    // While open, the element handling must never close the list on its own: only the
    // dropdown's own handler measures the pointer against the rows.
    return !mTestingPointer || IsOnOpenList(point);
}

bool Dropdown::IsOnOpenList(const PixelPoint& point) const
{
    const PixelPoint position = GetPixelPosition();
    const long left = position.x;
    const long top = position.y;
    const long bottom = top + static_cast<long>(GetHeight()) * static_cast<long>(mItemCount);
    return left < point.x && point.x < left + GetWidth() && top < point.y && point.y < bottom;
}

size_t Dropdown::RowAt(const PixelPoint& point) const
{
    const size_t row = static_cast<size_t>((point.y - GetPixelPosition().y) / GetHeight());
    if (row >= mItems.size())
    {
        ReportError(__FILE__, __LINE__, "mvxInternalError: Invalid index is selected by mouse.");
        return mItems.size();
    }
    return row;
}

void Dropdown::OnUnhandledEvent(const InterfaceEvent& event)
{
    HandlePointer(event);
    HandleNavigation(event);
}

void Dropdown::HandlePointer(const InterfaceEvent& event)
{
    mTestingPointer = true;
    if (PointerPressed == event.type)
    {
        if (ContainsPoint(event.point))
        {
            mPressedInside = true;
        }
        else
        {
            SetState(Focused);
        }
    }
    else if (PointerReleased == event.type)
    {
        // A release off the list keeps it open and the press remembered.
        if (mPressedInside && IsOnOpenList(event.point))
        {
            mPressedInside = false;
            const size_t row = RowAt(event.point);
            if (row < mItems.size() && row != mSelectedIndex)
            {
                Select(row);
            }
            SetState(Focused);
        }
    }
    else if ((PointerMoved == event.type || PointerDragged == event.type) && IsOnOpenList(event.point))
    {
        const size_t row = RowAt(event.point);
        if (row < mItems.size() && row != mHoveredIndex)
        {
            mHoveredIndex = row;
            OnSelectionChange(mSelectedIndex);
        }
    }
    mTestingPointer = false;
}

void Dropdown::HandleNavigation(const InterfaceEvent& event)
{
    // No wrap-around at either end.
    if (NavigateUp == event.type && mSelectedIndex > 0)
    {
        Select(mSelectedIndex - 1);
    }
    else if (NavigateDown == event.type && mSelectedIndex + 1 < mItemCount)
    {
        Select(mSelectedIndex + 1);
    }
}

void Dropdown::OnInterfaceAction(const int& /*action*/, const ElementHandle& /*elementHandle*/) {}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
