/*
 * Checks the parts of the application layer that work before a window is open: the window property
 * record, the stored screen size, the link between application and handler, and the answers of the
 * dialogs. The application announces itself to its handler when built and takes itself back when
 * destroyed, so a handler has to outlive it. Where a call needs an open window, a
 * ThrowOnErrorScope turns the report into an exception whose text the test compares.
 */
#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/application/mv_window_properties.h"
#include "moravel/core/mv_error_report.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Application::ApplicationHandlerInterface;
using Moravel::Application::RealtimeApplication;
using Moravel::Application::WindowProperties;
using VantorraTest::ThrowOnErrorScope;
using ErroredException = mvImplementation::ExceptionalErrorHandler::ErroredException;

// Keeps the last pointer it was given and counts the calls, which shows a registration and its
// withdrawal apart. The rest of the interface keeps its default behaviour, which the resize test
// relies on.
class RecordingHandler : public ApplicationHandlerInterface
{
public:
    void SetApplication(RealtimeApplication* application) override
    {
        mApplication = application;
        ++mSetApplicationCalls;
    }

    RealtimeApplication* mApplication = nullptr;
    int mSetApplicationCalls = 0;
};

TEST(WindowProperties, DefaultRecord)
{
    const WindowProperties properties;
    EXPECT_EQ(1280, properties.width);
    EXPECT_EQ(720, properties.height);
    EXPECT_EQ(-1, properties.positionX);
    EXPECT_EQ(-1, properties.positionY);
    EXPECT_EQ(0, properties.windowMode);
    EXPECT_EQ(1, properties.verticalSync);
}

TEST(WindowProperties, FullScreenModeLeavesSizeToTheMonitor)
{
    // Mode 1 sets size and position to 0 in place of the usual 1280 by 720 at -1, -1, while mode 0
    // gives the default record. Vertical sync stays at 1 in full screen.
    const WindowProperties fullScreen(1);
    EXPECT_EQ(0, fullScreen.width);
    EXPECT_EQ(0, fullScreen.height);
    EXPECT_EQ(0, fullScreen.positionX);
    EXPECT_EQ(0, fullScreen.positionY);
    EXPECT_EQ(1, fullScreen.windowMode);
    EXPECT_EQ(1, fullScreen.verticalSync);

    const WindowProperties windowed(0);
    EXPECT_EQ(1280, windowed.width);
    EXPECT_EQ(-1, windowed.positionX);
}

TEST(ScreenSize, CenterAndAspectFollowTheStoredSize)
{
    // The size is shared by the whole process, so the test sets it first and does not rely on what
    // an earlier one left. The centre is half of each side: 640 and 360.
    mvImplementation::SetScreenSize(1280, 720);
    EXPECT_EQ(1280, Moravel::Graphics::ScreenWidth());
    EXPECT_EQ(720, Moravel::Graphics::ScreenHeight());
    EXPECT_FLOAT_EQ(640.0f, Moravel::Graphics::ScreenCenter().x);
    EXPECT_FLOAT_EQ(360.0f, Moravel::Graphics::ScreenCenter().y);
    EXPECT_FLOAT_EQ(1280.0f / 720.0f, Moravel::Graphics::ScreenAspectRatio());
}

TEST(ApplicationHandler, DefaultResizeStoresTheScreenSizeWithoutAContext)
{
    RecordingHandler handler;
    handler.OnWindowResized(800, 600);
    EXPECT_EQ(800, Moravel::Graphics::ScreenWidth());
    EXPECT_EQ(600, Moravel::Graphics::ScreenHeight());
    EXPECT_TRUE(handler.OnCloseRequested());
    EXPECT_TRUE(handler.IsResizable());
    // Puts back the size that the resize changed, as it would otherwise stay at 800 by 600 for
    // later tests.
    mvImplementation::SetScreenSize(1280, 720);
}

TEST(RealtimeApplication, RegistersItselfWithTheHandlerForItsLifetime)
{
    // The handler is declared outside the inner block, so it can still be read after the
    // application is gone. The two calls are the pointer from the constructor and the nullptr from
    // the destructor.
    RecordingHandler handler;
    {
        RealtimeApplication application(handler);
        EXPECT_EQ(&application, handler.mApplication);
    }
    EXPECT_EQ(nullptr, handler.mApplication);
    EXPECT_EQ(2, handler.mSetApplicationCalls);
}

TEST(RealtimeApplication, StoredPropertiesChangeOnlyThroughSetWindowProperties)
{
    RecordingHandler handler;
    RealtimeApplication application(handler);
    EXPECT_EQ(1280, application.GetWindowProperties().width);

    // Changing this separate record does nothing to the application until it is passed to
    // SetWindowProperties.
    WindowProperties wanted;
    wanted.width = 640;
    wanted.height = 480;
    {
        // No window is open in this process: the platform reports it, and the
        // record is kept all the same.
        ThrowOnErrorScope scope;
        try
        {
            application.SetWindowProperties(wanted);
            // Reached only if no exception was thrown; without it the test would pass silently
            // when the report is missing.
            ADD_FAILURE() << "expected a report";
        }
        catch (const ErroredException& error)
        {
            EXPECT_STREQ("mvInternalError: Expected to have a valid ApplicationHandler at this moment.",
                         error.what());
        }
    }
    // The exception left SetWindowProperties early and the new size is there all the same, so the
    // record has to be stored before the platform is asked to apply it.
    EXPECT_EQ(640, application.GetWindowProperties().width);
    EXPECT_EQ(480, application.GetWindowProperties().height);
}

TEST(RealtimeApplication, DialogsShowNothingOnThisPlatform)
{
    RecordingHandler handler;
    RealtimeApplication application(handler);
    // Both boxes answer 1 at once, without waiting for anyone.
    EXPECT_EQ(1, application.ShowMessageBox("Title", "Message"));
    EXPECT_EQ(1, application.ShowConfirmationBox("Title", "Message"));

    // The path is passed in and out through the same string. When a file dialog returns false it
    // must leave the caller's path as it was, whether the extension is given with a dot or
    // without.
    std::string path = "saves/ghost.rec";
    EXPECT_FALSE(application.OpenFileDialog(path, ".rec"));
    EXPECT_FALSE(application.SaveFileDialog(path, "rec"));
    EXPECT_EQ("saves/ghost.rec", path);
}

TEST(RealtimeApplication, WindowTitleBeforeOpeningIsReported)
{
    RecordingHandler handler;
    RealtimeApplication application(handler);
    // The scope is declared outside the try block, so it is still in force when the exception is
    // caught and its text compared.
    ThrowOnErrorScope scope;
    try
    {
        application.SetWindowTitle("Vantorra");
        ADD_FAILURE() << "expected a report";
    }
    catch (const ErroredException& error)
    {
        EXPECT_STREQ("mvExternalError: This cannot be called until after the Window/Application is opened.",
                     error.what());
    }
}

} // namespace
