/*
 * Turns pointer positions and navigation steps into a value and shows it by shifting one list of
 * handle graphics. All changes go through SetValue, which keeps the value in range and the handle
 * in step with it.
 */
#include "moravel/express/interface/mvx_interface_slider.h"

#include <algorithm>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

namespace
{

const float kNavigationStep = 0.05f;

} // namespace

Slider::Slider() : mValue(1.0f)
{
    // The element's list refers to this member, so the destructor takes it out again before the
    // member is destroyed.
    GetGraphicList().AddGraphic(mHandleGraphics);
}

Slider::~Slider()
{
    GetGraphicList().RemoveGraphic(&mHandleGraphics);
}

void Slider::SetValue(float value)
{
    mValue = std::clamp(value, 0.0f, 1.0f);
    // With a width of 200 and a value of 0.25 the handle list sits at x 50.
    mHandleGraphics.SetPosition(static_cast<float>(GetWidth()) * mValue, 0.0f);
}

void Slider::AddHandleGraphic(Moravel::Graphics::Graphic& graphic)
{
    mHandleGraphics.AddGraphic(graphic);
}

void Slider::AddManagedHandleGraphic(Moravel::Graphics::Graphic* graphic)
{
    mHandleGraphics.AddManagedGraphic(graphic);
}

void Slider::RemoveHandleGraphic(Moravel::Graphics::Graphic* graphic)
{
    mHandleGraphics.RemoveGraphic(graphic);
}

void Slider::RemoveHandleGraphic(Moravel::Graphics::Graphic& graphic)
{
    RemoveHandleGraphic(&graphic);
}

void Slider::OnHandleEvent(const InterfaceEvent& event)
{
    if (PointerPressed != event.type && PointerDragged != event.type)
    {
        Element::OnHandleEvent(event);
        return;
    }
    // A press or drag outside the track is dropped altogether.
    if (ContainsPoint(event.point))
    {
        // A press at x 150 on a slider that starts at 100 and is 200 wide gives 50 / 200 = 0.25.
        const float offset = static_cast<float>(event.point.x - GetPixelPosition().x);
        SetValue(offset / static_cast<float>(GetWidth()));
        Activate();
    }
}

void Slider::OnUnhandledEvent(const InterfaceEvent& event)
{
    if (ActivatePressed == event.type || (PointerPressed == event.type && ContainsPoint(event.point)))
    {
        Activate();
    }
    else if (NavigateLeft == event.type)
    {
        // Stepping past an end is harmless: 0.02 - 0.05 is clamped to 0.
        SetValue(mValue - kNavigationStep);
    }
    else if (NavigateRight == event.type)
    {
        SetValue(mValue + kNavigationStep);
    }
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
