// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include "gvn/game/gvn_game_application.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/x11_test_display.h"

#include <string>
#include <vector>

namespace
{

using Moravel::Application::ApplicationHandlerInterface;
using Moravel::Application::RealtimeApplication;
using Moravel::Application::WindowProperties;
namespace Graphics = Galvanor::Graphics;

// A non-zero buffer name in the render queue stands for all the objects the engine creates with a
// graphics context.
bool EngineBufferLive() { return 0 != Graphics::GetRenderQueue().GetInstancedTransformBuffer(); }

// Notes the hooks it receives and, at the graphics-context hooks, whether the engine's objects were
// there at that moment.
class JournalHandler : public ApplicationHandlerInterface
{
public:
    void OnWindowOpen() override { calls.push_back("open"); }
    void OnWindowClose() override { calls.push_back("close"); }
    bool OnCloseRequested() override
    {
        calls.push_back("close requested");
        // False by default, the opposite of what the engine handler answers with nothing attached,
        // so a test can tell whose answer came back.
        return allowClose;
    }
    void OnFocusGained() override { calls.push_back("focus gained"); }
    void OnFocusLost() override { calls.push_back("focus lost"); }
    void OnWindowHidden() override { calls.push_back("hidden"); }
    void OnWindowShown() override { calls.push_back("shown"); }
    void OnRealtimeUpdate() override { calls.push_back("update"); }
    void ReservedHook10() override { calls.push_back("hook 10"); }
    void ReservedHook11() override { calls.push_back("hook 11"); }
    void ReservedHook12() override { calls.push_back("hook 12"); }
    bool IsResizable() override
    {
        calls.push_back("resizable");
        // Also the opposite of the engine handler's own answer, so a forwarded query would show in
        // the result as well as in the journal.
        return false;
    }
    void GetWindowProperties(WindowProperties&) override { calls.push_back("properties"); }
    void OnWindowResized(const Moravel::Graphics::PixelSpace&, const Moravel::Graphics::PixelSpace&) override
    {
        calls.push_back("resized");
    }
    void OnCreateGraphicsContext() override
    {
        calls.push_back(std::string("create, engine ") + (EngineBufferLive() ? "ready" : "missing"));
    }
    void OnDestroyGraphicsContext() override
    {
        // Reads "ready" only while the engine's buffer still exists, so tearing the engine down
        // before calling this hook would change the text.
        calls.push_back(std::string("destroy, engine ") + (EngineBufferLive() ? "ready" : "missing"));
    }
    void SetApplication(RealtimeApplication* application) override
    {
        calls.push_back(application != nullptr ? "application" : "no application");
    }

    // Hooks in the order they arrived. The tests compare the whole list, so a missing, repeated or
    // reordered call fails.
    std::vector<std::string> calls;
    bool allowClose = false;
};

TEST(EngineApplicationHandlerTest, ForwardsEveryEventButTheWindowQueriesAndAnswersCloseWithoutAHandler)
{
    gvnImplementation::GameApplicationHandler handler;
    // With no handler attached a close request is granted, and the three calls after it only have
    // to return.
    EXPECT_TRUE(handler.OnCloseRequested());
    handler.OnWindowOpen();
    handler.OnRealtimeUpdate();
    handler.SetApplication(nullptr);

    JournalHandler journal;
    handler.AttachHandler(&journal);
    WindowProperties properties;
    handler.OnWindowOpen();
    handler.OnWindowClose();
    // The attached handler's refusal comes through unchanged.
    EXPECT_FALSE(handler.OnCloseRequested());
    handler.OnFocusGained();
    handler.OnFocusLost();
    handler.OnWindowHidden();
    handler.OnWindowShown();
    handler.OnRealtimeUpdate();
    handler.ReservedHook10();
    handler.ReservedHook11();
    handler.ReservedHook12();
    handler.SetApplication(nullptr);
    // Answered by the engine handler itself.
    EXPECT_TRUE(handler.IsResizable());
    handler.GetWindowProperties(properties);
    // Neither "resizable" nor "properties" is listed: both queries were made above, yet the
    // attached handler must not hear of them.
    const std::vector<std::string> expected = {"open",       "close",   "close requested", "focus gained",
                                               "focus lost", "hidden",  "shown",           "update",
                                               "hook 10",    "hook 11", "hook 12",         "no application"};
    EXPECT_EQ(expected, journal.calls);
}

// The window of a real application, in a child process with an X server of its own: the game's handler is
// attached after the window opened, the engine's objects exist before the game's handler hears of a new
// context and are still there when it hears the context is going; a rebuild goes through both once.
TEST(EngineGameApplicationTest, EngineContextsWrapTheGameHandlersThroughRebuildAndClose)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            // Declared before the application, so it is destroyed after it and the attached
            // pointer stays valid for the application's whole life.
            JournalHandler journal;
            WindowProperties properties;
            properties.width = 320;
            properties.height = 240;
            // Contexts are counted relative to this value, so the test does not depend on what the
            // counter holds at the start.
            const Moravel::Core::uint32 contextsBefore = Graphics::theShaderManager.GetGraphicsContextCount();
            Galvanor::Game::GameApplication application(properties, true, &journal);
            // The first context already exists when the journal is attached, so a game handler
            // gets no create hook for it.
            EXPECT_TRUE(journal.calls.empty());
            EXPECT_TRUE(EngineBufferLive());
            EXPECT_EQ(contextsBefore + 1, Graphics::theShaderManager.GetGraphicsContextCount());
            EXPECT_EQ(&journal, gvnImplementation::GetEngineApplicationHandler().GetAttachedHandler());

            // The new width makes the application replace its graphics context. The journal then
            // shows just the destroy and create hooks, with no close or open between them.
            properties.width = 400;
            application.SetWindowProperties(properties);
            const std::vector<std::string> rebuilt = {"destroy, engine ready", "create, engine ready"};
            EXPECT_EQ(rebuilt, journal.calls);
            // The counter rises with each context created and does not fall when one is destroyed:
            // one for the start and one for the rebuild make 2.
            EXPECT_EQ(contextsBefore + 2, Graphics::theShaderManager.GetGraphicsContextCount());

            // Drops the rebuild's entries so that the next comparison covers closing alone.
            journal.calls.clear();
            // Closes without asking: "close requested" is not in the expected list, and the
            // journal's refusing answer does not hold it up.
            application.Close();
            const std::vector<std::string> closed = {"close", "destroy, engine ready"};
            EXPECT_EQ(closed, journal.calls);
            // The destroy hook still found the engine's buffer and now it is gone, so the engine's
            // teardown ran after the game's handler was told.
            EXPECT_FALSE(EngineBufferLive());
            EXPECT_FALSE(mvImplementation::Renderer::HasGraphicsContext());
        });
}

} // namespace
