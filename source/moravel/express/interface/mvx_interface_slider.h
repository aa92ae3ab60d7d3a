#pragma once

// A value between 0 and 1 that the pointer sets from its horizontal position and the Left and
// Right navigation step by a twentieth. Abstract: a skin draws the track and places the handle
// graphics; the slider moves the handle list along x to width x value.

#include "moravel/express/interface/mvx_interface_element.h"

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class Slider : public Element
{
public:
    // The value starts at 1.
    Slider();
    ~Slider() override = 0;

    // Clamped to [0, 1]; moves the handle; tells no handler.
    void SetValue(float value);
    float GetValue() const { return mValue; }

    void AddHandleGraphic(Moravel::Graphics::Graphic& graphic);
    void AddManagedHandleGraphic(Moravel::Graphics::Graphic* graphic);
    void RemoveHandleGraphic(Moravel::Graphics::Graphic* graphic);
    void RemoveHandleGraphic(Moravel::Graphics::Graphic& graphic);

    void OnHandleEvent(const InterfaceEvent& event) override;
    void OnUnhandledEvent(const InterfaceEvent& event) override;

protected:
    Moravel::Graphics::GraphicList& GetHandleGraphicList() { return mHandleGraphics; }

private:
    Moravel::Graphics::GraphicList mHandleGraphics;
    float mValue;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
