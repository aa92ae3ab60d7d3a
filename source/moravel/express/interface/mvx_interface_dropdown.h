#pragma once

// The choice widget: a closed box showing the selected item and, while the widget is Active, an
// open list of every item below its top edge, one row of the widget's height per item. The
// element state machine opens and closes the list; the dropdown adds the row logic and leaves
// the drawing to a skin through OnSelectionChange.

#include "moravel/express/interface/mvx_interface_element.h"

#include <cstddef>
#include <string>
#include <vector>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class Dropdown : public Element, public InterfaceHandlerInterface
{
public:
    // At least two items and a selection among them; either mistake is reported, and a selection
    // out of range falls back to the first item. OnSelectionChange is left to the skin's constructor.
    Dropdown(const std::vector<std::string>& items, size_t selectedIndex);
    ~Dropdown() override = 0;

    // Tells no activation handler; an index out of range is reported and ignored.
    void SetSelectedIndex(size_t index);
    size_t GetSelectedIndex() const { return mSelectedIndex; }
    size_t GetHoveredIndex() const { return mHoveredIndex; }
    const std::vector<std::string>& GetItems() const { return mItems; }
    size_t GetItemCount() const { return mItemCount; }

    // Opens the list; the handlers hear of it through the state change.
    void Activate() override;
    bool ContainsPoint(const PixelPoint& point) const override;
    void OnStateChange(const ElementState& newState) override;
    void OnUnhandledEvent(const InterfaceEvent& event) override;
    // Called with the new selection when it changes, and with the unchanged selection when only
    // the hovered row changes.
    virtual void OnSelectionChange(size_t index) = 0;

    void OnInterfaceAction(const int& action, const ElementHandle& elementHandle) override;

private:
    bool IsOnOpenList(const PixelPoint& point) const;
    // The row under the point, or the item count after the report of a row beyond the items.
    size_t RowAt(const PixelPoint& point) const;
    void Select(size_t index);
    void HandlePointer(const InterfaceEvent& event);
    void HandleNavigation(const InterfaceEvent& event);

    const std::vector<std::string> mItems;
    size_t mSelectedIndex;
    size_t mHoveredIndex;
    size_t mItemCount;
    bool mPressedInside;
    bool mTestingPointer;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
