#pragma once

// A container element: it renders its children and hands every event to each of them, in the
// order they were added, and owns those added as managed. It cannot be hit or linked and draws
// nothing of its own; child positions are absolute interface pixels.

#include "moravel/express/interface/mvx_interface_element.h"

#include <memory>
#include <vector>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class Screen : public Element
{
public:
    Screen();
    // Deletes the owned children in the order they were added.
    ~Screen() override;

    void AddElement(Element& element, const PixelPoint& position);
    // The screen takes the element; the caller's pointer is left empty in both forms.
    void AddManagedElement(std::unique_ptr<Element>&& element, const PixelPoint& position);
    void AddManagedElement(std::unique_ptr<Element>& element, const PixelPoint& position);
    // Removes every entry of the element and clears its neighbour links (and the links to it);
    // an owned element is deleted.
    void RemoveElement(Element* element);
    size_t GetElementCount() const { return mChildren.size(); }
    Element* GetElement(size_t index) const
    {
        return index < mChildren.size() ? mChildren[index].element : nullptr;
    }

    void OnRender() override;
    bool ContainsPoint(const PixelPoint& point) const override;
    bool CanLinkNeighbor(const Direction& direction) const override;
    void OnHandleEvent(const InterfaceEvent& event) override;

protected:
    // After the element's entries left the list, while the element is still alive.
    virtual void OnElementRemoved(Element& element);

private:
    struct Child
    {
        Element* element;
        std::unique_ptr<Element> owned;
    };

    std::vector<Child> mChildren;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
