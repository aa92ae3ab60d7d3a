// Opens the window, clears it to one colour every frame and closes on Escape.
//
// With "--self-check" it also proves it: after a few frames it reads the
// centre pixel back with glReadPixels, then presses Escape itself through
// XTest (as a user at the keyboard would) and exits with 0 only when the
// pixel had the clear colour and Escape closed the window in time.

#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/application/mv_screen_size.h"

#include <GL/glew.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

using Moravel::Application::Key;
using Moravel::Application::Input::IsKeyPressed;

const float kClearRed = 0.2f;
const float kClearGreen = 0.4f;
const float kClearBlue = 0.8f;
const int kFramesBeforeCheck = 5;
// From the Escape press: a window that has not closed by then never will. Generous, as a busy machine with
// a software GL driver may take many seconds for a frame.
const double kSecondsToClose = 600.0;

class ClearingHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    explicit ClearingHandler(bool selfCheck) : mSelfCheck(selfCheck) {}
    ~ClearingHandler() override { CloseUser(); }

    void SetApplication(Moravel::Application::RealtimeApplication* application) override
    {
        mApplication = application;
    }

    void OnRealtimeUpdate() override
    {
        ++mFrames;
        if (IsKeyPressed(Key::Escape))
        {
            mClosedByEscape = true;
            mApplication->Close();
            return;
        }
        glClearColor(kClearRed, kClearGreen, kClearBlue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (mSelfCheck)
        {
            SelfCheck();
        }
    }

    void OnWindowClose() override { ReleaseEscape(); }

    bool PixelMatched() const { return mPixelMatched; }
    bool ClosedByEscape() const { return mClosedByEscape; }

private:
    void SelfCheck()
    {
        if (mFrames == kFramesBeforeCheck)
        {
            CheckCentrePixel();
            PressEscape();
            mEscapePressed = std::chrono::steady_clock::now();
        }
        if (mFrames < kFramesBeforeCheck)
        {
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - mEscapePressed).count();
        if (seconds > kSecondsToClose)
        {
            std::fprintf(stderr, "window_example: Escape did not close the window\n");
            mApplication->Close();
        }
    }

    void CheckCentrePixel()
    {
        unsigned char pixel[4] = {};
        glReadPixels(Moravel::Graphics::ScreenWidth() / 2, Moravel::Graphics::ScreenHeight() / 2, 1, 1,
                     GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const unsigned char expected[3] = {static_cast<unsigned char>(kClearRed * 255.0f + 0.5f),
                                           static_cast<unsigned char>(kClearGreen * 255.0f + 0.5f),
                                           static_cast<unsigned char>(kClearBlue * 255.0f + 0.5f)};
        mPixelMatched = true;
        for (int i = 0; i < 3; ++i)
        {
            mPixelMatched = mPixelMatched && std::abs(pixel[i] - expected[i]) <= 1;
        }
        std::printf("window_example: centre pixel %d %d %d (expected %d %d %d)\n", pixel[0], pixel[1],
                    pixel[2], expected[0], expected[1], expected[2]);
    }

    // Key events go to the window under the pointer when there is no
    // window manager, so the pointer is moved into the window first.
    void PressEscape()
    {
        mUser = XOpenDisplay(nullptr);
        if (mUser == nullptr)
        {
            std::fprintf(stderr, "window_example: no second X connection for the self-check\n");
            return;
        }
        XTestFakeMotionEvent(mUser, -1, Moravel::Graphics::ScreenWidth() / 2,
                             Moravel::Graphics::ScreenHeight() / 2, CurrentTime);
        // A press and release within one frame would cancel out, so the key
        // goes up only when the window closes.
        XTestFakeKeyEvent(mUser, XKeysymToKeycode(mUser, XK_Escape), True, CurrentTime);
        XSync(mUser, False);
    }

    void ReleaseEscape()
    {
        if (mUser != nullptr)
        {
            XTestFakeKeyEvent(mUser, XKeysymToKeycode(mUser, XK_Escape), False, CurrentTime);
            XSync(mUser, False);
        }
    }

    void CloseUser()
    {
        if (mUser != nullptr)
        {
            XCloseDisplay(mUser);
            mUser = nullptr;
        }
    }

    bool mSelfCheck;
    std::chrono::steady_clock::time_point mEscapePressed;
    Moravel::Application::RealtimeApplication* mApplication = nullptr;
    Display* mUser = nullptr;
    int mFrames = 0;
    bool mPixelMatched = false;
    bool mClosedByEscape = false;
};

} // namespace

int main(int argc, char** argv)
{
    const bool selfCheck = argc > 1 && std::strcmp(argv[1], "--self-check") == 0;
    ClearingHandler handler(selfCheck);
    Moravel::Application::RealtimeApplication application(handler);
    application.Open();
    application.Run();

    if (!selfCheck)
    {
        return 0;
    }
    const bool passed = handler.PixelMatched() && handler.ClosedByEscape();
    std::printf("window_example: self-check %s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}
