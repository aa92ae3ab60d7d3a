#pragma once

// The small value types every interface widget shares: pixel points, navigation directions,
// element states, activation handles, interface events and the activation callback interface.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"

#include <cstddef>
#include <string>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

using Moravel::Graphics::PixelSpace;

struct PixelPoint
{
    PixelPoint() : x(0), y(0) {}
    PixelPoint(const PixelSpace& xValue, const PixelSpace& yValue) : x(xValue), y(yValue) {}

    bool operator==(const PixelPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const PixelPoint& other) const { return !(*this == other); }

    PixelSpace x;
    PixelSpace y;
};

// The value is also the index into an element's neighbour links.
enum Direction : int
{
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
};

const size_t kDirectionCount = 4;

// The value indexes an element's state graphic lists. Normal and above count as available.
enum ElementState : int
{
    Hidden = 0,
    Disabled = 1,
    Normal = 2,
    Focused = 3,
    Active = 4,
};

const size_t kElementStateCount = 5;

inline bool IsAvailableState(const ElementState& state)
{
    return state >= Normal;
}

// Given with a handler and handed back on activation; 0 means none.
using ElementHandle = Moravel::Core::uint32;

// The four navigation types share their numbers with Direction.
enum InterfaceEventType : int
{
    NavigateUp = 0,
    NavigateDown = 1,
    NavigateLeft = 2,
    NavigateRight = 3,
    ActivatePressed = 4,
    CancelReleased = 5,
    PointerMoved = 6,
    PointerDragged = 7,
    PointerPressed = 8,
    PointerReleased = 9,
    TextEntered = 10,
};

// Every event carries the pointer position of the update that made it; text is one character
// for TextEntered and empty otherwise.
struct InterfaceEvent
{
    InterfaceEvent() : type(NavigateUp) {}
    InterfaceEvent(const InterfaceEventType& eventType, const PixelPoint& eventPoint,
                   const std::string& eventText)
        : type(eventType), point(eventPoint), text(eventText)
    {
    }

    InterfaceEventType type;
    PixelPoint point;
    std::string text;
};

// An application object that wants to hear of activations. The only action sent is 0, activated.
class InterfaceHandlerInterface
{
public:
    InterfaceHandlerInterface() = default;
    virtual ~InterfaceHandlerInterface() = default;

    virtual void OnInterfaceAction(const int& action, const ElementHandle& elementHandle) = 0;
};

const int kInterfaceActionActivated = 0;

// Direction conversions. An invalid direction is reported; DirectionToIndex then gives
// kDirectionCount (which callers must not use as an index), GetOppositeDirection gives Up and
// IndexToDirection gives Up.
size_t DirectionToIndex(const Direction& direction);
Direction IndexToDirection(const size_t& index);
Direction GetOppositeDirection(const Direction& direction);

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
