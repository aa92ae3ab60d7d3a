/*
 * Turns the framework's polled input state into the fields ImGui reads, before each
 * ImGui::NewFrame. FeedImGuiInput writes the display size and frame time, passes the same ImGuiIO
 * to the mouse and key helpers, and last queues the characters GetTypedCharacters builds. Held
 * keys and typed text travel separately: the first come from IsKeyDown, the second from
 * IsKeyPressed. Two tables decide which symbols can be typed and which keys ImGui can look up for
 * navigation and shortcuts.
 */
#include "moravel/game/diagnostics/mv_imgui_input.h"

#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/game/mv_game_input.h"

#include <algorithm>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{
namespace
{

using Application::Key;
namespace AppInput = Application::Input;

// ImGui asserts on a frame time that is not positive.
const float kSmallestDeltaTime = 1.0e-6f;

// Gives plain, or shifted while Shift is held; the same character in both makes the key ignore
// Shift.
struct KeyCharacter
{
    Key key;
    char plain;
    char shifted;
};

// Keys that type a character; listed in the order their characters are added.
const KeyCharacter kSymbolKeys[] = {
    {Application::Space, ' ', ' '},
    {Application::Period, '.', '.'},
    {Application::NumpadPeriod, '.', '.'},
    {Application::Minus, '-', '_'},
    {Application::Plus, '=', '+'},
    {Application::NumpadAdd, '+', '+'},
    {Application::NumpadSubtract, '-', '-'},
    {Application::NumpadMultiply, '*', '*'},
    {Application::NumpadDivide, '/', '/'},
    {Application::Slash, '/', '/'},
    {Application::Backslash, '\\', '\\'},
    {Application::LeftBracket, '[', '{'},
    {Application::RightBracket, ']', '}'},
};

struct NavigationKey
{
    ImGuiKey_ imguiKey;
    Key key;
};

// The letters serve ImGui's text shortcuts, such as Ctrl+C and Ctrl+V. A key left out still
// reaches KeysDown, but ImGui can't look it up by its own key name.
const NavigationKey kKeyMap[] = {
    {ImGuiKey_Tab, Application::Tab},
    {ImGuiKey_LeftArrow, Application::LeftArrow},
    {ImGuiKey_RightArrow, Application::RightArrow},
    {ImGuiKey_UpArrow, Application::UpArrow},
    {ImGuiKey_DownArrow, Application::DownArrow},
    {ImGuiKey_PageUp, Application::PageUp},
    {ImGuiKey_PageDown, Application::PageDown},
    {ImGuiKey_Home, Application::Home},
    {ImGuiKey_End, Application::End},
    {ImGuiKey_Insert, Application::Insert},
    {ImGuiKey_Delete, Application::Delete},
    {ImGuiKey_Backspace, Application::Backspace},
    {ImGuiKey_Space, Application::Space},
    {ImGuiKey_Enter, Application::Enter},
    {ImGuiKey_Escape, Application::Escape},
    {ImGuiKey_KeyPadEnter, Application::NumpadEnter},
    {ImGuiKey_A, Application::A},
    {ImGuiKey_C, Application::C},
    {ImGuiKey_V, Application::V},
    {ImGuiKey_X, Application::X},
    {ImGuiKey_Y, Application::Y},
    {ImGuiKey_Z, Application::Z},
};

Key KeyAt(int code) { return static_cast<Key>(code); }

void FeedMouse(ImGuiIO& io)
{
    // When ImGui moves the cursor itself, its position goes out to the framework; reading the old
    // position back here would undo the move.
    if (io.WantSetMousePos)
    {
        Input::SetMousePosition(Math::Vector2(io.MousePos.x, io.MousePos.y));
    }
    else
    {
        const Math::Vector2 position = Input::GetMousePosition();
        io.MousePos = ImVec2(position.x, position.y);
    }
    io.MouseWheel = AppInput::GetMouseWheelDelta();
    io.MouseDown[0] = AppInput::IsKeyDown(Application::LeftMouse);
    io.MouseDown[1] = AppInput::IsKeyDown(Application::RightMouse);
    io.MouseDown[2] = AppInput::IsKeyDown(Application::Mouse3);
}

void FeedKeys(ImGuiIO& io)
{
    io.KeyAlt = AppInput::IsKeyDown(Application::Alt);
    io.KeyCtrl = AppInput::IsKeyDown(Application::Control);
    io.KeyShift = AppInput::IsKeyDown(Application::Shift);
    // The framework's code is the index, so KeyCount must not exceed the size of KeysDown.
    for (int code = 0; code < Application::KeyCount; ++code)
    {
        io.KeysDown[code] = AppInput::IsKeyDown(KeyAt(code));
    }
    for (const NavigationKey& entry : kKeyMap)
    {
        io.KeyMap[entry.imguiKey] = entry.key;
    }
}

} // namespace

// Digits come first, then letters, then symbols in table order, whichever key went down first: B,
// 2 and Minus pressed in one frame without Shift give 2b-.
std::string GetTypedCharacters()
{
    std::string typed;
    const bool shift = AppInput::IsKeyDown(Application::Shift);
    for (int digit = 0; digit < 10; ++digit)
    {
        const char character = static_cast<char>('0' + digit);
        // Adding the digit relies on consecutive key codes for 0 to 9, here and on the numpad; the
        // letters below need the same from A to Z.
        if (AppInput::IsKeyPressed(KeyAt(Application::Key0 + digit)))
        {
            typed += character;
        }
        if (AppInput::IsKeyPressed(KeyAt(Application::Numpad0 + digit)))
        {
            typed += character;
        }
    }
    for (int letter = 0; letter < 26; ++letter)
    {
        if (AppInput::IsKeyPressed(KeyAt(Application::A + letter)))
        {
            typed += static_cast<char>((shift ? 'A' : 'a') + letter);
        }
    }
    for (const KeyCharacter& entry : kSymbolKeys)
    {
        if (AppInput::IsKeyPressed(entry.key))
        {
            typed += shift ? entry.shifted : entry.plain;
        }
    }
    return typed;
}

void FeedImGuiInput(ImGuiIO& io, float deltaTime)
{
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    io.DisplaySize = ImVec2(static_cast<float>(Graphics::ScreenWidth()), static_cast<float>(Graphics::ScreenHeight()));
    io.DeltaTime = std::max(deltaTime, kSmallestDeltaTime);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    FeedMouse(io);
    FeedKeys(io);
    for (char character : GetTypedCharacters())
    {
        // Going through unsigned char keeps a negative char from widening into a huge code point.
        io.AddInputCharacter(static_cast<unsigned>(static_cast<unsigned char>(character)));
    }
}

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
