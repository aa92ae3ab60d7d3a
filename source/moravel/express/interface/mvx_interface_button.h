#pragma once

// The two click widgets: a button tells its handlers when it is clicked or activated from the
// keyboard or gamepad; a checkbox also flips a checked flag and shows its checkmark graphics
// while checked. Both are abstract: a skin subclass fills their graphic lists.

#include "moravel/express/interface/mvx_interface_element.h"

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class Button : public Element
{
public:
    Button();
    ~Button() override = 0;

    // Focused (and so the focused element), then the element activation.
    void Activate() override;
    void OnHandleEvent(const InterfaceEvent& event) override;
    void OnUnhandledEvent(const InterfaceEvent& event) override;
};

class Checkbox : public Element
{
public:
    // Checked at first.
    Checkbox();
    ~Checkbox() override = 0;

    // Shows the checkmark exactly while checked; tells no handler.
    void SetChecked(bool checked);
    bool IsChecked() const { return mIsChecked; }

    void AddCheckmarkGraphic(Moravel::Graphics::Graphic& graphic);
    void AddManagedCheckmarkGraphic(Moravel::Graphics::Graphic* graphic);
    void RemoveCheckmarkGraphic(Moravel::Graphics::Graphic* graphic);
    void RemoveCheckmarkGraphic(Moravel::Graphics::Graphic& graphic);

    // Flips the flag, runs the element activation (handlers see the new value), ends Focused.
    void Activate() override;
    void OnHandleEvent(const InterfaceEvent& event) override;
    void OnUnhandledEvent(const InterfaceEvent& event) override;

protected:
    Moravel::Graphics::GraphicList& GetCheckmarkGraphicList() { return mCheckmarkGraphics; }

private:
    bool IsActivation(const InterfaceEvent& event) const;

    // Drawn above the state lists in every visible state.
    Moravel::Graphics::GraphicList mCheckmarkGraphics;
    bool mIsChecked;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
