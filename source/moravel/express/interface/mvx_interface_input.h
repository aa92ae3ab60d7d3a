#pragma once

// Turns the frame's raw input into interface events: six navigation actions (up, down, left,
// right, activate, cancel), the mouse pointer with its left button and, while a textbox is being
// edited, typed characters. UpdateInterface runs one input update and hands the events to the
// focused element (pointer movements also to the root of the widget tree). Main thread only.

#include "moravel/express/interface/mvx_interface_element.h"
#include "moravel/express/interface/mvx_interface_types.h"
#include "moravel/game/mv_input_action.h"

#include <deque>
#include <string>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class InterfaceInput
{
public:
    // Up, Down, Left and Right arrows; Enter and Numpad Enter; Escape.
    InterfaceInput();

    // Copies bindings and state of each action.
    void SetNavigationActions(const Moravel::Game::InputAction& up, const Moravel::Game::InputAction& down,
                              const Moravel::Game::InputAction& left, const Moravel::Game::InputAction& right,
                              const Moravel::Game::InputAction& activate,
                              const Moravel::Game::InputAction& cancel);
    // The six actions laid out one after another in the order up, down, left, right, activate, cancel.
    void SetNavigationActions(const Moravel::Game::InputAction* actions);

    // Directions no action can name (inputs whose numbers differ from device to device): fills, for up,
    // down, left and right in that order, whether each is held. Read once per Update beside the actions,
    // with the same press and repeat rules; null for none.
    using DirectionReader = void (*)(bool held[4]);
    void SetDirectionReader(DirectionReader reader) { mDirectionReader = reader; }

    // Samples the input once and queues this frame's events. While text input is on, a key that types a
    // character (a letter, a digit, the period, Space or Backspace) gives only its text: the actions are
    // read without such keys, so a menu that also moves with W, A, S, D or activates with Space neither
    // moves nor activates while the player types a name. A direction held down repeats its event,
    // first after kRepeatDelay seconds and then every kRepeatInterval, as a held arrow key does.
    void Update();
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatInterval = 0.1f;
    void PushEvent(const InterfaceEventType& type, const PixelPoint& point, const std::string& text);
    // False, with out unchanged, when the queue is empty.
    bool PopEvent(InterfaceEvent& out);
    PixelPoint GetPointerPosition() const { return mLastPointerPosition; }

    // Interface pixels = window pixels x pointerScale + pointerOffset; set by the owning scene. The offset's
    // fields are read as signed 16-bit values, so an interface can start left of or above the window.
    PixelPoint pointerOffset;
    float pointerScale;

private:
    PixelPoint ReadPointer() const;
    // The six actions without their typing keys, read while text input is on.
    void BuildTypingFreeActions();
    const Moravel::Game::InputAction& Navigation(size_t index) const;
    void QueueTextEvents(const PixelPoint& point);
    void QueueText(const char& character, const PixelPoint& point);

    Moravel::Game::InputAction mUp;
    Moravel::Game::InputAction mDown;
    Moravel::Game::InputAction mLeft;
    Moravel::Game::InputAction mRight;
    Moravel::Game::InputAction mActivate;
    Moravel::Game::InputAction mCancel;
    // Up, down, left, right, activate, cancel: copies without the keys that type.
    Moravel::Game::InputAction mTypingFree[6];
    std::deque<InterfaceEvent> mEvents;
    PixelPoint mLastPointerPosition;
    // Per direction (up, down, left, right): how long it has been held, and when it repeats next.
    float mHeldTime[4] = {};
    float mNextRepeat[4] = {};
    DirectionReader mDirectionReader = nullptr;
    // What the reader gave in the previous Update.
    bool mReaderHeld[4] = {};
};

// On exactly while a textbox is being edited; Update queues text events only then.
bool IsTextInputEnabled();
void SetTextInputEnabled(bool enabled);

// One input update, then every queued event to the focused element; pointer movements also to
// root. Pointer events while nothing holds the focus are dropped without a report.
void UpdateInterface(Element& root, InterfaceInput& input);

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
