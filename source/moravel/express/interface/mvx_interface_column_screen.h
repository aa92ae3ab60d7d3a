#pragma once

// Screens that lay their children out in columns and link them for navigation: one centred
// column, or a label column and a control column side by side. The linked column is a ring:
// Down from the last element wraps to the first and Up from the first to the last. Focusing
// the screen focuses the column's first element.

#include "moravel/express/interface/mvx_interface_screen.h"

#include <memory>
#include <vector>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

// The navigation ring of a column in the order elements joined it.
class ColumnRing
{
public:
    // Links the element below the last and above the first.
    void Append(Element& element);
    // Closes the ring over the gap the element leaves; its own links are already cleared.
    void Remove(Element& element);
    Element* GetFirst() const { return mElements.empty() ? nullptr : mElements.front(); }
    Element* GetLast() const { return mElements.empty() ? nullptr : mElements.back(); }

private:
    std::vector<Element*> mElements;
};

class SingleColumnScreen : public Screen
{
public:
    // top gives the column's centre x and the first row's y.
    SingleColumnScreen(PixelSpace spacing, PixelPoint top);
    ~SingleColumnScreen() override;

    using Screen::AddElement;
    using Screen::AddManagedElement;
    // Placed centred below the previous row and linked into the column.
    void AddElement(Element& element);
    void AddManagedElement(std::unique_ptr<Element> element);

    void OnStateChange(const ElementState& newState) override;

protected:
    void OnElementRemoved(Element& element) override;

private:
    PixelPoint NextPosition(const Element& element);

    PixelPoint mColumnPoint;
    PixelSpace mSpacing;
    ColumnRing mColumn;
};

class DoubleColumnScreen : public Screen
{
public:
    // top gives the centre line between the columns and the first row's y.
    DoubleColumnScreen(PixelSpace gap, PixelPoint top);
    ~DoubleColumnScreen() override;

    // Left (normally a label) ends half the gap left of the centre line, right starts half the gap
    // right of it; only the right element joins the navigation column.
    void AddRow(Element& left, Element& right);
    void AddRow(std::unique_ptr<Element> left, std::unique_ptr<Element> right);
    void AddRow(Element& left, std::unique_ptr<Element> right);
    void AddRow(std::unique_ptr<Element> left, Element& right);

    void OnStateChange(const ElementState& newState) override;

protected:
    void OnElementRemoved(Element& element) override;

private:
    // Places both, adds the left one first (owned when given an owner), links the right one.
    void PlaceRow(Element& left, std::unique_ptr<Element> ownedLeft, Element& right,
                  std::unique_ptr<Element> ownedRight);

    PixelPoint mColumnPoint;
    PixelSpace mHalfGap;
    PixelSpace mRowSpacing;
    ColumnRing mColumn;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
