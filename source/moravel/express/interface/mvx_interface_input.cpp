/*
 * Samples the keys, an optional direction reader and the mouse once per frame, queues the
 * resulting events, and then empties that queue into the focused element. Update works with one
 * pointer position and queues text first, then directions, activate and cancel, then the pointer.
 * A text input flag shared by all InterfaceInput objects decides whether the full navigation
 * actions or copies stripped of typing keys are read. Those copies must be rebuilt whenever the
 * actions change. Dispatch starts after sampling has finished, so a handler that switches the flag
 * affects the next Update.
 */
#include "moravel/express/interface/mvx_interface_input.h"

#include "moravel/application/mv_input.h"
#include "moravel/game/mv_game_input.h"

#include <algorithm>
#include <utility>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

namespace
{

using Moravel::Application::Key;
using Moravel::Game::Input::IsKeyDown;
using Moravel::Game::Input::IsKeyPressed;
using Moravel::Game::Input::IsKeyReleased;

bool sTextInputEnabled = false;

// A pointer left or above the window gives 0, never a position wrapped around to 65535.
PixelSpace ToPixel(float value)
{
    // Clamping comes before the cast, since converting a float outside the target's range is
    // undefined; the fraction is dropped, so 12.9 becomes 12.
    return static_cast<PixelSpace>(std::clamp(value, 0.0f, 65535.0f));
}

bool IsPointerEvent(const InterfaceEventType& type)
{
    // A range test: the pointer event types must stay together between these two enumerators, with
    // no other type among them.
    return type >= PointerMoved && type <= PointerReleased;
}

// The character a textbox takes from a typed key; '\0' for keys that type none.
char TypedCharacter(const Moravel::Application::Input::TypedKey& typed)
{
    const Key key = typed.key;
    if (key >= Key::A && key <= Key::Z)
    {
        // Shift and Caps Lock cancel each other out, so C with both gives 'a' + 2, a small c. The
        // sum needs the letter keys to be numbered without gaps.
        return static_cast<char>((typed.shift != typed.capsLock ? 'A' : 'a') + (key - Key::A));
    }
    if (key >= Key::Key0 && key <= Key::Key9)
    {
        return static_cast<char>('0' + (key - Key::Key0));
    }
    if (key >= Key::Numpad0 && key <= Key::Numpad9)
    {
        return static_cast<char>('0' + (key - Key::Numpad0));
    }
    switch (key)
    {
    case Key::Period:
    case Key::NumpadPeriod:
        return '.';
    case Key::Space:
        return ' ';
    case Key::Backspace:
        return '\b';
    default:
        return '\0';
    }
}

// The action without the keys TypedCharacter turns into text.
void RemoveTypingKeys(Moravel::Game::InputAction& action)
{
    // These ranges and the list below must match TypedCharacter: a bound key missing here would
    // type and navigate at once, and one listed only here would do neither during text input.
    const std::pair<Key, Key> ranges[] = {
        {Key::A, Key::Z},
        {Key::Key0, Key::Key9},
        {Key::Numpad0, Key::Numpad9},
    };
    for (const auto& range : ranges)
    {
        for (int key = range.first; key <= range.second; ++key)
        {
            action.RemoveKeyBinding(static_cast<Key>(key));
        }
    }
    for (const Key key : {Key::Period, Key::NumpadPeriod, Key::Space, Key::Backspace})
    {
        action.RemoveKeyBinding(key);
    }
}

} // namespace

InterfaceInput::InterfaceInput()
    : pointerScale(1.0f), mUp(Key::UpArrow), mDown(Key::DownArrow), mLeft(Key::LeftArrow),
      mRight(Key::RightArrow), mActivate(Key::Enter), mCancel(Key::Escape)
{
    // Bound before the copies are made, so Numpad Enter activates during text input too.
    mActivate.AddKeyBinding(Key::NumpadEnter);
    BuildTypingFreeActions();
}

void InterfaceInput::BuildTypingFreeActions()
{
    const Moravel::Game::InputAction* actions[] = {&mUp, &mDown, &mLeft, &mRight, &mActivate, &mCancel};
    for (size_t index = 0; index < 6; ++index)
    {
        // Copy first, then strip, so the full action keeps its keys for when text input is off.
        mTypingFree[index] = *actions[index];
        RemoveTypingKeys(mTypingFree[index]);
    }
}

const Moravel::Game::InputAction& InterfaceInput::Navigation(size_t index) const
{
    const Moravel::Game::InputAction* actions[] = {&mUp, &mDown, &mLeft, &mRight, &mActivate, &mCancel};
    return sTextInputEnabled ? mTypingFree[index] : *actions[index];
}

void InterfaceInput::SetNavigationActions(const Moravel::Game::InputAction& up,
                                          const Moravel::Game::InputAction& down,
                                          const Moravel::Game::InputAction& left,
                                          const Moravel::Game::InputAction& right,
                                          const Moravel::Game::InputAction& activate,
                                          const Moravel::Game::InputAction& cancel)
{
    mUp = up;
    mDown = down;
    mLeft = left;
    mRight = right;
    mActivate = activate;
    mCancel = cancel;
    BuildTypingFreeActions();
}

void InterfaceInput::SetNavigationActions(const Moravel::Game::InputAction* actions)
{
    // Reads actions[0] to actions[5], so the pointer must not be null and must lead to six
    // actions.
    SetNavigationActions(actions[0], actions[1], actions[2], actions[3], actions[4], actions[5]);
}

PixelPoint InterfaceInput::ReadPointer() const
{
    // With a scale of 0.5 and an offset field of 65526, read as -10, a mouse x of 100 gives 100 x
    // 0.5 - 10 = 40.
    const Moravel::Math::Vector2 mouse = Moravel::Game::Input::GetMousePosition();
    // The offset is signed in two's complement: a window wider than the interface starts left of it.
    return PixelPoint(ToPixel(mouse.x * pointerScale + static_cast<float>(static_cast<Moravel::Core::int16>(pointerOffset.x))),
                      ToPixel(mouse.y * pointerScale + static_cast<float>(static_cast<Moravel::Core::int16>(pointerOffset.y))));
}

void InterfaceInput::Update()
{
    const PixelPoint point = ReadPointer();
    // Text goes in ahead of the actions, so a letter and Enter from the same frame arrive as text
    // and then activation.
    if (sTextInputEnabled)
    {
        QueueTextEvents(point);
    }

    const std::pair<const Moravel::Game::InputAction*, InterfaceEventType> directions[] = {
        {&Navigation(0), NavigateUp},
        {&Navigation(1), NavigateDown},
        {&Navigation(2), NavigateLeft},
        {&Navigation(3), NavigateRight},
    };
    const float frameTime = mvImplementation::GetInputFrameTime();
    bool readerHeld[4] = {};
    if (mDirectionReader != nullptr)
    {
        mDirectionReader(readerHeld);
    }
    for (size_t index = 0; index < 4; ++index)
    {
        const Moravel::Game::InputAction& action = *directions[index].first;
        // The reader tells only held or not, so a press is found by comparing with the previous
        // Update.
        const bool readerPressed = readerHeld[index] && !mReaderHeld[index];
        mReaderHeld[index] = readerHeld[index];
        // One event when either goes down while the other is up; holding both repeats once.
        if (action.IsPressed() || (readerPressed && !action.IsDown()))
        {
            PushEvent(directions[index].second, point, std::string());
            mHeldTime[index] = 0.0f;
            mNextRepeat[index] = kRepeatDelay;
            continue;
        }
        if (!action.IsDown() && !readerHeld[index])
        {
            mHeldTime[index] = 0.0f;
            continue;
        }
        // Time counts from the press. With frames of 0.25 s the second one reaches 0.5 and
        // repeats, moving the next repeat to 0.6; the third reaches 0.75, sends one event and
        // moves it past 0.7 to 0.8.
        mHeldTime[index] += frameTime;
        if (mHeldTime[index] >= mNextRepeat[index])
        {
            PushEvent(directions[index].second, point, std::string());
            // One repeat a frame at most, however long the frame was.
            while (mNextRepeat[index] <= mHeldTime[index])
            {
                mNextRepeat[index] += kRepeatInterval;
            }
        }
    }
    if (Navigation(4).IsPressed())
    {
        PushEvent(ActivatePressed, point, std::string());
    }
    // Cancel acts when it is let go, the others when they go down.
    if (Navigation(5).IsReleased())
    {
        PushEvent(CancelReleased, point, std::string());
    }

    // Movement is queued before the button events, so a click on a new spot is handled after the
    // move to it.
    if (point != mLastPointerPosition)
    {
        PushEvent(IsKeyDown(Key::LeftMouse) ? PointerDragged : PointerMoved, point, std::string());
        mLastPointerPosition = point;
    }
    if (IsKeyPressed(Key::LeftMouse))
    {
        PushEvent(PointerPressed, point, std::string());
    }
    if (IsKeyReleased(Key::LeftMouse))
    {
        PushEvent(PointerReleased, point, std::string());
    }
}

void InterfaceInput::QueueTextEvents(const PixelPoint& point)
{
    // In the order typed: a slow frame may hold several keys, each pressed and let go within it.
    const int count = Moravel::Application::Input::GetTypedKeyCount();
    for (int index = 0; index < count; ++index)
    {
        const char character = TypedCharacter(Moravel::Application::Input::GetTypedKey(index));
        if (character != '\0')
        {
            QueueText(character, point);
        }
    }
}

void InterfaceInput::QueueText(const char& character, const PixelPoint& point)
{
    PushEvent(TextEntered, point, std::string(1, character));
}

void InterfaceInput::PushEvent(const InterfaceEventType& type, const PixelPoint& point,
                               const std::string& text)
{
    mEvents.emplace_back(type, point, text);
}

bool InterfaceInput::PopEvent(InterfaceEvent& out)
{
    if (mEvents.empty())
    {
        return false;
    }
    out = std::move(mEvents.front());
    mEvents.pop_front();
    return true;
}

bool IsTextInputEnabled()
{
    return sTextInputEnabled;
}

void SetTextInputEnabled(bool enabled)
{
    sTextInputEnabled = enabled;
}

void UpdateInterface(Element& root, InterfaceInput& input)
{
    input.Update();
    InterfaceEvent event;
    // Handlers run inside this loop, so an event they push into this input is handled in the same
    // call.
    while (input.PopEvent(event))
    {
        // A pointer event has nobody to go to while nothing holds the focus; any other event then
        // is the application's error and is reported.
        Element* focused = IsPointerEvent(event.type) ? FindFocusedElement() : GetFocusedElement();
        // The focus is looked up for each event because a handler may move it; the events that
        // follow go to the new holder.
        if (nullptr == focused)
        {
            continue;
        }
        focused->HandleEvent(event);
        // Dragging is a separate type and stays with the focused element; only plain movement is
        // passed on to root.
        if (PointerMoved == event.type)
        {
            root.HandleEvent(event);
        }
    }
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
