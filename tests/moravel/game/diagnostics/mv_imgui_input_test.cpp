/*
 * Tests how the framework's key and mouse state reaches ImGui. GetTypedCharacters turns keys that
 * went down in the current pass into text, and BeginImGuiFrame copies display size, frame time,
 * pointer, buttons, keys and text into ImGuiIO. The capture queries then tell whether ImGui wants
 * the input. A press is the difference between two passes, so UpdateInputState has to run before
 * the keys are set. The state is global and is reset around the character tests.
 */
#include "imgui_test_harness.h"
#include "moravel/game/diagnostics/mv_imgui_input.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace
{

namespace Diagnostics = DiagnosticsTest::Diagnostics;
namespace Input = DiagnosticsTest::Input;
using DiagnosticsTest::ImGuiHarness;
using DiagnosticsTest::ResetInput;
using Moravel::Application::Key;
namespace App = Moravel::Application;

// Characters typed in a frame in which the keys went down, with Shift held or not.
std::string TypedBy(std::initializer_list<Key> keys, bool shift)
{
    // Leaves all keys up in the previous state, so the keys set below count as pressed in this
    // frame. The text must be read before the second reset clears them.
    ResetInput();
    Input::UpdateInputState();
    if (shift)
    {
        Input::SetKeyDown(App::Shift);
    }
    for (Key key : keys)
    {
        Input::SetKeyDown(key);
    }
    const std::string typed = Diagnostics::GetTypedCharacters();
    ResetInput();
    return typed;
}

TEST(ImGuiInputCharacters, KeysPressedThisFrameTypeTheirCharacters)
{
    struct Case
    {
        Key key;
        bool shift;
        const char* typed;
    };
    // Shift changes letters, minus, plus and the brackets, but leaves digits, slash and period as
    // they are. Keys with an empty string type nothing.
    const Case cases[] = {
        {App::A, false, "a"},
        {App::A, true, "A"},
        {App::Z, true, "Z"},
        {App::Key1, true, "1"},
        {App::Numpad7, false, "7"},
        {App::Minus, false, "-"},
        {App::Minus, true, "_"},
        {App::Plus, false, "="},
        {App::Plus, true, "+"},
        {App::LeftBracket, true, "{"},
        {App::RightBracket, false, "]"},
        {App::RightBracket, true, "}"},
        {App::Slash, true, "/"},
        {App::Backslash, false, "\\"},
        {App::Space, false, " "},
        {App::Period, true, "."},
        {App::NumpadPeriod, false, "."},
        {App::NumpadAdd, false, "+"},
        {App::NumpadSubtract, false, "-"},
        {App::NumpadMultiply, false, "*"},
        {App::NumpadDivide, false, "/"},
        {App::Comma, false, ""},
        {App::Colon, true, ""},
        {App::Quote, false, ""},
        {App::Tilde, true, ""},
        {App::Enter, false, ""},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(entry.typed, TypedBy({entry.key}, entry.shift))
            << "key " << entry.key << " shift " << entry.shift;
    }
}

TEST(ImGuiInputCharacters, DigitsComeBeforeLettersAndSymbols)
{
    // The output order is fixed and does not follow the order of the presses. Both zero keys come
    // first, then both one keys, then the letter and the symbol.
    EXPECT_EQ("0011b-",
              TypedBy({App::Minus, App::B, App::Numpad1, App::Key1, App::Numpad0, App::Key0}, false));
}

TEST(ImGuiInputCharacters, AKeyHeldDownTypesOnlyOnce)
{
    ResetInput();
    Input::UpdateInputState();
    Input::SetKeyDown(App::Q);
    EXPECT_EQ("q", Diagnostics::GetTypedCharacters());
    // Q is still down after the roll-over, but it was down in the previous state as well and so is
    // no new press.
    Input::UpdateInputState();
    EXPECT_EQ("", Diagnostics::GetTypedCharacters());
    ResetInput();
}

TEST(ImGuiInputFeed, FrameGetsDisplayMouseModifiersKeysAndText)
{
    ImGuiHarness harness(800, 600);
    ImGuiIO& io = ImGui::GetIO();
    // Read inside the frame, because ImGui sets the wheel back to zero when the frame ends. The
    // movement of 240 arrives as 2 steps, 120 to a step.
    float wheel = 0.0f;
    harness.Frame([&wheel, &io]() { wheel = io.MouseWheel; },
                  []()
                  {
                      Input::OnMouseMove(120, 45);
                      Input::OnMouseWheel(240);
                      Input::SetKeyDown(App::RightMouse);
                      Input::SetKeyDown(App::Control);
                      Input::SetKeyDown(App::Shift);
                      Input::SetKeyDown(App::A);
                      Input::SetKeyDown(App::Minus);
                  });
    EXPECT_EQ(800.0f, io.DisplaySize.x);
    EXPECT_EQ(600.0f, io.DisplaySize.y);
    EXPECT_FLOAT_EQ(1.0f / 60.0f, io.DeltaTime);
    EXPECT_EQ(1.0f, io.DisplayFramebufferScale.x);
    EXPECT_TRUE(io.ConfigWindowsMoveFromTitleBarOnly);
    EXPECT_EQ(120.0f, io.MousePos.x);
    EXPECT_EQ(45.0f, io.MousePos.y);
    EXPECT_EQ(2.0f, wheel);
    // ImGui numbers the buttons left, right, middle.
    EXPECT_FALSE(io.MouseDown[0]);
    EXPECT_TRUE(io.MouseDown[1]);
    EXPECT_FALSE(io.MouseDown[2]);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeyShift);
    EXPECT_FALSE(io.KeyAlt);
    // KeysDown is indexed by the framework's own key codes, and KeyMap tells ImGui which code
    // stands for which of its keys.
    EXPECT_TRUE(io.KeysDown[App::A]);
    EXPECT_TRUE(io.KeysDown[App::Minus]);
    EXPECT_FALSE(io.KeysDown[App::B]);
    EXPECT_EQ(App::NumpadEnter, io.KeyMap[ImGuiKey_KeyPadEnter]);
    EXPECT_EQ(App::Tab, io.KeyMap[ImGuiKey_Tab]);
    EXPECT_EQ(App::Z, io.KeyMap[ImGuiKey_Z]);

    // Text typed into a focused field arrives as the characters of the pressed keys.
    static char text[32] = "";
    static bool focused = false;
    auto field = []()
    {
        ImGui::Begin("Typing");
        // Focus is requested once and takes effect in a following frame, hence the frame without
        // input before the typing. The flag and the buffer are static so that the lambda needs no
        // captures and the text lasts between frames.
        if (!focused)
        {
            ImGui::SetKeyboardFocusHere();
            focused = true;
        }
        ImGui::InputText("##field", text, sizeof(text));
        ImGui::End();
    };
    // Releases the keys of the first part. A and Minus can then be pressed anew, and Control, with
    // which ImGui ignores typed text, is up.
    harness.Frame(field, []() { Input::ClearInputState(); });
    harness.Frame(field);
    harness.Frame(field,
                  []()
                  {
                      Input::SetKeyDown(App::Shift);
                      Input::SetKeyDown(App::A);
                      Input::SetKeyDown(App::Minus);
                  });
    // The keys are still held here, so this frame must add no second "A_".
    harness.Frame(field);
    EXPECT_STREQ("A_", text);
    EXPECT_TRUE(Diagnostics::IsCapturingKeyboard());
    EXPECT_TRUE(Diagnostics::IsCapturingInput());
}

TEST(ImGuiInputFeed, PointerOverAWindowIsCapturedAndElsewhereNot)
{
    ImGuiHarness harness(800, 600);
    auto window = []()
    {
        // Covers 100 to 300 across and 100 to 200 down, so the pointer at 150, 150 is inside and
        // at 600, 500 outside.
        ImGui::SetNextWindowPos(ImVec2(100.0f, 100.0f));
        ImGui::SetNextWindowSize(ImVec2(200.0f, 100.0f));
        ImGui::Begin("Capture");
        ImGui::End();
    };
    harness.Frame(window, []() { Input::OnMouseMove(150, 150); });
    // ImGui decides about capture at the start of a frame, from the windows of the frame before,
    // so the window must already have been submitted once.
    harness.Frame(window);
    EXPECT_TRUE(Diagnostics::IsCapturingMouse());
    EXPECT_FALSE(Diagnostics::IsCapturingKeyboard());
    EXPECT_TRUE(Diagnostics::IsCapturingInput());

    harness.Frame(window, []() { Input::OnMouseMove(600, 500); });
    harness.Frame(window);
    EXPECT_FALSE(Diagnostics::IsCapturingMouse());
    EXPECT_FALSE(Diagnostics::IsCapturingInput());
}

TEST(ImGuiInputFeed, AFrameThatIsNeverRenderedIsClosedByTheNextOne)
{
    ImGuiHarness harness;
    const int before = ImGui::GetFrameCount();
    Input::UpdateInputState();
    Diagnostics::BeginImGuiFrame(0.01f);
    // Has to end the open frame first, as ImGui does not allow a new frame inside another. Both
    // frames count, which makes the difference 2.
    Diagnostics::BeginImGuiFrame(0.01f);
    EXPECT_EQ(before + 2, ImGui::GetFrameCount());
    // Without a graphics context the frame ends and nothing is drawn.
    Diagnostics::RenderImGui();
    EXPECT_FALSE(harness.Context()->WithinFrameScope);
}

TEST(ImGuiInputFeed, ZeroFrameTimeIsRaisedToAPositiveOne)
{
    ImGuiHarness harness;
    Input::UpdateInputState();
    // ImGui asserts on a frame time of zero after its first frame, so the feed must not pass the
    // zero on.
    Diagnostics::BeginImGuiFrame(0.0f);
    EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);
    // Closes the frame before the harness destroys the context.
    ImGui::Render();
}

} // namespace
