#pragma once

// The base of every interface widget: graphics per state, a five-state machine driven by
// interface events, four neighbour links for keyboard and gamepad navigation, a rectangular hit
// area for the pointer and three ways of telling the application about an activation.
// One process-wide pointer names the element that holds the focus; the interface update hands
// events to it. Main thread only.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/express/interface/mvx_interface_types.h"
#include "moravel/graphics/mv_graphic_list.h"

#include <functional>
#include <vector>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class Element : private Moravel::Core::Noncopyable
{
public:
    using FunctionHandler = std::function<void(ElementHandle)>;
    using FunctionCallback = std::function<void()>;

    Element();
    // Clears the focus when this element holds it and removes every neighbour link to it, so no
    // pointer to a destroyed element remains.
    virtual ~Element();

    virtual void OnRender();
    virtual void Activate();
    virtual bool ContainsPoint(const PixelPoint& point) const;
    virtual bool CanLinkNeighbor(const Direction& direction) const;
    virtual void OnStateChange(const ElementState& newState);
    virtual void OnHandleEvent(const InterfaceEvent& event);
    virtual void OnUnhandledEvent(const InterfaceEvent& event);

    void Render();
    void HandleEvent(const InterfaceEvent& event);

    ElementState GetState() const { return mState; }
    void SetState(const ElementState& newState);

    void SetSize(const PixelSpace& width, const PixelSpace& height);
    PixelSpace GetWidth() const { return mWidth; }
    PixelSpace GetHeight() const { return mHeight; }

    // The main list draws every state; AddManagedGraphic hands the graphic over to the list.
    void AddGraphic(Moravel::Graphics::Graphic& graphic);
    void AddManagedGraphic(Moravel::Graphics::Graphic* graphic);
    // Empties the main list, the five state lists included (they stay alive but are no longer drawn).
    void ClearGraphics();
    void AddGraphic(const ElementState& state, Moravel::Graphics::Graphic& graphic);
    void AddManagedGraphic(const ElementState& state, Moravel::Graphics::Graphic* graphic);
    void ClearGraphics(const ElementState& state);

    PixelPoint GetPixelPosition() const;
    void SetPixelPosition(const PixelSpace& x, const PixelSpace& y);

    void LinkNeighbor(const Direction& direction, Element* neighbor);
    // Null for no link (and after the report of an invalid direction).
    Element* GetNeighbor(const Direction& direction) const;
    // Clears this element's links and every link to it.
    void UnlinkNeighbors();

    void SetInterfaceHandler(InterfaceHandlerInterface* handler, const ElementHandle& elementHandle);
    void SetFunctionHandler(const FunctionHandler& handler, const ElementHandle& elementHandle);
    void SetFunctionCallback(const FunctionCallback& callback);
    ElementHandle GetElementHandle() const { return mElementHandle; }

protected:
    // The activation every widget shares: state Active, then the interface handler, the
    // function handler and the function callback, each when set.
    void ActivateElement();
    Moravel::Graphics::GraphicList& GetGraphicList() { return mGraphics; }
    Moravel::Graphics::GraphicList& GetStateGraphicList(const ElementState& state);

private:
    void HandleActiveEvent(const InterfaceEvent& event);
    void HandleFocusedEvent(const InterfaceEvent& event);
    void HandlePointerEvent(const InterfaceEvent& event);
    Element* FindNavigationTarget(const Direction& direction) const;
    void SetLink(size_t index, Element* neighbor);
    void StoreElementHandle(const ElementHandle& elementHandle);

    Moravel::Graphics::GraphicList mGraphics;
    Moravel::Graphics::GraphicList mStateGraphics[kElementStateCount];
    Element* mNeighbors[kDirectionCount];
    // Elements with a link to this one, once per link, so destruction can clear them.
    std::vector<Element*> mLinkedFrom;
    PixelSpace mWidth;
    PixelSpace mHeight;
    InterfaceHandlerInterface* mInterfaceHandler;
    FunctionHandler mFunctionHandler;
    FunctionCallback mFunctionCallback;
    ElementHandle mElementHandle;
    ElementState mState;
};

// The focused element; reports "theFocusedElement is currently unset" and gives null when none.
Element* GetFocusedElement();
// The focused element or null, without a report.
Element* FindFocusedElement();
// A different former holder returns to Normal first; null clears the focus.
void SetFocusedElement(Element* element);

// The walk that navigation uses: from element along direction, passing over Hidden and Disabled
// elements when skip is set. Null when the walk finds no available element, also when the links
// loop without reaching one.
Element* WalkNeighbors(const Element& element, const Direction& direction, bool skip);

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
