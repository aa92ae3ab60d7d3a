// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "moravel/application/implementation/linux/mvi_linux_application_window.h"
#include "moravel/application/implementation/linux/mvi_linux_glx_call_counts.h"
#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/x11_test_display.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using Moravel::Application::ApplicationHandlerInterface;
using Moravel::Application::Key;
using Moravel::Application::RealtimeApplication;
using Moravel::Application::WindowProperties;
using VantorraTest::RunInOwnProcess;
using VantorraTest::ScriptStep;
using VantorraTest::WindowScript;
using VantorraTest::X11TestDisplay;
namespace Input = Moravel::Application::Input;

const int kWindowX = 100;
const int kWindowY = 80;
const int kWindowWidth = 320;
const int kWindowHeight = 240;

// A handler that records the platform's calls and runs a script from its
// per-frame update; when the script ends it closes the application.
class ScriptedHandler : public ApplicationHandlerInterface
{
public:
    void GetWindowProperties(WindowProperties& properties) override
    {
        properties = mWanted;
        mCalls.push_back("properties");
    }
    bool IsResizable() override { return mResizable; }
    void OnCreateGraphicsContext() override
    {
        mCalls.push_back("create");
        glGetIntegerv(GL_MAJOR_VERSION, &mMajor);
        glGetIntegerv(GL_MINOR_VERSION, &mMinor);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mProfile);
        mDirect = glXIsDirect(glXGetCurrentDisplay(), glXGetCurrentContext());
    }
    void OnDestroyGraphicsContext() override { mCalls.push_back("destroy"); }
    void OnWindowOpen() override { mCalls.push_back("open"); }
    void OnWindowClose() override { mCalls.push_back("close"); }
    void OnWindowResized(const Moravel::Graphics::PixelSpace& width,
                         const Moravel::Graphics::PixelSpace& height) override
    {
        mCalls.push_back("resized " + std::to_string(width) + "x" + std::to_string(height));
        ApplicationHandlerInterface::OnWindowResized(width, height);
    }
    void SetApplication(RealtimeApplication* application) override { mApplication = application; }

    void OnRealtimeUpdate() override
    {
        ++mUpdates;
        mCalls.push_back("update");
        if (mFrame)
        {
            mFrame();
        }
        if (mScript != nullptr && !mScript->Advance())
        {
            mApplication->Close();
        }
    }

    WindowProperties mWanted;
    bool mResizable = true;
    RealtimeApplication* mApplication = nullptr;
    WindowScript* mScript = nullptr;
    // Runs in each pass before the script, as a game's frame would.
    std::function<void()> mFrame;
    std::vector<std::string> mCalls;
    int mUpdates = 0;
    GLint mMajor = 0;
    GLint mMinor = 0;
    GLint mProfile = 0;
    bool mDirect = false;
};

WindowProperties SmallWindow()
{
    WindowProperties properties;
    properties.width = kWindowWidth;
    properties.height = kWindowHeight;
    properties.positionX = kWindowX;
    properties.positionY = kWindowY;
    return properties;
}

size_t CountOf(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

std::vector<std::string> WithoutUpdates(const std::vector<std::string>& calls)
{
    std::vector<std::string> result;
    for (const std::string& call : calls)
    {
        if (call != "update")
        {
            result.push_back(call);
        }
    }
    return result;
}

// A step that waits out three updates.
ScriptStep ThreeFrames(const ScriptedHandler& handler)
{
    return {"three frames", [] {}, [&handler] { return handler.mUpdates >= 3; }};
}

// A step whose action must close the application at the next pass, so the step itself never finishes. One
// still open a minute later fails the test, naming what it waited for, and the script's end closes it.
ScriptStep ActionThatCloses(const std::string& what, const std::function<void()>& action)
{
    const auto deadline = std::make_shared<std::chrono::steady_clock::time_point>();
    return {what,
            [action, deadline]
            {
                *deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                action();
            },
            [what, deadline]
            {
                if (std::chrono::steady_clock::now() < *deadline)
                {
                    return false;
                }
                ADD_FAILURE() << "the window was still open 60 s after " << what;
                return true;
            }};
}

// Runs the application with the steps scripted from its per-frame update;
// true when a step ran out of time.
bool TimesOut(ScriptedHandler& handler, RealtimeApplication& application, std::vector<ScriptStep> steps)
{
    WindowScript script(std::move(steps));
    handler.mScript = &script;
    application.Run();
    handler.mScript = nullptr;
    return script.TimedOut();
}

// A script's first step: the pointer moved to (x, y) of the small window, and the window has taken it in.
ScriptStep PointerIntoTheWindow(X11TestDisplay& user, int x, int y)
{
    return {"pointer into the window",
            [&user, x, y]
            {
                user.MovePointer(kWindowX + x, kWindowY + y);
                user.Sync();
            },
            [x, y]
            {
                int pointerX = 0;
                int pointerY = 0;
                Input::GetMousePosition(pointerX, pointerY);
                return pointerX == x && pointerY == y;
            }};
}

// Runs body in a process of its own with a scripted handler whose small
// window is open.
void RunInSmallWindow(const std::function<void(ScriptedHandler&, RealtimeApplication&)>& body)
{
    RunInOwnProcess(
        [&body]
        {
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            RealtimeApplication application(handler);
            application.Open();
            body(handler, application);
        });
}

TEST(LinuxWindow, OpensACoreContextLogsItAndClosesInOrder)
{
    RunInOwnProcess(
        []
        {
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            RealtimeApplication application(handler);

            VantorraTest::StandardOutputCapture capture;
            application.Open();
            const std::string log = capture.Finish();

            EXPECT_NE(std::string::npos, log.find("mvi_linux OpenRealtimeApplication Start.\n"));
            EXPECT_NE(std::string::npos, log.find("mvi_linux Collected Window Properties: Windowed 320x240"));
            EXPECT_NE(std::string::npos, log.find("mvi_linux FindBestFBC Start.\n"));
            EXPECT_NE(std::string::npos, log.find("mvi_linux TryGLContext Start.\n"));
            EXPECT_NE(std::string::npos, log.find("Moravel is using OpenGL "));
            EXPECT_EQ(std::string::npos, log.find("mvWarning: Unable to setup an OpenGL 3.2 Context"));

            EXPECT_GE(handler.mMajor * 10 + handler.mMinor, 32);
            EXPECT_NE(0, handler.mProfile & GL_CONTEXT_CORE_PROFILE_BIT);
            EXPECT_TRUE(handler.mDirect);
            EXPECT_FALSE(mvImplementation::Renderer::IsLegacyOpenGL());
            EXPECT_TRUE(mvImplementation::Renderer::HasGraphicsContext());
            EXPECT_EQ(320, Moravel::Graphics::ScreenWidth());
            EXPECT_EQ(240, Moravel::Graphics::ScreenHeight());

            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            const Window window = user.FindWindow("Moravel Project");
            ASSERT_NE(0u, window);
            XWindowAttributes attributes;
            XGetWindowAttributes(user.Get(), window, &attributes);
            EXPECT_EQ(kWindowWidth, attributes.width);
            EXPECT_EQ(kWindowHeight, attributes.height);
            EXPECT_EQ(kWindowX, attributes.x);
            EXPECT_EQ(kWindowY, attributes.y);

            EXPECT_FALSE(TimesOut(handler, application, {ThreeFrames(handler)}));
            EXPECT_EQ(3, handler.mUpdates);
            const std::vector<std::string> expected = {"properties", "create", "open", "close", "destroy"};
            EXPECT_EQ(expected, WithoutUpdates(handler.mCalls));
            EXPECT_EQ(0u, user.FindWindow("Moravel Project"));
            EXPECT_FALSE(mvImplementation::Renderer::HasGraphicsContext());

            // The handler stays registered: a second application is refused.
            VantorraTest::ThrowOnErrorScope throwing;
            try
            {
                application.Open();
                ADD_FAILURE() << "expected a report";
            }
            catch (const mvImplementation::ExceptionalErrorHandler::ErroredException& error)
            {
                EXPECT_STREQ("mvExternalError: Moravel currently supports only a single application at a time.",
                             error.what());
            }
        });
}

TEST(LinuxWindow, RefusedCoreContextFallsBackToTheLegacyContext)
{
    RunInOwnProcess(
        []
        {
            // Mesa then offers nothing newer than 3.1, so both 3.2 requests
            // are refused (as X errors, which must not end the program).
            setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            RealtimeApplication application(handler);
            X11TestDisplay watcher;
            ASSERT_TRUE(watcher.IsOpen());
            XSelectInput(watcher.Get(), DefaultRootWindow(watcher.Get()), SubstructureNotifyMask);
            watcher.Sync();
            VantorraTest::ResetGlxCallCounts();

            VantorraTest::StandardOutputCapture capture;
            application.Open();
            const std::string log = capture.Finish();
            const std::string attempt = "mvi_linux TryGLContext Start.\n";
            const size_t first = log.find(attempt);
            ASSERT_NE(std::string::npos, first);
            const size_t second = log.find(attempt, first + 1);
            EXPECT_NE(std::string::npos, second);
            // Refused once, the requests are not made again on the legacy context; it is made on the one
            // window the program creates.
            EXPECT_EQ(std::string::npos, log.find(attempt, second + 1));
            EXPECT_EQ(2, VantorraTest::CountedGlxCalls().contextAttribsRequests);
            EXPECT_EQ(1, VantorraTest::CountedGlxCalls().legacyContexts);
            EXPECT_EQ(1, VantorraTest::CountedGlxCalls().glewInits);
            EXPECT_EQ(mvImplementation::GetOpenApplicationWindow(), glXGetCurrentDrawable());
            EXPECT_NE(std::string::npos, log.find("mvWarning: Unable to setup an OpenGL 3.2 Context, using Legacy "
                                                  "OpenGL which may not be fully supported.\n"));
            EXPECT_LT(handler.mMajor * 10 + handler.mMinor, 32);
            EXPECT_TRUE(mvImplementation::Renderer::IsLegacyOpenGL());
            EXPECT_TRUE(mvImplementation::Renderer::HasGraphicsContext());

            EXPECT_FALSE(TimesOut(handler, application, {ThreeFrames(handler)}));
            EXPECT_EQ(3, handler.mUpdates);
            // Closed: everything the program asked of the server has reached it.
            Window last = 0;
            EXPECT_EQ(1, VantorraTest::CountCreatedWindows(watcher, last));
        });
}

TEST(LinuxWindow, KeyboardAndMouseEventsReachTheInputState)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());

            bool shiftedOnePressed = false;
            std::vector<ScriptStep> steps = {
                PointerIntoTheWindow(user, 30, 40),
                {"shift down", [&] { user.Key(XK_Shift_L, true); user.Sync(); },
                 [] { return Input::IsKeyDown(Key::LeftShift) && Input::IsKeyDown(Key::Shift); }},
                {"shift+1 down", [&] { user.Key(XK_1, true); user.Sync(); },
                 [&]
                 {
                     if (!Input::IsKeyDown(Key::Key1))
                     {
                         return false;
                     }
                     shiftedOnePressed = Input::IsKeyPressed(Key::Key1);
                     return true;
                 }},
                {"1 up with shift held", [&] { user.Key(XK_1, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::Key1) && Input::IsKeyDown(Key::Shift); }},
                {"shift up", [&] { user.Key(XK_Shift_L, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::Shift) && !Input::IsKeyDown(Key::LeftShift); }},
                {"control and alt", [&] { user.Key(XK_Control_R, true); user.Key(XK_Alt_L, true); user.Sync(); },
                 [] { return Input::IsKeyDown(Key::Control) && Input::IsKeyDown(Key::Alt); }},
                {"control and alt up", [&] { user.Key(XK_Control_R, false); user.Key(XK_Alt_L, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::Control) && !Input::IsKeyDown(Key::Alt); }},
                {"letters and arrows", [&] { user.Key(XK_a, true); user.Key(XK_Left, true); user.Sync(); },
                 [] { return Input::IsKeyDown(Key::A) && Input::IsKeyDown(Key::LeftArrow); }},
                {"letters and arrows up", [&] { user.Key(XK_a, false); user.Key(XK_Left, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::A) && !Input::IsKeyDown(Key::LeftArrow); }},
                {"caps lock toggles its modifier", [&] { user.Key(XK_Caps_Lock, true); user.Key(XK_Caps_Lock, false); user.Sync(); },
                 [] { return Input::IsKeyDown(Key::CapsLockModifier); }},
                {"caps lock again", [&] { user.Key(XK_Caps_Lock, true); user.Key(XK_Caps_Lock, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::CapsLockModifier); }},
                {"left and right buttons", [&] { user.Button(1, true); user.Button(3, true); user.Sync(); },
                 [] { return Input::IsKeyDown(Key::LeftMouse) && Input::IsKeyDown(Key::RightMouse); }},
                {"buttons up", [&] { user.Button(1, false); user.Button(3, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::LeftMouse) && !Input::IsKeyDown(Key::RightMouse); }},
                {"middle button", [&] { user.Button(2, true); user.Sync(); },
                 [] { return Input::IsKeyDown(Key::Mouse3); }},
                {"middle button up", [&] { user.Button(2, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::Mouse3); }},
                {"wheel up", [&] { user.Button(4, true); user.Button(4, false); user.Sync(); },
                 [] { return Input::GetMouseWheelSteps() == 1 && Input::GetMouseWheelDelta() == 1.0f; }},
                {"wheel down", [&] { user.Button(5, true); user.Button(5, false); user.Sync(); },
                 [] { return Input::GetMouseWheelSteps() == -1; }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
            EXPECT_TRUE(shiftedOnePressed);
        });
}

// A frame of the game as the realtime loop runs it on a slow machine: a few fixed steps (or none), then the
// frame's own poll. What each mode saw of one action is kept.
struct PolledModes
{
    int stepsPerFrame = 0;
    int framesPressed = 0;
    int framesReleased = 0;
    // Per step: pressed, released.
    std::vector<std::pair<bool, bool>> steps;

    void RunFrame(const Moravel::Game::InputAction& action)
    {
        for (int step = 0; step < stepsPerFrame; ++step)
        {
            mvImplementation::SimulateInputActions(0.01f);
            steps.emplace_back(action.IsPressed(), action.IsReleased());
        }
        mvImplementation::UpdateInputActions(0.2f);
        framesPressed += action.IsPressed() ? 1 : 0;
        framesReleased += action.IsReleased() ? 1 : 0;
    }
};

// Keys and buttons pressed and let go between two passes of the loop, as at a few frames a second: each press
// reaches the frame's poll and the next fixed step, also when the frame it came in ran no step; every key
// typed arrives, in order, with the Shift of its moment.
TEST(LinuxWindow, PressesBetweenTwoPassesReachBothPollingModesAndTextInOrder)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            Moravel::Game::InputAction down(Key::DownArrow);
            Moravel::Game::InputAction click(Key::LeftMouse);
            PolledModes downModes;
            PolledModes clickModes;
            std::vector<Input::TypedKey> typed;
            std::vector<Input::TypedKey> letters;
            std::vector<Input::TypedKey> backspaces;
            int backspacesPressed = 0;
            handler.mFrame = [&]
            {
                downModes.RunFrame(down);
                clickModes.framesPressed += click.IsPressed() ? 1 : 0;
                clickModes.framesReleased += click.IsReleased() ? 1 : 0;
                for (int index = 0; index < Input::GetTypedKeyCount(); ++index)
                {
                    typed.push_back(Input::GetTypedKey(index));
                }
                backspacesPressed += Input::IsKeyPressed(Key::Backspace) ? 1 : 0;
            };
            const auto tap = [&user](KeySym symbol)
            {
                user.Key(symbol, true);
                user.Key(symbol, false);
            };
            const auto typedCount = [&typed] { return typed.size(); };
            std::vector<ScriptStep> steps = {
                PointerIntoTheWindow(user, 30, 40),
                {"Down tapped while frames run no step",
                 [&]
                 {
                     downModes.stepsPerFrame = 0;
                     tap(XK_Down);
                     user.Sync();
                 },
                 [&] { return downModes.framesPressed == 1; }},
                {"then frames of two steps", [&] { downModes.stepsPerFrame = 2; },
                 [&] { return downModes.framesReleased == 1; }},
                {"Down tapped in a frame of two steps", [&] { tap(XK_Down); user.Sync(); },
                 [&] { return downModes.framesReleased == 2; }},
                {"keys01 and a capital typed within one frame",
                 [&]
                 {
                     // Overlapping, as fast typing goes: the next key is down before the last is up.
                     user.Key(XK_k, true);
                     user.Key(XK_e, true);
                     user.Key(XK_k, false);
                     user.Key(XK_y, true);
                     user.Key(XK_e, false);
                     user.Key(XK_y, false);
                     tap(XK_s);
                     tap(XK_0);
                     tap(XK_1);
                     tap(XK_l);
                     tap(XK_l);
                     user.Key(XK_Shift_L, true);
                     tap(XK_t);
                     user.Key(XK_Shift_L, false);
                     tap(XK_t);
                     user.Sync();
                 },
                 [&] { return typedCount() >= 12; }},
                {"twelve BackSpaces within one frame",
                 [&]
                 {
                     letters.swap(typed);
                     typed.clear();
                     for (int count = 0; count < 12; ++count)
                     {
                         tap(XK_BackSpace);
                     }
                     user.Sync();
                 },
                 // Every press of the key comes, one every other frame.
                 [&] { return typedCount() >= 12 && backspacesPressed >= 12; }},
                {"a click within one frame",
                 [&]
                 {
                     backspaces = typed;
                     user.Button(1, true);
                     user.Button(1, false);
                     user.Sync();
                 },
                 [&] { return clickModes.framesReleased == 1; }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
            handler.mFrame = nullptr;

            // The first tap: pressed in the frame it came in (no step ran), then in the first step after; the
            // second: pressed in the first of its frame's steps only, and each released once in either mode.
            EXPECT_EQ(2, downModes.framesPressed);
            EXPECT_EQ(2, downModes.framesReleased);
            int stepsPressed = 0;
            int stepsReleased = 0;
            for (const std::pair<bool, bool>& step : downModes.steps)
            {
                stepsPressed += step.first ? 1 : 0;
                stepsReleased += step.second ? 1 : 0;
            }
            ASSERT_GE(downModes.steps.size(), 2u);
            EXPECT_TRUE(downModes.steps[0].first) << "the first step after a frame without steps";
            EXPECT_TRUE(downModes.steps[1].second);
            EXPECT_EQ(2, stepsPressed);
            EXPECT_EQ(2, stepsReleased);

            EXPECT_EQ(1, clickModes.framesPressed);

            // The text keys in the order typed; Shift itself is typed too, but types no character.
            std::string text;
            for (const Input::TypedKey& key : letters)
            {
                if (key.key >= Key::A && key.key <= Key::Z)
                {
                    text += static_cast<char>((key.shift ? 'A' : 'a') + (key.key - Key::A));
                }
                else if (key.key >= Key::Key0 && key.key <= Key::Key9)
                {
                    text += static_cast<char>('0' + (key.key - Key::Key0));
                }
            }
            EXPECT_EQ("keys01llTt", text);
            EXPECT_EQ(12u, backspaces.size());
            for (const Input::TypedKey& key : backspaces)
            {
                EXPECT_EQ(Key::Backspace, key.key);
            }
            EXPECT_EQ(12, backspacesPressed) << "each BackSpace of the frame is a press of the key in a frame after";
        });
}

// What Caps Lock typed: the lock state of each letter, and of the lock key as the frames read it.
struct CapsLockSeen
{
    bool atStart = false;
    std::vector<bool> afterTaps;
    std::vector<Input::TypedKey> letters;
};

// A step that taps a key and waits until it was typed and a few more frames have run; then notes the Caps
// Lock state the frames read.
ScriptStep TapAndNote(X11TestDisplay& user, const ScriptedHandler& handler, KeySym symbol, const Key& key,
                      const std::vector<Input::TypedKey>& typed, std::vector<bool>* caps)
{
    const auto counts = std::make_shared<std::pair<size_t, int>>();
    return {"tap " + std::to_string(key),
            [&user, &typed, &handler, symbol, counts]
            {
                counts->first = typed.size();
                counts->second = handler.mUpdates;
                user.Key(symbol, true);
                user.Key(symbol, false);
                user.Sync();
            },
            [&typed, &handler, key, counts, caps]
            {
                const bool arrived = std::any_of(typed.begin() + static_cast<long>(counts->first), typed.end(),
                                                 [key](const Input::TypedKey& typedKey) { return typedKey.key == key; });
                // The key's own pass and three more: every change it made has been taken.
                if (!arrived || handler.mUpdates < counts->second + 5)
                {
                    return false;
                }
                if (caps != nullptr)
                {
                    caps->push_back(Input::IsKeyDown(Key::CapsLockModifier));
                }
                return true;
            }};
}

// Caps Lock as X has it, never worked out by the game: on before the window opened (and no key pressed
// since), then tapped off and on again, each tap read in a pass of its own and a letter typed in a later
// one. A lock that flipped on the key's press and again on its release would stay on through the first tap.
TEST(LinuxWindow, CapsLockIsReadFromXAtStartAndWithEveryKey)
{
    RunInOwnProcess(
        []
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            user.Key(XK_Caps_Lock, true);
            user.Key(XK_Caps_Lock, false);
            user.Sync();

            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            RealtimeApplication application(handler);
            application.Open();
            CapsLockSeen seen;
            std::vector<Input::TypedKey> typed;
            handler.mFrame = [&typed]
            {
                for (int index = 0; index < Input::GetTypedKeyCount(); ++index)
                {
                    typed.push_back(Input::GetTypedKey(index));
                }
            };
            std::vector<ScriptStep> steps = {
                {"the first frame", [] {}, [&seen] { seen.atStart = Input::IsKeyDown(Key::CapsLockModifier); return true; }},
                PointerIntoTheWindow(user, 30, 40),
                TapAndNote(user, handler, XK_a, Key::A, typed, nullptr),
                TapAndNote(user, handler, XK_Caps_Lock, Key::CapsLock, typed, &seen.afterTaps),
                TapAndNote(user, handler, XK_b, Key::B, typed, nullptr),
                TapAndNote(user, handler, XK_Caps_Lock, Key::CapsLock, typed, &seen.afterTaps),
                TapAndNote(user, handler, XK_c, Key::C, typed, nullptr),
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
            handler.mFrame = nullptr;

            EXPECT_TRUE(seen.atStart) << "Caps Lock was on before the game started";
            EXPECT_EQ((std::vector<bool>{false, true}), seen.afterTaps);
            std::string text;
            for (const Input::TypedKey& key : typed)
            {
                if (key.key >= Key::A && key.key <= Key::Z)
                {
                    text += static_cast<char>((key.shift != key.capsLock ? 'A' : 'a') + (key.key - Key::A));
                }
            }
            EXPECT_EQ("AbC", text);
        });
}

TEST(LinuxWindow, UnknownKeySymbolIsLoggedAndModifiersStillFollow)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());

            VantorraTest::StandardOutputCapture capture;
            // Print has no key of its own here; Shift held around it must
            // still be tracked.
            std::vector<ScriptStep> steps = {
                PointerIntoTheWindow(user, 5, 5),
                {"shift and print", [&] { user.Key(XK_Shift_L, true); user.Key(XK_Print, true); user.Sync(); },
                 [] { return Input::IsKeyDown(Key::Shift); }},
                {"release", [&] { user.Key(XK_Print, false); user.Key(XK_Shift_L, false); user.Sync(); },
                 [] { return !Input::IsKeyDown(Key::Shift); }},
            };
            const bool timedOut = TimesOut(handler, application, std::move(steps));
            const std::string log = capture.Finish();
            EXPECT_FALSE(timedOut);
            const std::string line = "mvApplication: Linux unhandled KeyPress: 0x0000ff61";
            const size_t first = log.find(line);
            EXPECT_NE(std::string::npos, first);
            EXPECT_EQ(std::string::npos, log.find(line, first + 1)) << "the release is not logged";
            EXPECT_FALSE(Input::IsKeyDown(Key::PrintScreen));
        });
}

TEST(LinuxWindow, SetMousePositionKeepsPendingKeyEvents)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());

            std::vector<ScriptStep> steps = {
                PointerIntoTheWindow(user, 10, 10),
                // The key press is on its way when the pointer is warped; the
                // warp's round trip pulls it into the queue and must keep it.
                {"press during a warp",
                 [&]
                 {
                     user.Key(XK_z, true);
                     user.Sync();
                     Moravel::Game::Input::SetMousePosition(Moravel::Math::Vector2(50.5f, 60.4f));
                     int x = 0;
                     int y = 0;
                     Input::GetMousePosition(x, y);
                     EXPECT_EQ(51, x);
                     EXPECT_EQ(60, y);
                 },
                 [] { return Input::IsKeyDown(Key::Z); }},
                {"release during a warp",
                 [&]
                 {
                     user.Key(XK_z, false);
                     user.Sync();
                     Input::SetMousePosition(20, 30);
                 },
                 [] { return !Input::IsKeyDown(Key::Z); }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
        });
}

TEST(LinuxWindow, DeleteWindowMessageClosesBeforeTheNextUpdate)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            const Window window = user.FindWindow("Moravel Project");
            ASSERT_NE(0u, window);

            int updatesWhenSent = -1;
            std::vector<ScriptStep> steps = {
                {"delete request",
                 [&]
                 {
                     user.SendDeleteWindow(window);
                     user.Sync();
                     // The warp's round trip queues the message for the next pass.
                     Input::SetMousePosition(1, 1);
                     updatesWhenSent = handler.mUpdates;
                 },
                 [] { return false; }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
            EXPECT_EQ(updatesWhenSent, handler.mUpdates);
            EXPECT_EQ("destroy", handler.mCalls.back());
            EXPECT_EQ(1u, CountOf(handler.mCalls, "close"));
        });
}

TEST(LinuxWindow, PingIsAnsweredOnTheRootWindow)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            const Window root = DefaultRootWindow(user.Get());
            XSelectInput(user.Get(), root, SubstructureNotifyMask);
            const Window window = user.FindWindow("Moravel Project");
            ASSERT_NE(0u, window);
            const Atom protocols = XInternAtom(user.Get(), "WM_PROTOCOLS", False);
            const Atom ping = XInternAtom(user.Get(), "_NET_WM_PING", False);

            bool answered = false;
            std::vector<ScriptStep> steps = {
                {"ping",
                 [&]
                 {
                     XEvent event = {};
                     event.xclient.type = ClientMessage;
                     event.xclient.window = window;
                     event.xclient.message_type = protocols;
                     event.xclient.format = 32;
                     event.xclient.data.l[0] = static_cast<long>(ping);
                     event.xclient.data.l[1] = 1234;
                     event.xclient.data.l[2] = static_cast<long>(window);
                     XSendEvent(user.Get(), window, False, NoEventMask, &event);
                     user.Sync();
                 },
                 [&]
                 {
                     user.Sync();
                     while (XPending(user.Get()) != 0)
                     {
                         XEvent event;
                         XNextEvent(user.Get(), &event);
                         answered = answered || (event.type == ClientMessage && event.xclient.window == root &&
                                                 event.xclient.message_type == protocols &&
                                                 static_cast<Atom>(event.xclient.data.l[0]) == ping &&
                                                 event.xclient.data.l[1] == 1234);
                     }
                     return answered;
                 }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
            EXPECT_TRUE(answered);
        });
}

// Ctrl+C, the end of the desktop session (SIGTERM) and a closed terminal (SIGHUP) each close the window as a
// window manager's close request does.
TEST(LinuxWindow, EndingSignalsCloseBeforeTheNextUpdate)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        RunInSmallWindow(
            [signal](ScriptedHandler& handler, RealtimeApplication& application)
            {
                int updatesWhenRaised = -1;
                std::vector<ScriptStep> steps = {ActionThatCloses(strsignal(signal),
                                                                  [&]
                                                                  {
                                                                      std::raise(signal);
                                                                      updatesWhenRaised = handler.mUpdates;
                                                                  })};
                const bool timedOut = TimesOut(handler, application, std::move(steps));
                // The pass after the signal closed the window and ended the loop
                // with neither an update nor a swap on the closed window.
                EXPECT_FALSE(timedOut);
                EXPECT_EQ(updatesWhenRaised, handler.mUpdates);
                EXPECT_EQ("destroy", handler.mCalls.back());
                EXPECT_FALSE(application.IsOpen());
            });
    }
}

// A signal that comes while the program still starts up (before its loop runs) is not forgotten: the loop
// closes at its first pass.
TEST(LinuxWindow, AnEndingSignalBeforeTheLoopClosesAtItsFirstPass)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            std::raise(SIGTERM);
            EXPECT_FALSE(
                TimesOut(handler, application, {ActionThatCloses("SIGTERM before the loop", [] {})}));
            EXPECT_EQ(0, handler.mUpdates);
            EXPECT_EQ("destroy", handler.mCalls.back());
            EXPECT_FALSE(application.IsOpen());
        });
}

// Another program destroys the window (xdotool windowclose): the application closes
// as after a close request, releases its graphics with the context it still has, and leaves the destroyed
// window alone.
TEST(LinuxWindow, AWindowDestroyedFromOutsideClosesLikeACloseRequest)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            const Window window = user.FindWindow("Moravel Project");
            ASSERT_NE(0u, window);
            VantorraTest::StandardOutputCapture capture;

            std::vector<ScriptStep> steps = {ActionThatCloses("the window was destroyed",
                                                              [&]
                                                              {
                                                                  XDestroyWindow(user.Get(), window);
                                                                  user.Sync();
                                                              })};
            const bool timedOut = TimesOut(handler, application, std::move(steps));
            const std::string log = capture.Finish();
            EXPECT_FALSE(timedOut);
            EXPECT_FALSE(application.IsOpen());
            EXPECT_EQ(1u, CountOf(handler.mCalls, "close"));
            EXPECT_EQ("destroy", handler.mCalls.back());
            EXPECT_NE(std::string::npos,
                      log.find("The game's window was destroyed by another program; the game closes."))
                << log;
        });
}

TEST(LinuxWindow, NewPropertiesRebuildWindowAndContext)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());

            Window first = 0;
            WindowProperties bigger = SmallWindow();
            bigger.width = 400;
            bigger.height = 300;
            // The application's requests reach the server when a loop pass
            // flushes them, so every look from outside waits for a pass.
            std::vector<ScriptStep> steps = {
                {"rename", [&] { application.SetWindowTitle("Renamed"); },
                 [&]
                 {
                     first = user.FindWindow("Renamed");
                     return first != 0;
                 }},
                {"new properties",
                 [&]
                 {
                     handler.mCalls.clear();
                     application.SetWindowProperties(bigger);
                     EXPECT_EQ(std::vector<std::string>({"destroy", "create"}), handler.mCalls);
                     EXPECT_EQ(400, Moravel::Graphics::ScreenWidth());
                     EXPECT_EQ(300, Moravel::Graphics::ScreenHeight());
                     EXPECT_EQ(400, application.GetWindowProperties().width);
                     EXPECT_GE(handler.mMajor * 10 + handler.mMinor, 32);
                 },
                 [&]
                 {
                     // The new window keeps the title it was given.
                     const Window second = user.FindWindow("Renamed");
                     if (second == 0 || second == first)
                     {
                         return false;
                     }
                     XWindowAttributes attributes;
                     XGetWindowAttributes(user.Get(), second, &attributes);
                     EXPECT_EQ(400, attributes.width);
                     EXPECT_EQ(300, attributes.height);
                     return true;
                 }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
        });
}

// The window that replaces the first one on new properties keeps what a window manager reads from the
// first: its title, the close and ping protocols and the size hints; its context is a 3.2 one again, and
// a window manager's close request still ends the loop cleanly.
TEST(LinuxWindow, RebuiltWindowKeepsTitleProtocolsAndSizeHintsAndClosesOnDeleteWindow)
{
    RunInOwnProcess(
        []
        {
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            handler.mResizable = false;
            RealtimeApplication application(handler);
            application.Open();
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            WindowProperties bigger = SmallWindow();
            bigger.width = 400;
            bigger.height = 300;
            Window rebuilt = 0;
            int updatesWhenSent = -1;
            std::vector<ScriptStep> steps = {
                {"title and rebuild",
                 [&]
                 {
                     application.SetWindowTitle("Kept Title");
                     mvImplementation::Renderer::SetLegacyOpenGL(true);
                     application.SetWindowProperties(bigger);
                 },
                 [&]
                 {
                     rebuilt = user.FindWindow("Kept Title");
                     return rebuilt != 0;
                 }},
                {"what the window manager reads",
                 [&]
                 {
                     // The new context is a 3.2 one, so the legacy path is left again.
                     EXPECT_FALSE(mvImplementation::Renderer::IsLegacyOpenGL());
                     EXPECT_GE(handler.mMajor * 10 + handler.mMinor, 32);
                     Atom* protocols = nullptr;
                     int count = 0;
                     ASSERT_NE(0, XGetWMProtocols(user.Get(), rebuilt, &protocols, &count));
                     std::vector<std::string> names;
                     for (int i = 0; i < count; ++i)
                     {
                         char* name = XGetAtomName(user.Get(), protocols[i]);
                         names.push_back(name);
                         XFree(name);
                     }
                     XFree(protocols);
                     EXPECT_EQ(std::vector<std::string>({"WM_DELETE_WINDOW", "_NET_WM_PING"}), names);
                     XSizeHints hints = {};
                     long supplied = 0;
                     ASSERT_NE(0, XGetWMNormalHints(user.Get(), rebuilt, &hints, &supplied));
                     EXPECT_NE(0, hints.flags & PMinSize);
                     EXPECT_EQ(400, hints.min_width);
                     EXPECT_EQ(300, hints.max_height);
                 },
                 [] { return true; }},
                {"delete request",
                 [&]
                 {
                     user.SendDeleteWindow(rebuilt);
                     user.Sync();
                     Input::SetMousePosition(1, 1);
                     updatesWhenSent = handler.mUpdates;
                 },
                 [] { return false; }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
            EXPECT_EQ(updatesWhenSent, handler.mUpdates);
            EXPECT_EQ("destroy", handler.mCalls.back());
            EXPECT_EQ(1u, CountOf(handler.mCalls, "close"));
        });
}

// A display name that no X server can answer: a TCP port on the loopback held by this test, bound but not
// listening, so the connection is refused (X serves display N on port 6000 + N), whatever other X servers
// run.
class UnansweredDisplay
{
public:
    UnansweredDisplay() : mSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ntohs(address.sin_port) < 6000)
        {
            ADD_FAILURE() << "no loopback port for a display that is not there";
            return;
        }
        mName = "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - 6000);
    }
    ~UnansweredDisplay() { close(mSocket); }
    UnansweredDisplay(const UnansweredDisplay&) = delete;
    UnansweredDisplay& operator=(const UnansweredDisplay&) = delete;

    const std::string& Name() const { return mName; }

private:
    int mSocket;
    std::string mName;
};

// Without an X display the application says why and stays closed: nothing is created, nothing runs.
TEST(LinuxWindow, NoDisplayIsReportedAndLeavesTheApplicationClosed)
{
    RunInOwnProcess(
        []
        {
            const UnansweredDisplay nowhere;
            setenv("DISPLAY", nowhere.Name().c_str(), 1);
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            RealtimeApplication application(handler);
            VantorraTest::ReportRecorder reports;
            application.Open();
            EXPECT_FALSE(application.IsOpen());
            ASSERT_EQ(1u, reports.Messages().size());
            EXPECT_EQ("mvError: Could not open the X display \"" + nowhere.Name() +
                          "\"; the game needs an X11 desktop (is DISPLAY set to a running X server?).",
                      reports.Messages()[0]);
            EXPECT_TRUE(handler.mCalls.empty());
        });
}

// An X error about anything but the game's window (here a request on a window that never existed) goes to the
// game's own handler, which logs it, and the game goes on: Xlib's own handler would have ended the process
// through exit(), with the audio thread still running.
TEST(LinuxWindow, AnXErrorNotAboutTheWindowIsLoggedAndTheApplicationGoesOn)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            VantorraTest::StandardOutputCapture capture;
            std::vector<ScriptStep> steps = {{"a request on a window that does not exist",
                                              []
                                              {
                                                  Display* display = glXGetCurrentDisplay();
                                                  XMapWindow(display, 0x3FFFFFF);
                                                  XSync(display, False);
                                              },
                                              [] { return true; }},
                                             ThreeFrames(handler)};
            handler.mUpdates = 0;
            const bool timedOut = TimesOut(handler, application, std::move(steps));
            const std::string log = capture.Finish();
            EXPECT_FALSE(timedOut);
            EXPECT_FALSE(application.IsOpen());
            EXPECT_GE(handler.mUpdates, 3);
            EXPECT_NE(std::string::npos, log.find("mvWarning: An X request failed: BadWindow")) << log;
            EXPECT_NE(std::string::npos, log.find("on 0x3ffffff); the game goes on.")) << log;
        });
}

// A close request is the application's it was made to: once that one has closed, an application opened after
// it in the same process runs its frames (the platform reports the second opening, and goes on).
TEST(LinuxWindow, ACloseRequestIsForgottenWhenItsApplicationHasClosed)
{
    const struct
    {
        const char* name;
        std::function<void()> request;
    } rows[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"a window manager's close",
         []
         {
             X11TestDisplay user;
             user.SendDeleteWindow(user.FindWindow("Moravel Project"));
             user.Sync();
         }},
        {"the window destroyed by another program",
         []
         {
             X11TestDisplay user;
             XDestroyWindow(user.Get(), user.FindWindow("Moravel Project"));
             user.Sync();
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        RunInSmallWindow(
            [&row](ScriptedHandler& handler, RealtimeApplication& application)
            {
                VantorraTest::StandardOutputCapture quiet;
                EXPECT_FALSE(TimesOut(handler, application, {ActionThatCloses(row.name, row.request)}));
                EXPECT_FALSE(application.IsOpen());

                ScriptedHandler second;
                second.mWanted = SmallWindow();
                RealtimeApplication next(second);
                VantorraTest::ReportRecorder reports;
                next.Open();
                ASSERT_TRUE(next.IsOpen());
                EXPECT_FALSE(TimesOut(second, next, {ThreeFrames(second)}));
                EXPECT_EQ(3, second.mUpdates);
                EXPECT_EQ(
                    std::vector<std::string>{"mvExternalError: Moravel currently supports only a single "
                                             "application at a time."},
                    reports.Messages());
            });
    }
}

// The check for a display keeps its connection for the window. An X server whose only client leaves resets
// (Xvfb does unless told -noreset), and one started with "-terminate" ends then, so a second connection would
// find no server.
TEST(LinuxWindow, TheDisplayCheckedBeforeOpeningIsTheOneTheWindowUses)
{
    RunInOwnProcess(
        []
        {
            ASSERT_TRUE(RealtimeApplication::IsDisplayAvailable());
            // Asking again changes nothing.
            ASSERT_TRUE(RealtimeApplication::IsDisplayAvailable());
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            RealtimeApplication application(handler);
            VantorraTest::ReportRecorder reports;
            application.Open();
            EXPECT_TRUE(application.IsOpen());
            EXPECT_TRUE(reports.Messages().empty()) << reports.Messages()[0];
            EXPECT_FALSE(TimesOut(handler, application, {ThreeFrames(handler)}));
        },
        {"-terminate"});
}

// A window asked for larger than the screen (a size from another screen or a damaged settings file) opens at
// the screen's size, and so does a window rebuilt with such a size; the other side keeps its size. A window
// rebuilt at a place off the screen is centred on it.
TEST(LinuxWindow, AWindowLargerThanTheScreenOrOffItIsMadeToFitIt)
{
    RunInOwnProcess(
        []
        {
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            handler.mWanted.width = 11520;
            handler.mWanted.height = 2160;
            RealtimeApplication application(handler);
            VantorraTest::StandardOutputCapture opening;
            application.Open();
            EXPECT_NE(std::string::npos,
                      opening.Finish().find("mvWarning: The window of 11520x2160 at 100,80 is not within the "
                                            "screen of 1920x1080; it opens at 1920x1080 at 100,80."));
            EXPECT_EQ(1920, Moravel::Graphics::ScreenWidth());
            EXPECT_EQ(1080, Moravel::Graphics::ScreenHeight());

            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            XWindowAttributes attributes;
            XGetWindowAttributes(user.Get(), user.FindWindow("Moravel Project"), &attributes);
            EXPECT_EQ(1920, attributes.width);
            EXPECT_EQ(1080, attributes.height);

            WindowProperties wide = SmallWindow();
            wide.width = 5000;
            application.SetWindowProperties(wide);
            EXPECT_EQ(1920, Moravel::Graphics::ScreenWidth());
            EXPECT_EQ(kWindowHeight, Moravel::Graphics::ScreenHeight());

            // A place off every screen (a monitor unplugged since) is centred on this one.
            WindowProperties away = SmallWindow();
            away.positionX = 5000;
            away.positionY = 3000;
            application.SetWindowProperties(away);
            user.Sync();
            XGetWindowAttributes(user.Get(), user.FindWindow("Moravel Project"), &attributes);
            EXPECT_EQ((1920 - kWindowWidth) / 2, attributes.x);
            EXPECT_EQ((1080 - kWindowHeight) / 2, attributes.y);
        });
}

// Mesa offers GLX_EXT_swap_control under Xvfb, so the wish is applied, and a rebuilt context
// follows the new wish. Mesa's software path there has no interval of its own (the swap does not
// wait, and querying GLX_SWAP_INTERVAL_EXT crashes), so the applied value is read from the log.
TEST(LinuxWindow, VerticalSyncWishSetsTheSwapInterval)
{
    RunInOwnProcess(
        []
        {
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            handler.mWanted.verticalSync = 1;
            RealtimeApplication application(handler);
            VantorraTest::StandardOutputCapture opening;
            application.Open();
            EXPECT_NE(std::string::npos, opening.Finish().find("mvi_linux Swap interval: 1\n"));

            WindowProperties unsynced = SmallWindow();
            unsynced.verticalSync = 0;
            VantorraTest::StandardOutputCapture rebuilding;
            application.SetWindowProperties(unsynced);
            EXPECT_NE(std::string::npos, rebuilding.Finish().find("mvi_linux Swap interval: 0\n"));
            EXPECT_FALSE(TimesOut(handler, application, {ThreeFrames(handler)}));
        });
}

TEST(LinuxWindow, ResizeReachesTheHandlerAndAMoveDoesNot)
{
    RunInSmallWindow(
        [](ScriptedHandler& handler, RealtimeApplication& application)
        {
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());
            const Window window = glXGetCurrentDrawable();
            ASSERT_NE(0u, window);

            GLint viewport[4] = {};
            std::vector<ScriptStep> steps = {
                {"move", [&] { XMoveWindow(user.Get(), window, 300, 200); user.Sync(); },
                 [&]
                 {
                     XWindowAttributes attributes;
                     XGetWindowAttributes(user.Get(), window, &attributes);
                     return attributes.x == 300 && handler.mUpdates > 5;
                 }},
                {"resize", [&] { XResizeWindow(user.Get(), window, 500, 260); user.Sync(); },
                 [&]
                 {
                     glGetIntegerv(GL_VIEWPORT, viewport);
                     return Moravel::Graphics::ScreenWidth() == 500;
                 }},
            };
            EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
            EXPECT_EQ(std::vector<std::string>({"properties", "create", "open", "resized 500x260", "close", "destroy"}),
                      WithoutUpdates(handler.mCalls));
            EXPECT_EQ(260, Moravel::Graphics::ScreenHeight());
            EXPECT_EQ(500, viewport[2]);
            EXPECT_EQ(260, viewport[3]);
            // Resizes by the window system leave the stored record alone: it is
            // still the default, as SetWindowProperties was never called.
            EXPECT_EQ(1280, application.GetWindowProperties().width);
        });
}

// Draws each frame in one colour, after the frame's script step.
class ColourFrameHandler : public ScriptedHandler
{
public:
    void OnRealtimeUpdate() override
    {
        ScriptedHandler::OnRealtimeUpdate();
        if (mApplication->IsOpen())
        {
            glClearColor(mRed, 0.0f, mBlue, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            if (mAfterDrawing)
            {
                mAfterDrawing();
                mAfterDrawing = nullptr;
            }
        }
    }

    float mRed = 0.0f;
    float mBlue = 0.0f;
    // Runs once, after the next frame has drawn.
    std::function<void()> mAfterDrawing;
};

// The window's pixels as the desktop shows them, counted by kind: red, blue and the rest.
struct ShownColours
{
    int red = 0;
    int blue = 0;
    int other = 0;
};

ShownColours CountShownColours(X11TestDisplay& user, Window window, int width, int height)
{
    // What the program sent is on the screen before the picture is taken.
    XSync(glXGetCurrentDisplay(), False);
    ShownColours counts;
    XImage* image = XGetImage(user.Get(), window, 0, 0, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        ADD_FAILURE() << "the window could not be read";
        return counts;
    }
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned long red = (pixel >> 16) & 0xFF;
            const unsigned long blue = pixel & 0xFF;
            if (red > 200 && blue < 50)
            {
                ++counts.red;
            }
            else if (blue > 200 && red < 50)
            {
                ++counts.blue;
            }
            else
            {
                ++counts.other;
            }
        }
    }
    XDestroyImage(image);
    return counts;
}

// A frame drawn for the old size while the window was resized (a drag of its edge) is not shown: the window
// never shows the old layout after the resize. When the resize came before the frame began to draw, the first
// frame drawn after the program took the resize in fills the window at its new size. When it came after, a
// software rasteriser (this machine's) still gives that frame buffers of the old size, as it asks the
// window's size only after a swap; the frame after it fills the window.
TEST(LinuxWindow, AFrameDrawnWhileTheWindowWasResizedIsNotShown)
{
    const struct
    {
        const char* name;
        bool afterDrawing;
        int framesToFill;
    } rows[] = {{"resized before the frame drew", false, 1}, {"resized after the frame drew", true, 2}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        RunInOwnProcess(
            [&row]
            {
                ColourFrameHandler handler;
                handler.mWanted = SmallWindow();
                RealtimeApplication application(handler);
                application.Open();
                X11TestDisplay user;
                ASSERT_TRUE(user.IsOpen());
                const Window window = glXGetCurrentDrawable();
                const int width = kWindowWidth + 80;
                const int height = kWindowHeight + 60;
                int redShown = 0;
                int framesShown = 0;
                int filledAfter = 0;
                std::vector<ScriptStep> steps = {
                    ThreeFrames(handler),
                    {"resized while a red frame is drawn",
                     [&]
                     {
                         handler.mRed = 1.0f;
                         const auto resize = [&]
                         {
                             XResizeWindow(user.Get(), window, static_cast<unsigned int>(width),
                                           static_cast<unsigned int>(height));
                             user.Sync();
                         };
                         if (row.afterDrawing)
                         {
                             handler.mAfterDrawing = resize;
                         }
                         else
                         {
                             resize();
                         }
                     },
                     [&]
                     {
                         if (Moravel::Graphics::ScreenWidth() != width)
                         {
                             return false;
                         }
                         // The resize is taken in; this frame and the next are blue.
                         redShown += CountShownColours(user, window, width, height).red;
                         handler.mRed = 0.0f;
                         handler.mBlue = 1.0f;
                         return true;
                     }},
                    {"frames at the new size", [] {},
                     [&]
                     {
                         const ShownColours shown = CountShownColours(user, window, width, height);
                         redShown += shown.red;
                         ++framesShown;
                         if (shown.blue == width * height && filledAfter == 0)
                         {
                             filledAfter = framesShown;
                         }
                         return framesShown == 3;
                     }},
                };
                EXPECT_FALSE(TimesOut(handler, application, std::move(steps)));
                EXPECT_EQ(0, redShown) << "the frame drawn for the old size was shown";
                EXPECT_EQ(row.framesToFill, filledAfter);
            });
    }
}

TEST(LinuxWindow, FixedSizeWindowCarriesEqualSizeHints)
{
    RunInOwnProcess(
        []
        {
            ScriptedHandler handler;
            handler.mWanted = SmallWindow();
            handler.mResizable = false;
            RealtimeApplication application(handler);
            application.Open();
            X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());

            XSizeHints hints = {};
            std::vector<ScriptStep> steps = {
                {"size hints", [] {},
                 [&]
                 {
                     const Window window = user.FindWindow("Moravel Project");
                     long supplied = 0;
                     return window != 0 && XGetWMNormalHints(user.Get(), window, &hints, &supplied) != 0;
                 }},
            };
            ASSERT_FALSE(TimesOut(handler, application, std::move(steps)));

            const long fixed = PSize | PMinSize | PMaxSize | PBaseSize;
            EXPECT_EQ(fixed, hints.flags & fixed);
            EXPECT_EQ(kWindowWidth, hints.min_width);
            EXPECT_EQ(kWindowWidth, hints.max_width);
            EXPECT_EQ(kWindowWidth, hints.base_width);
            EXPECT_EQ(kWindowHeight, hints.min_height);
            EXPECT_EQ(kWindowHeight, hints.max_height);
            EXPECT_EQ(kWindowHeight, hints.base_height);
        });
}

TEST(LinuxWindow, FullScreenTakesTheScreenAndAsksTheWindowManagerTwice)
{
    RunInOwnProcess(
        []
        {
            X11TestDisplay watcher;
            ASSERT_TRUE(watcher.IsOpen());
            // Without a window manager the requests reach whoever listens on
            // the root window.
            XSelectInput(watcher.Get(), DefaultRootWindow(watcher.Get()), SubstructureNotifyMask);
            watcher.Sync();

            ScriptedHandler handler;
            handler.mWanted = WindowProperties(1);
            RealtimeApplication application(handler);
            application.Open();
            const Screen* screen = DefaultScreenOfDisplay(watcher.Get());
            EXPECT_EQ(WidthOfScreen(screen), Moravel::Graphics::ScreenWidth());
            EXPECT_EQ(HeightOfScreen(screen), Moravel::Graphics::ScreenHeight());

            const Atom state = XInternAtom(watcher.Get(), "_NET_WM_STATE", False);
            const Atom fullScreen = XInternAtom(watcher.Get(), "_NET_WM_STATE_FULLSCREEN", False);
            const Atom bypass = XInternAtom(watcher.Get(), "_NET_WM_BYPASS_COMPOSITOR", False);
            int requests = 0;
            Window window = 0;
            XWindowAttributes attributes = {};
            unsigned long count = 0;
            long bypassValue = 0;
            std::vector<ScriptStep> steps = {
                {"window and requests", [] {},
                 [&]
                 {
                     watcher.Sync();
                     while (XPending(watcher.Get()) != 0)
                     {
                         XEvent event;
                         XNextEvent(watcher.Get(), &event);
                         if (event.type == ClientMessage && event.xclient.message_type == state &&
                             static_cast<Atom>(event.xclient.data.l[1]) == fullScreen && event.xclient.data.l[0] == 1)
                         {
                             ++requests;
                         }
                     }
                     window = watcher.FindWindow("Moravel Project");
                     // Three passes in, every request of the opening has reached the server (each frame's
                     // swap asks the server for the window's size): a missing one is counted below.
                     return window != 0 && (requests >= 2 || handler.mUpdates >= 3);
                 }},
                {"look at the window", [] {},
                 [&]
                 {
                     XGetWindowAttributes(watcher.Get(), window, &attributes);
                     Atom type = None;
                     int format = 0;
                     unsigned long remaining = 0;
                     unsigned char* data = nullptr;
                     if (XGetWindowProperty(watcher.Get(), window, bypass, 0, 1, False, XA_CARDINAL, &type, &format,
                                            &count, &remaining, &data) == Success &&
                         data != nullptr)
                     {
                         bypassValue = *reinterpret_cast<long*>(data);
                         XFree(data);
                     }
                     return true;
                 }},
            };
            ASSERT_FALSE(TimesOut(handler, application, std::move(steps)));
            EXPECT_EQ(2, requests);
            EXPECT_EQ(0, attributes.x);
            EXPECT_EQ(0, attributes.y);
            EXPECT_EQ(WidthOfScreen(screen), attributes.width);
            EXPECT_EQ(HeightOfScreen(screen), attributes.height);
            EXPECT_EQ(1u, count);
            EXPECT_EQ(1, bypassValue);
        });
}

} // namespace
