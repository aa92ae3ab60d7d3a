/*
 * Pointer releases inside the widget and ActivatePressed become a call of Activate, ahead of the
 * general handling in Element. Other events go on to Element::OnHandleEvent, which runs the focus,
 * hover and press states. Button leaves itself Active after telling its handlers, while Checkbox
 * flips its flag and returns to Focused.
 */
#include "moravel/express/interface/mvx_interface_button.h"

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

Button::Button() {}

Button::~Button() {}

void Button::Activate()
{
    // Passing through Focused takes the focus from its former holder, which going straight to
    // Active would not do.
    SetState(Focused);
    ActivateElement();
}

void Button::OnHandleEvent(const InterfaceEvent& event)
{
    // The release that ends a click activates even when the press began elsewhere.
    if ((PointerReleased == event.type && ContainsPoint(event.point)) || ActivatePressed == event.type)
    {
        // The event stops here: passed on, the same ActivatePressed would find the element Active
        // and put it back to Focused.
        Activate();
        return;
    }
    Element::OnHandleEvent(event);
}

void Button::OnUnhandledEvent(const InterfaceEvent& event)
{
    if (PointerReleased == event.type && ContainsPoint(event.point))
    {
        Activate();
    }
}

Checkbox::Checkbox() : mIsChecked(true)
{
    GetGraphicList().AddGraphic(mCheckmarkGraphics);
}

Checkbox::~Checkbox()
{
    // The checkmark list is a member and is destroyed before the base class, so it must leave the
    // element's list first.
    GetGraphicList().RemoveGraphic(&mCheckmarkGraphics);
}

void Checkbox::SetChecked(bool checked)
{
    mIsChecked = checked;
    mCheckmarkGraphics.SetVisible(checked);
}

void Checkbox::AddCheckmarkGraphic(Moravel::Graphics::Graphic& graphic)
{
    mCheckmarkGraphics.AddGraphic(graphic);
}

void Checkbox::AddManagedCheckmarkGraphic(Moravel::Graphics::Graphic* graphic)
{
    mCheckmarkGraphics.AddManagedGraphic(graphic);
}

void Checkbox::RemoveCheckmarkGraphic(Moravel::Graphics::Graphic* graphic)
{
    mCheckmarkGraphics.RemoveGraphic(graphic);
}

void Checkbox::RemoveCheckmarkGraphic(Moravel::Graphics::Graphic& graphic)
{
    RemoveCheckmarkGraphic(&graphic);
}

void Checkbox::Activate()
{
    SetChecked(!mIsChecked);
    ActivateElement();
    // ActivateElement has set Active, so this step ends it. It also takes the focus back if a
    // handler gave it to another element.
    SetState(Focused);
}

bool Checkbox::IsActivation(const InterfaceEvent& event) const
{
    return ActivatePressed == event.type || (PointerReleased == event.type && ContainsPoint(event.point));
}

void Checkbox::OnHandleEvent(const InterfaceEvent& event)
{
    if (IsActivation(event))
    {
        // Returning at once keeps it to one flip: Activate ends in Focused, where Element would
        // answer the same ActivatePressed with a second Activate and undo the first.
        Activate();
        return;
    }
    Element::OnHandleEvent(event);
}

void Checkbox::OnUnhandledEvent(const InterfaceEvent& event)
{
    if (IsActivation(event))
    {
        Activate();
    }
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
