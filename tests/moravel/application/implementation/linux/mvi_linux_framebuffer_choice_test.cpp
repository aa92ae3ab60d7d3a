// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "moravel/application/implementation/linux/mvi_linux_framebuffer_choice.h"
#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_realtime_application.h"
#include "support/x11_test_display.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <vector>

namespace
{

using mvImplementation::ChooseFramebufferConfiguration;
using mvImplementation::FramebufferCandidate;

// A candidate lists whether it has a visual, its sample buffers and its samples. The expected
// value is an index into the candidates, or -1 when none can be used.
struct ChoiceCase
{
    const char* what;
    std::vector<FramebufferCandidate> candidates;
    int expected;
};

// Candidates without a visual are passed over, and of the rest the fewest samples win, the
// earliest on a tie. Samples count only with a sample buffer, so {true, 0, 4} counts as 0 and
// beats {true, 1, 2}.
TEST(LinuxFramebufferChoice, TakesTheFirstSingleSampledConfigurationWithAVisual)
{
    const ChoiceCase cases[] = {
        {"nothing offered", {}, -1},
        {"no configuration has a visual", {{false, 0, 0}, {false, 1, 4}}, -1},
        {"single-sampled after multisampled ones", {{true, 1, 4}, {true, 1, 8}, {true, 0, 0}}, 2},
        {"the first single-sampled one wins a tie", {{true, 0, 0}, {true, 0, 0}}, 0},
        {"one without a visual is passed over", {{false, 0, 0}, {true, 1, 2}, {true, 0, 0}}, 2},
        {"a sample buffer with no samples is single-sampled", {{true, 1, 4}, {true, 1, 0}}, 1},
        {"samples without a sample buffer count as none", {{true, 1, 2}, {true, 0, 4}}, 1},
        {"only multisampled: the fewest samples", {{true, 1, 8}, {true, 1, 2}, {true, 1, 4}}, 1},
        {"only multisampled, tie: the first", {{true, 1, 4}, {true, 1, 4}}, 0},
    };
    for (const ChoiceCase& choice : cases)
    {
        // For the empty case data() may be null, so the count of 0 has to be enough to keep the
        // function from reading it.
        EXPECT_EQ(choice.expected, ChooseFramebufferConfiguration(choice.candidates.data(),
                                                                  static_cast<int>(choice.candidates.size())))
            << choice.what;
    }
}

// Reads what the window's framebuffer holds once its context exists.
class SamplingHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void GetWindowProperties(Moravel::Application::WindowProperties& properties) override
    {
        properties.width = 160;
        properties.height = 120;
    }
    void OnCreateGraphicsContext() override
    {
        // The two queries describe the bound framebuffer, so the window's own, number 0, has to be
        // bound first.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &mSampleBuffers);
        glGetIntegerv(GL_SAMPLES, &mSamples);
        ++mContexts;
    }

    // -1 is no possible answer, so a query that never ran cannot pass for the expected 0.
    GLint mSampleBuffers = -1;
    GLint mSamples = -1;
    int mContexts = 0;
};

// Whether the display offers a multisampled configuration of the window's kind at all: without one the
// window test below could not tell a choice of the most samples from ours.
bool OffersMultisampling(Display* display)
{
    // Pairs of name and value, ended by None. GLX_SAMPLES is a minimum, so any configuration with
    // two or more samples matches.
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_SAMPLE_BUFFERS,
                              1,
                              GLX_SAMPLES,
                              2,
                              None};
    int count = 0;
    // A null result means that nothing matched. Otherwise the array belongs to the caller and is
    // released with XFree; only the count is needed afterwards.
    GLXFBConfig* configurations = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configurations != nullptr)
    {
        XFree(configurations);
    }
    return count > 0;
}

TEST(LinuxFramebufferChoice, TheWindowIsSingleSampledWhereMultisampledConfigurationsAreOffered)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            {
                // The inner scope destroys this display object before the application opens its
                // window.
                VantorraTest::X11TestDisplay user;
                ASSERT_TRUE(user.IsOpen());
                // A display without multisampling fails the test instead of passing it emptily.
                // The assertion leaves only the lambda.
                ASSERT_TRUE(OffersMultisampling(user.Get())) << "the X server offers no multisampled window";
            }
            // Declared before the application that refers to it, so it is destroyed after it.
            SamplingHandler handler;
            Moravel::Application::RealtimeApplication application(handler);
            application.Open();
            // Open must have created the context and called the handler by the time it returns,
            // exactly once; the two sampling checks depend on that call.
            EXPECT_EQ(1, handler.mContexts);
            EXPECT_EQ(0, handler.mSampleBuffers);
            EXPECT_EQ(0, handler.mSamples);
            application.Close();
        });
}

} // namespace
