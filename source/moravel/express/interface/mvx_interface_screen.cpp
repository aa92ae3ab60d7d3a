/*
 * Keeps a list of child entries, each with a plain pointer used for rendering and events and an
 * owner that is set only for managed children. Adding positions the element and appends it;
 * duplicates are not filtered, so an element added twice is drawn and notified twice. Removal
 * takes the entries out first, then clears the links, then calls the hook, and deletes an owned
 * element last.
 */
#include "moravel/express/interface/mvx_interface_screen.h"

#include <algorithm>
#include <utility>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

Screen::Screen() {}

Screen::~Screen()
{
    // Explicit resets fix the deletion order; the vector's own destructor does not promise one.
    for (Child& child : mChildren)
    {
        child.owned.reset();
    }
}

void Screen::AddElement(Element& element, const PixelPoint& position)
{
    element.SetPixelPosition(position.x, position.y);
    mChildren.push_back(Child{&element, nullptr});
}

void Screen::AddManagedElement(std::unique_ptr<Element>&& element, const PixelPoint& position)
{
    if (!element)
    {
        return;
    }
    element->SetPixelPosition(position.x, position.y);
    // The raw pointer is taken before the move empties element.
    Element* raw = element.get();
    mChildren.push_back(Child{raw, std::move(element)});
}

void Screen::AddManagedElement(std::unique_ptr<Element>& element, const PixelPoint& position)
{
    AddManagedElement(std::move(element), position);
}

void Screen::RemoveElement(Element* element)
{
    std::vector<std::unique_ptr<Element>> owned;
    bool found = false;
    for (auto child = mChildren.begin(); child != mChildren.end();)
    {
        if (child->element != element)
        {
            ++child;
            continue;
        }
        found = true;
        if (child->owned)
        {
            // Ownership is taken out before the erase, which would otherwise delete the element
            // while it is still needed below.
            owned.push_back(std::move(child->owned));
        }
        child = mChildren.erase(child);
    }
    // A null or unknown element ends here without being dereferenced.
    if (!found)
    {
        return;
    }
    element->UnlinkNeighbors();
    OnElementRemoved(*element);
    // owned goes out of scope here and deletes the element last.
}

void Screen::OnElementRemoved(Element& /*element*/) {}

void Screen::OnRender()
{
    for (const Child& child : mChildren)
    {
        child.element->Render();
    }
}

bool Screen::ContainsPoint(const PixelPoint& /*point*/) const
{
    return false;
}

bool Screen::CanLinkNeighbor(const Direction& /*direction*/) const
{
    return false;
}

void Screen::OnHandleEvent(const InterfaceEvent& event)
{
    // By index: a handler may add children to this screen while the event goes round.
    for (size_t i = 0; i < mChildren.size(); ++i)
    {
        mChildren[i].element->HandleEvent(event);
    }
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
