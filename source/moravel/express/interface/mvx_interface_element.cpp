/*
 * Runs the state machine that widgets share. An event goes first to the handling for the current
 * state, Active or Focused, and then to the pointer handling, and what a widget must deal with
 * itself reaches OnUnhandledEvent. State changes go through SetState, which moves the single focus
 * shared by all elements and then lets OnStateChange switch the graphics. Neighbour links carry
 * the focus between elements, and each element also records who links to it, so that its
 * destructor can clear those links.
 */
#include "moravel/express/interface/mvx_interface_element.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"

#include <algorithm>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

namespace
{

using Moravel::Core::Error::ReportError;

// Not owned. An element stays here when it goes from Focused to Active or Normal, until another
// takes the focus, SetFocusedElement clears it or it is destroyed.
Element* theFocusedElement = nullptr;

bool IsValidState(const ElementState& state)
{
    // States are also indexes into mStateGraphics, so Hidden must stay the lowest and Active the
    // highest.
    return state >= Hidden && state <= Active;
}

// True means the state was bad and has been reported, so callers can use the result directly as
// their reason to stop.
bool ReportInvalidState(const ElementState& state)
{
    if (IsValidState(state))
    {
        return false;
    }
    ReportError(__FILE__, __LINE__, "mvxExternalError: Invalid element state(%d).", static_cast<int>(state));
    return true;
}

void WarnCannotLink(const Direction& direction)
{
    Moravel::Core::LogInternal(
        2, "mvxWarning: Attempting to link neighbor in direction(%d) - cannot perform link.\n",
        static_cast<int>(direction));
}

bool IsAvailable(const Element& element)
{
    return IsAvailableState(element.GetState());
}

} // namespace

Element::Element()
    : mNeighbors{nullptr, nullptr, nullptr, nullptr}, mWidth(0), mHeight(0), mInterfaceHandler(nullptr),
      mElementHandle(0), mState(Normal)
{
    for (Moravel::Graphics::GraphicList& stateList : mStateGraphics)
    {
        mGraphics.AddGraphic(stateList);
        stateList.SetVisible(false);
    }
    // Done by hand because SetState(Normal) would return early: mState is Normal already.
    mStateGraphics[Normal].SetVisible(true);
}

Element::~Element()
{
    if (theFocusedElement == this)
    {
        theFocusedElement = nullptr;
    }
    // Neighbours would otherwise keep pointers to a destroyed element.
    UnlinkNeighbors();
    // The state lists are members: they leave the main list before either is destroyed.
    mGraphics.ClearGraphics();
}

void Element::Render()
{
    OnRender();
}

void Element::HandleEvent(const InterfaceEvent& event)
{
    OnHandleEvent(event);
}

void Element::OnRender()
{
    mGraphics.Render();
}

void Element::Activate()
{
    ActivateElement();
}

void Element::ActivateElement()
{
    // Does nothing when the element is already Active, which lets Dropdown call ActivateElement
    // from its own OnStateChange without endless recursion.
    SetState(Active);
    // Whichever of the three handlers are set all run, in this order, and they find the state
    // already changed.
    if (nullptr != mInterfaceHandler)
    {
        mInterfaceHandler->OnInterfaceAction(kInterfaceActionActivated, mElementHandle);
    }
    if (mFunctionHandler)
    {
        mFunctionHandler(mElementHandle);
    }
    if (mFunctionCallback)
    {
        mFunctionCallback();
    }
}

bool Element::ContainsPoint(const PixelPoint& point) const
{
    // Widened to int so that position + size cannot wrap around at 65535.
    const PixelPoint position = GetPixelPosition();
    const int left = position.x;
    const int top = position.y;
    // The borders are outside on all four sides: with left 10 and width 5, x from 11 to 14 hits
    // while 10 and 15 miss. A size of zero contains no point.
    return left < point.x && point.x < left + mWidth && top < point.y && point.y < top + mHeight;
}

bool Element::CanLinkNeighbor(const Direction& /*direction*/) const
{
    // LinkNeighbor asks both ends, so an override can refuse links made from either side.
    return true;
}

void Element::OnStateChange(const ElementState& newState)
{
    for (Moravel::Graphics::GraphicList& stateList : mStateGraphics)
    {
        stateList.SetVisible(false);
    }
    if (IsValidState(newState))
    {
        mStateGraphics[newState].SetVisible(true);
    }
    // Hiding the main list also hides graphics added to it directly, outside the state lists.
    mGraphics.SetVisible(newState != Hidden);
}

void Element::OnHandleEvent(const InterfaceEvent& event)
{
    // Only one branch runs per event. An ActivatePressed that takes the element from Active to
    // Focused therefore does not reach HandleFocusedEvent, which would activate it again.
    if (Active == mState)
    {
        HandleActiveEvent(event);
    }
    else if (Focused == mState)
    {
        HandleFocusedEvent(event);
    }
    HandlePointerEvent(event);
}

void Element::OnUnhandledEvent(const InterfaceEvent& /*event*/) {}

void Element::HandleActiveEvent(const InterfaceEvent& event)
{
    if (ActivatePressed == event.type || CancelReleased == event.type)
    {
        SetState(Focused);
    }
    else if ((PointerMoved == event.type || PointerPressed == event.type) && !ContainsPoint(event.point))
    {
        SetState(Focused);
    }
    // An event that ended Active is used up and not passed to the widget.
    if (Active == mState)
    {
        OnUnhandledEvent(event);
    }
}

void Element::HandleFocusedEvent(const InterfaceEvent& event)
{
    // The navigation events must be consecutive and share their values with Direction, because the
    // type is cast to a direction below.
    if (event.type >= NavigateUp && event.type <= NavigateRight)
    {
        const Direction direction = static_cast<Direction>(event.type);
        // Null means no link or nothing available that way, and the focus then stays where it is.
        Element* target = FindNavigationTarget(direction);
        if (nullptr != target)
        {
            SetState(Normal);
            target->SetState(Focused);
        }
        else if (nullptr == mNeighbors[direction] && nullptr == mNeighbors[GetOppositeDirection(direction)])
        {
            // A widget hears navigation only along an axis on which it has no neighbours at all.
            OnUnhandledEvent(event);
        }
    }
    if (ActivatePressed == event.type)
    {
        Activate();
    }
}

void Element::HandlePointerEvent(const InterfaceEvent& event)
{
    // An Active element has had the event from HandleActiveEvent, so a release does not end Active
    // here.
    if (Hidden == mState || Disabled == mState || Active == mState)
    {
        return;
    }
    if (ContainsPoint(event.point))
    {
        // With nothing focused there is no press or hover to compare with: the event is dropped.
        const Element* focused = FindFocusedElement();
        if (nullptr == focused)
        {
            return;
        }
        // Hovering takes the focus unless the focused element is Active, so an open dropdown is
        // not closed by the pointer crossing another widget.
        if (PointerMoved == event.type && Active != focused->GetState())
        {
            SetState(Focused);
        }
        if (PointerPressed == event.type)
        {
            SetState(Active);
        }
    }
    if (PointerReleased == event.type)
    {
        SetState(Focused);
    }
}

Element* Element::FindNavigationTarget(const Direction& direction) const
{
    Element* neighbor = mNeighbors[direction];
    // A missing link and an available neighbour are both final answers; only an unavailable
    // neighbour starts a walk onward from it.
    if (nullptr == neighbor || IsAvailable(*neighbor))
    {
        return neighbor;
    }
    return WalkNeighbors(*neighbor, direction, true);
}

void Element::SetState(const ElementState& newState)
{
    // Ignoring an unchanged state also ends the mutual calls between SetState and
    // SetFocusedElement.
    if (newState == mState || ReportInvalidState(newState))
    {
        return;
    }
    // Stored before anyone is told, so nested calls see the new state. When B takes the focus from
    // A, B's state is set, A goes to Normal, the focus pointer moves to B, and B's OnStateChange
    // runs last. A column screen relies on that order to pass its focus on from there.
    mState = newState;
    if (Focused == newState)
    {
        SetFocusedElement(this);
    }
    OnStateChange(newState);
}

void Element::SetSize(const PixelSpace& width, const PixelSpace& height)
{
    mWidth = width;
    mHeight = height;
}

void Element::AddGraphic(Moravel::Graphics::Graphic& graphic)
{
    mGraphics.AddGraphic(graphic);
}

void Element::AddManagedGraphic(Moravel::Graphics::Graphic* graphic)
{
    mGraphics.AddManagedGraphic(graphic);
}

void Element::ClearGraphics()
{
    mGraphics.ClearGraphics();
}

void Element::AddGraphic(const ElementState& state, Moravel::Graphics::Graphic& graphic)
{
    GetStateGraphicList(state).AddGraphic(graphic);
}

void Element::AddManagedGraphic(const ElementState& state, Moravel::Graphics::Graphic* graphic)
{
    GetStateGraphicList(state).AddManagedGraphic(graphic);
}

void Element::ClearGraphics(const ElementState& state)
{
    GetStateGraphicList(state).ClearGraphics();
}

Moravel::Graphics::GraphicList& Element::GetStateGraphicList(const ElementState& state)
{
    // A bad state still yields a usable list. Graphics that land in the Hidden list do not show,
    // as OnStateChange hides the whole element in that state.
    return ReportInvalidState(state) ? mStateGraphics[Hidden] : mStateGraphics[state];
}

PixelPoint Element::GetPixelPosition() const
{
    // The graphic list holds the only copy of the position, so drawing and hit testing cannot
    // drift apart.
    const Moravel::Math::Vector2& position = mGraphics.GetPosition();
    return PixelPoint(Moravel::Core::UnsignedCast<PixelSpace>(position.x),
                      Moravel::Core::UnsignedCast<PixelSpace>(position.y));
}

void Element::SetPixelPosition(const PixelSpace& x, const PixelSpace& y)
{
    mGraphics.SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void Element::LinkNeighbor(const Direction& direction, Element* neighbor)
{
    const Direction opposite = GetOppositeDirection(direction);
    if (!CanLinkNeighbor(direction))
    {
        WarnCannotLink(direction);
        return;
    }
    const size_t index = DirectionToIndex(direction);
    if (index >= kDirectionCount)
    {
        return;
    }
    if (nullptr == neighbor)
    {
        // The former neighbour keeps its link back.
        SetLink(index, nullptr);
        return;
    }
    // Checked before any link changes, so a refusal leaves both elements as they were.
    if (!neighbor->CanLinkNeighbor(opposite))
    {
        WarnCannotLink(direction);
        return;
    }
    SetLink(index, neighbor);
    // An occupied link back is left alone, so links can be one-way: if B's Up already leads to C,
    // linking A down to B leaves B's Up at C.
    if (nullptr == neighbor->mNeighbors[opposite])
    {
        neighbor->SetLink(static_cast<size_t>(opposite), this);
    }
}

Element* Element::GetNeighbor(const Direction& direction) const
{
    const size_t index = DirectionToIndex(direction);
    return (index < kDirectionCount) ? mNeighbors[index] : nullptr;
}

void Element::SetLink(size_t index, Element* neighbor)
{
    Element* former = mNeighbors[index];
    if (nullptr != former)
    {
        std::vector<Element*>& backLinks = former->mLinkedFrom;
        // The entry must exist, since erasing the end iterator is undefined. Changing mNeighbors
        // only through SetLink keeps one mLinkedFrom entry per link. Just one entry is erased,
        // because the same element may link here in two directions.
        backLinks.erase(std::find(backLinks.begin(), backLinks.end(), this));
    }
    mNeighbors[index] = neighbor;
    if (nullptr != neighbor)
    {
        neighbor->mLinkedFrom.push_back(this);
    }
}

void Element::UnlinkNeighbors()
{
    for (size_t index = 0; index < kDirectionCount; ++index)
    {
        SetLink(index, nullptr);
    }
    // Each cleared link removes one entry of mLinkedFrom.
    while (!mLinkedFrom.empty())
    {
        // Clears every direction in which this element links here, so one linked both ways along
        // an axis is finished in one pass.
        Element* from = mLinkedFrom.back();
        for (size_t index = 0; index < kDirectionCount; ++index)
        {
            if (from->mNeighbors[index] == this)
            {
                from->SetLink(index, nullptr);
            }
        }
    }
}

void Element::SetInterfaceHandler(InterfaceHandlerInterface* handler, const ElementHandle& elementHandle)
{
    if (nullptr != mInterfaceHandler)
    {
        ReportError(__FILE__, __LINE__,
                    "mvxError: ?? The InterfaceHandler has already been set on this Element.");
    }
    // A second handler is reported but still replaces the first.
    mInterfaceHandler = handler;
    StoreElementHandle(elementHandle);
}

void Element::SetFunctionHandler(const FunctionHandler& handler, const ElementHandle& elementHandle)
{
    if (mFunctionHandler)
    {
        ReportError(__FILE__, __LINE__,
                    "mvxError: ?? The FunctionHandler has already been set on this Element.");
    }
    mFunctionHandler = handler;
    StoreElementHandle(elementHandle);
}

void Element::SetFunctionCallback(const FunctionCallback& callback)
{
    if (mFunctionCallback)
    {
        ReportError(__FILE__, __LINE__,
                    "mvxError: ?? The FunctionCallback has already been set on this Element.");
    }
    mFunctionCallback = callback;
}

void Element::StoreElementHandle(const ElementHandle& elementHandle)
{
    // Both handler kinds share one handle, and 0 counts as not yet set. Storing 3 after 5 is
    // reported, and 3 is kept.
    if (0 != mElementHandle && elementHandle != mElementHandle)
    {
        ReportError(__FILE__, __LINE__,
                    "mvxError: Expected elementHandle %d to match previous elementHandle: %d.",
                    static_cast<int>(elementHandle), static_cast<int>(mElementHandle));
    }
    mElementHandle = elementHandle;
}

Element* GetFocusedElement()
{
    if (nullptr == theFocusedElement)
    {
        // The report is the only difference from FindFocusedElement: null is still returned, so
        // callers must check.
        ReportError(__FILE__, __LINE__, "mvxError: theFocusedElement is currently unset.");
    }
    return theFocusedElement;
}

Element* FindFocusedElement()
{
    return theFocusedElement;
}

void SetFocusedElement(Element* element)
{
    if (nullptr != theFocusedElement && element != theFocusedElement)
    {
        // The former holder returns to Normal while it is still the recorded focus. The new
        // element's state is not touched here, as SetState has set it before calling. Null simply
        // clears the focus.
        theFocusedElement->SetState(Normal);
    }
    theFocusedElement = element;
}

Element* WalkNeighbors(const Element& element, const Direction& direction, bool skip)
{
    Element* next = element.GetNeighbor(direction);
    // Without skip the direct neighbour is returned whatever its state.
    if (nullptr == next || !skip || IsAvailable(*next))
    {
        return next;
    }
    // Floyd's cycle test: the fast walker visits every element in order, the slow one meets it
    // only when the links loop through unavailable elements.
    const Element* slow = next;
    for (;;)
    {
        for (int stride = 0; stride < 2; ++stride)
        {
            next = next->GetNeighbor(direction);
            // Ends at the first available element, or with null where the chain stops.
            if (nullptr == next || IsAvailable(*next))
            {
                return next;
            }
        }
        // Never null, because it only follows links the fast walker has already passed. If
        // unavailable A and B link to each other, both start at A; after one round slow is at B
        // and next at A, and after the second both are at A, so the walk gives up.
        slow = slow->GetNeighbor(direction);
        if (slow == next)
        {
            return nullptr;
        }
    }
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
