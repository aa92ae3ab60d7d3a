/*
 * Renders the diagnostics windows through ImGui in real GL contexts and checks the result by
 * reading back pixels, GL state, object names and the saved layout file. The fixture runs its
 * tests under a core and a legacy profile, building renderer, texture manager and ImGui on a
 * shared context and taking them down in reverse. Its frames go through RunFrame, which records
 * the GL state just before and just after the ImGui render so that a test can compare the two.
 * Contexts, tool visibility and the settings path outlive a test, so each test has to leave them
 * as the next one expects. The last test does its own set-up to count the GL objects the renderer
 * keeps.
 */
#include "moravel/core/mv_player_file.h"
#include "moravel/game/diagnostics/imgui_test_harness.h"
#include "moravel/game/diagnostics/implementation/mvi_imgui_renderer.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/test_gl_context.h"

#include <GL/glew.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The software GL driver's compiled shader code allocates blocks the leak checker cannot
// trace to any library (no suppression can name them); address checking stays on for these tests.
extern "C" const char* __asan_default_options()
{
    // The sanitizer's runtime finds this function by its name, so it needs C linkage and a place
    // outside the anonymous namespace.
    return "detect_leaks=0:intercept_tls_get_addr=0";
}

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

namespace Diagnostics = DiagnosticsTest::Diagnostics;
namespace Input = DiagnosticsTest::Input;
using DiagnosticsTest::ResetInput;
using VantorraTest::Pixel;
using VantorraTest::TestGLContext;
namespace Renderer = mvImplementation::Renderer;
using Moravel::Graphics::theTextureManager;

// Used for both the contexts and the screen size; the fixed points the tests read, such as (1000,
// 100), have to lie inside it.
const int kWidth = 1280;
const int kHeight = 720;

// The GL state the ImGui renderer touches.
struct GLState
{
    GLint program = 0;
    GLint activeTexture = 0;
    // The 2D binding of the active unit only; other units are not looked at.
    GLint texture = 0;
    GLint arrayBuffer = 0;
    GLint vertexArray = 0;
    // Front and back mode. The zero start keeps the second entry comparable where the query fills
    // in only one.
    GLint polygonMode[2] = {0, 0};
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    // Source and destination factor for RGB, the same for alpha, then the RGB and alpha equations,
    // in the order of blendQueries in Read.
    GLint blend[6] = {0, 0, 0, 0, 0, 0};
    // Blend, cull face, depth test and scissor test, in the order of capabilities in Read; the
    // stream operator relies on these positions.
    GLboolean enabled[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};

    static GLState Read()
    {
        GLState state;
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &state.activeTexture);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBuffer);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &state.vertexArray);
        glGetIntegerv(GL_POLYGON_MODE, state.polygonMode);
        glGetIntegerv(GL_VIEWPORT, state.viewport);
        glGetIntegerv(GL_SCISSOR_BOX, state.scissorBox);
        const GLenum blendQueries[] = {GL_BLEND_SRC_RGB,   GL_BLEND_DST_RGB,      GL_BLEND_SRC_ALPHA,
                                       GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA};
        for (int index = 0; index < 6; ++index)
        {
            glGetIntegerv(blendQueries[index], &state.blend[index]);
        }
        const GLenum capabilities[] = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST};
        for (int index = 0; index < 4; ++index)
        {
            state.enabled[index] = glIsEnabled(capabilities[index]);
        }
        return state;
    }

    // Arrays are spelled out entry by entry because make_tuple would turn a whole array into a
    // pointer, and comparing those compares addresses. A new field has to be added here as well,
    // or a change in it goes unnoticed.
    auto Tie() const
    {
        return std::make_tuple(program, activeTexture, texture, arrayBuffer, vertexArray, polygonMode[0],
                               polygonMode[1], viewport[0], viewport[1], viewport[2], viewport[3],
                               scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3], blend[0], blend[1],
                               blend[2], blend[3], blend[4], blend[5], enabled[0], enabled[1], enabled[2],
                               enabled[3]);
    }
    bool operator==(const GLState& other) const { return Tie() == other.Tie(); }
};

// Lets GoogleTest print both states when a comparison fails. It is a short form: the active
// texture, polygon mode, viewport origin, alpha factors and blend equations are compared but not
// printed, so two unequal states can look alike in the message.
std::ostream& operator<<(std::ostream& stream, const GLState& state)
{
    return stream << "program " << state.program << " texture " << state.texture << " vao "
                  << state.vertexArray << " buffer " << state.arrayBuffer << " viewport " << state.viewport[2]
                  << "x" << state.viewport[3] << " scissor " << state.scissorBox[0] << ","
                  << state.scissorBox[1] << " " << state.scissorBox[2] << "x" << state.scissorBox[3]
                  << " blend " << int(state.enabled[0]) << " " << state.blend[0] << " " << state.blend[1]
                  << " cull " << int(state.enabled[1]) << " depth " << int(state.enabled[2])
                  << " scissor test " << int(state.enabled[3]);
}

// One context per profile for the whole run, wide enough for the profiler's first-use place;
// opening a context per test wears out the X server's connections.
TestGLContext& WideGLContext(TestGLContext::Profile profile)
{
    // Core is slot 0 and legacy slot 1. Each context is made on first request and kept until the
    // program ends.
    static std::unique_ptr<TestGLContext> sContexts[2];
    std::unique_ptr<TestGLContext>& slot = sContexts[profile == TestGLContext::Profile::Core32 ? 0 : 1];
    if (!slot)
    {
        // A context that failed to open stays in its slot too, so later calls return the same one
        // without a retry and callers have to check IsValid.
        slot.reset(new TestGLContext(profile, kWidth, kHeight));
    }
    // Needed on each call and not just after creation, since tests of the other profile may have
    // made their own context current.
    slot->MakeCurrent();
    return *slot;
}

// Each channel may be off by 4 on its own: for level 0x32, which is 50, values from 46 to 54 pass.
bool IsGrey(const Pixel& pixel, int level)
{
    const int tolerance = 4;
    return std::abs(pixel.red - level) <= tolerance && std::abs(pixel.green - level) <= tolerance &&
           std::abs(pixel.blue - level) <= tolerance;
}

std::string Describe(const Pixel& pixel)
{
    return std::to_string(pixel.red) + "," + std::to_string(pixel.green) + "," + std::to_string(pixel.blue);
}

// A frame as the scene draws it: ImGui frame first, the 2D pass, the tools, the ImGui render.
class ImGuiRendering : public ::testing::TestWithParam<TestGLContext::Profile>
{
protected:
    void SetUp() override
    {
        mContext = &WideGLContext(GetParam());
        // A failed assertion ends SetUp and skips the test body, but TearDown still runs, which is
        // why that checks the context again.
        ASSERT_TRUE(mContext->IsValid()) << mContext->Error();
        // A window smaller than asked for would leave some of the points the tests read outside
        // it.
        ASSERT_GE(mContext->Width(), kWidth);
        ASSERT_GE(mContext->Height(), kHeight);
        mContext->MakeCurrent();
        // The profile is chosen before the renderer is initialised, and the context is current
        // before either call.
        Renderer::SetLegacyOpenGL(GetParam() == TestGLContext::Profile::Legacy);
        Renderer::InitializeBasicRenderer();
        theTextureManager.CreateGraphicsContext();
        mvImplementation::SetScreenSize(kWidth, kHeight);
        ResetInput();
        // Has to come before SetupImGui: ImGui keeps the name it was set up with, and a path
        // assigned later does not move the file.
        Diagnostics::SetDiagnosticSettingsPath(mScratch.File("diagnostic_settings.txt"));
        Diagnostics::SetupImGui();
        ASSERT_TRUE(Diagnostics::IsImGuiSetUp());
    }

    void TearDown() override
    {
        // Without a usable context SetUp stopped before creating anything, so there is nothing to
        // take down.
        if (nullptr == mContext || !mContext->IsValid())
        {
            return;
        }
        // ImGui goes first, while the texture manager and the renderer still exist. Its shutdown
        // also writes the layout file, so the path is reset only afterwards and the scratch folder
        // is still there.
        Diagnostics::ShutdownImGui();
        theTextureManager.DestroyGraphicsContext();
        Renderer::CleanupBasicRenderer();
        Diagnostics::SetDiagnosticSettingsPath("diagnostic_settings.txt");
        // A pending request, the dialog's state and the tools' visibility are not part of the
        // fixture and would carry over into the next test.
        Diagnostics::CancelFileRequest();
        Diagnostics::ResetFileDialog();
        // There is only a toggle, so calling it without asking first would show tools that were
        // hidden.
        if (Diagnostics::AreToolsVisible())
        {
            Diagnostics::ToggleTools();
        }
    }

    // Runs one frame; `submit` adds windows of the test's own after the tools.
    void RunFrame(const std::function<void()>& submit = nullptr)
    {
        Input::UpdateInputState();
        Diagnostics::BeginImGuiFrame(1.0f / 60.0f);
        Moravel::Graphics::GLViewport::Set(0, 0, kWidth, kHeight);
        // Blue marks the places no window covers; the tests look for it in the pixels they read.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Renderer::Begin2D();
        if (Diagnostics::AreToolsVisible())
        {
            Diagnostics::UpdateTools(1.0f / 60.0f);
        }
        if (submit)
        {
            submit();
        }
        // Both readings sit right around RenderImGui, so changes made by Begin2D or the window
        // code do not count against it. The texture manager keeps its own record of what is bound
        // to unit 0, which is compared separately because it could disagree with GL.
        mBefore = GLState::Read();
        mManagerTextureBefore = theTextureManager.GetBoundTexture(0);
        Diagnostics::RenderImGui();
        mAfter = GLState::Read();
        mManagerTextureAfter = theTextureManager.GetBoundTexture(0);
        Renderer::End2D();
        glFinish();
    }

    // Not owned: the context belongs to WideGLContext and outlives the fixture.
    TestGLContext* mContext = nullptr;
    VantorraTest::ScratchFolder mScratch;
    GLState mBefore;
    GLState mAfter;
    Moravel::Graphics::TextureHandle mManagerTextureBefore;
    Moravel::Graphics::TextureHandle mManagerTextureAfter;
};

TEST_P(ImGuiRendering, ProfilerAndFileDialogDrawAndLeaveTheGLStateAsItWas)
{
    Diagnostics::ToggleTools();
    // ImGui 1.86 cannot create a window in the frame a modal first opens, so the profiler
    // window exists before the dialog is asked for.
    RunFrame();
    // The length keeps the embedded zero bytes, where a plain C string would end after ".json". It
    // is 5 + 1 + 4 + 1 characters plus the literal's own terminator, 12 in all.
    Diagnostics::RequestFile(std::string(".json\0.txt\0", 12), mScratch.Path(), nullptr);
    // Covers the frame in which the dialog opens as well as those that follow it.
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame();
        EXPECT_EQ(mBefore, mAfter) << "frame " << frame;
        // The program put back reached the GL state cache too (the cache's check reports it otherwise): the
        // next 2D bind is not skipped wrongly.
        VantorraTest::ThrowOnErrorScope throwing;
        EXPECT_EQ(static_cast<unsigned>(mAfter.program), Moravel::Graphics::GLPrograms::GetCurrentProgram());
        EXPECT_EQ(mManagerTextureBefore, mManagerTextureAfter);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), TestGLContext::TakeGLError());
    }
    ImGuiWindow* profiler = ImGui::FindWindowByName("Profiler");
    ImGuiWindow* dialog = ImGui::FindWindowByName("file_dialog");
    ASSERT_NE(nullptr, profiler);
    ASSERT_NE(nullptr, dialog);

    // Inside the window padding: the window background, dimmed or not by the modal's veil.
    const Pixel profilerPixel =
        mContext->ReadPixel(static_cast<int>(profiler->Pos.x + profiler->Size.x - 5.0f),
                            static_cast<int>(profiler->Pos.y + profiler->Size.y * 0.5f));
    EXPECT_TRUE(IsGrey(profilerPixel, 0x32)) << Describe(profilerPixel);
    const Pixel dialogPixel = mContext->ReadPixel(static_cast<int>(dialog->Pos.x + 5.0f),
                                                  static_cast<int>(dialog->Pos.y + dialog->Size.y * 0.5f));
    EXPECT_TRUE(IsGrey(dialogPixel, 0x25)) << Describe(dialogPixel);
    // Outside both windows the clear colour shows through the modal's grey veil.
    const Pixel background = mContext->ReadPixel(5, kHeight - 5);
    // The veil darkens the blue from 255 and lifts the red from 0, so both are given bounds
    // instead of exact values.
    EXPECT_GT(background.blue, 150) << Describe(background);
    EXPECT_LT(background.red, 40) << Describe(background);
}

// An ImGui frame is still begun and rendered here, but with no window in it, so the clear colour
// has to come through exactly.
TEST_P(ImGuiRendering, HiddenToolsDrawNothing)
{
    RunFrame();
    const Pixel pixel = mContext->ReadPixel(1000, 100);
    EXPECT_EQ(0, pixel.red);
    EXPECT_EQ(255, pixel.blue);
    EXPECT_EQ(mBefore, mAfter);
}

TEST_P(ImGuiRendering, ZeroSizedWindowRendersNothingAndChangesNoState)
{
    Diagnostics::ToggleTools();
    // Only the width is zero. RunFrame still sets the full viewport and clears it, so a blue pixel
    // shows that nothing was drawn over it, and SetUp restores the size for the next test.
    mvImplementation::SetScreenSize(0, kHeight);
    RunFrame();
    EXPECT_EQ(mBefore, mAfter);
    const Pixel pixel = mContext->ReadPixel(1000, 100);
    EXPECT_EQ(255, pixel.blue);
    EXPECT_EQ(0, pixel.red);
}

TEST_P(ImGuiRendering, ForeignTextureIdsAreReportedAndCallbacksRun)
{
    // Static because a draw callback is a plain function pointer: its lambda cannot capture, but
    // it can reach a static. The reset that follows is needed because the test runs once per
    // profile in the same process.
    static int sCallbackCalls = 0;
    sCallbackCalls = 0;
    VantorraTest::ReportRecorder reports;
    auto submit = []()
    {
        ImGui::SetNextWindowPos(ImVec2(20.0f, 20.0f));
        ImGui::Begin("Images");
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(7)), ImVec2(64.0f, 64.0f));
        ImGui::GetWindowDrawList()->AddCallback([](const ImDrawList*, const ImDrawCmd*) { ++sCallbackCalls; },
                                                nullptr);
        // This is a marker value that a renderer recognises as a request to set its state up
        // again, not a function that may be called. The button after it gives the renderer
        // something to draw from the renewed state.
        ImGui::GetWindowDrawList()->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
        ImGui::Button("after the callbacks");
        ImGui::End();
    };
    // A new window is laid out in its first frame and drawn from the second.
    RunFrame(submit);
    // Drops whatever the first frame counted or reported, so that exactly one call and one message
    // have to come from the second.
    sCallbackCalls = 0;
    reports.Clear();
    RunFrame(submit);
    EXPECT_EQ(mBefore, mAfter);
    EXPECT_EQ(1, sCallbackCalls);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos,
              reports.Messages()[0].find("If more than one texture id is needed, see comment."));
}

TEST_P(ImGuiRendering, SettingsFileIsWrittenWhereImGuiWasSetUpToWriteIt)
{
    Diagnostics::ToggleTools();
    // One frame with the tools visible creates the Profiler window, whose section is looked for in
    // the file below.
    RunFrame();
    // A path assigned after set-up must not move or break the name ImGui holds.
    Diagnostics::SetDiagnosticSettingsPath(mScratch.File("elsewhere.txt"));
    // Shutting down writes the layout, so the files can be checked only after this.
    Diagnostics::ShutdownImGui();
    EXPECT_TRUE(VantorraTest::FileExists(mScratch.File("diagnostic_settings.txt")));
    EXPECT_FALSE(VantorraTest::FileExists(mScratch.File("elsewhere.txt")));
    EXPECT_NE(
        std::string::npos,
        VantorraTest::ReadTextFile(mScratch.File("diagnostic_settings.txt")).find("[Window][Profiler]"));
    Diagnostics::SetDiagnosticSettingsPath(mScratch.File("diagnostic_settings.txt"));
    // Set up again because TearDown shuts ImGui down once more.
    Diagnostics::SetupImGui();
}

// The layout is one of the player's files: an empty one (which ImGui would measure as text from a null
// pointer) sets nothing up, and a FIFO in its place neither holds the set-up nor is written over at the end.
TEST_P(ImGuiRendering, AnEmptyLayoutOrAFifoInItsPlaceIsNoLayout)
{
    // The layout is read at set-up, so ImGui has to be down while the file is replaced.
    Diagnostics::ShutdownImGui();
    VantorraTest::WriteTextFile(mScratch.File("diagnostic_settings.txt"), "");
    Diagnostics::SetupImGui();
    // The tools are shown for one frame so that the shutdown has a Profiler section to save;
    // finding it proves the empty file was still written to.
    Diagnostics::ToggleTools();
    RunFrame();
    Diagnostics::ToggleTools();
    Diagnostics::ShutdownImGui();
    EXPECT_NE(std::string::npos,
              VantorraTest::ReadTextFile(mScratch.File("diagnostic_settings.txt")).find("[Window][Profiler]"));

    std::remove(mScratch.File("diagnostic_settings.txt").c_str());
    // Opening a FIFO to read normally waits for a writer, and there is none here, so a plain open
    // during set-up would hang the test.
    ASSERT_EQ(0, mkfifo(mScratch.File("diagnostic_settings.txt").c_str(), 0644));
    Diagnostics::SetupImGui();
    RunFrame();
    Diagnostics::ShutdownImGui();
    struct stat info;
    // Looks at the path itself without following a link; still finding a FIFO means no regular
    // file was put in its place.
    ASSERT_EQ(0, lstat(mScratch.File("diagnostic_settings.txt").c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    std::remove(mScratch.File("diagnostic_settings.txt").c_str());
    Moravel::Core::ForgetPlayerFileProblems();
    // The FIFO is gone by now, so this set-up and the shutdown in TearDown work with an ordinary
    // path again.
    Diagnostics::SetupImGui();
}

TEST_P(ImGuiRendering, SavedPlacementOverridesTheProfilersFirstUsePlacement)
{
    Diagnostics::ShutdownImGui();
    {
        // The block closes the stream, so the text is on disk before SetupImGui reads it.
        std::ofstream settings(mScratch.File("diagnostic_settings.txt"));
        // The section name has to match the window's title, or ImGui would not apply the entry to
        // the profiler.
        settings << "[Window][Profiler]\nPos=100,200\nSize=300,250\nCollapsed=0\n\n";
    }
    Diagnostics::SetupImGui();
    Diagnostics::ToggleTools();
    RunFrame();
    ImGuiWindow* profiler = ImGui::FindWindowByName("Profiler");
    ASSERT_NE(nullptr, profiler);
    EXPECT_EQ(100.0f, profiler->Pos.x);
    EXPECT_EQ(200.0f, profiler->Pos.y);
    EXPECT_EQ(300.0f, profiler->Size.x);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ImGuiRendering,
                         ::testing::Values(TestGLContext::Profile::Core32, TestGLContext::Profile::Legacy),
                         [](const ::testing::TestParamInfo<TestGLContext::Profile>& info) {
                             // GoogleTest appends these names to the test names, so they have to
                             // be unique and free of spaces and punctuation.
                             return info.param == TestGLContext::Profile::Core32 ? std::string("Core32")
                                                                                 : std::string("Legacy");
                         });

// Names of the given kind that exist in the 64 after the probe's.
std::vector<GLuint> LiveNamesAfter(GLuint probe, GLboolean (*exists)(GLuint))
{
    std::vector<GLuint> names;
    // Checks probe + 1 to probe + 63: with a probe of 10, names 11 to 73. The probe itself is left
    // out. This relies on the driver giving new objects names shortly above earlier ones, which GL
    // does not promise.
    for (GLuint name = probe + 1; name < probe + 64; ++name)
    {
        // GL reports a generated name as an object only once it has been bound, so names merely
        // reserved are not counted.
        if (GL_TRUE == exists(name))
        {
            names.push_back(name);
        }
    }
    return names;
}

// The renderer draws every frame through one vertex array and two buffers of its own, made on
// the first frame and kept until ImGui is shut down: frames neither make nor leak GL objects.
TEST(ImGuiRenderingObjects, OneVertexArrayAndTwoBuffersLiveUntilShutdown)
{
    // Does by hand what the fixture's SetUp does, for the core profile only, because the probes
    // have to be made between set-up and the first frame.
    TestGLContext& context = WideGLContext(TestGLContext::Profile::Core32);
    ASSERT_TRUE(context.IsValid()) << context.Error();
    context.MakeCurrent();
    Renderer::SetLegacyOpenGL(false);
    Renderer::InitializeBasicRenderer();
    theTextureManager.CreateGraphicsContext();
    mvImplementation::SetScreenSize(kWidth, kHeight);
    VantorraTest::ScratchFolder scratch;
    Diagnostics::SetDiagnosticSettingsPath(scratch.File("diagnostic_settings.txt"));
    Diagnostics::SetupImGui();
    Diagnostics::ToggleTools();

    // Generated before any frame is drawn, so that the objects the renderer makes in its first
    // frame get later names and fall within the scan.
    GLuint probe[2] = {0, 0};
    glGenBuffers(1, &probe[0]);
    glGenVertexArrays(1, &probe[1]);
    // GLEW defines these entry points as macros over loaded pointers; lambdas without captures
    // convert to the plain function pointer the scan takes.
    const auto isBuffer = [](GLuint name) { return glIsBuffer(name); };
    const auto isVertexArray = [](GLuint name) { return glIsVertexArray(name); };
    const auto drawFrames = []
    {
        // No clearing or viewport here, since only object names are checked and no pixels.
        for (int frame = 0; frame < 10; ++frame)
        {
            Input::UpdateInputState();
            Diagnostics::BeginImGuiFrame(1.0f / 60.0f);
            Renderer::Begin2D();
            Diagnostics::UpdateTools(1.0f / 60.0f);
            Diagnostics::RenderImGui();
            Renderer::End2D();
        }
    };
    // The first ten frames include the one that creates the objects, so the names taken after them
    // are the baseline.
    drawFrames();
    const std::vector<GLuint> buffers = LiveNamesAfter(probe[0], isBuffer);
    const std::vector<GLuint> vertexArrays = LiveNamesAfter(probe[1], isVertexArray);
    EXPECT_EQ(2u, buffers.size());
    EXPECT_EQ(1u, vertexArrays.size());
    // Comparing names and not just counts also shows an object that was replaced by one with
    // another name.
    drawFrames();
    EXPECT_EQ(buffers, LiveNamesAfter(probe[0], isBuffer));
    EXPECT_EQ(vertexArrays, LiveNamesAfter(probe[1], isVertexArray));
    EXPECT_TRUE(mvImplementation::ImGuiRenderer::HasShaderProgram());

    // Leaves the tools hidden, as the fixture's tests expect to find them.
    Diagnostics::ToggleTools();
    Diagnostics::ShutdownImGui();
    EXPECT_FALSE(mvImplementation::ImGuiRenderer::HasShaderProgram());
    // The scan starts after the probes, so they do not count as left over; they are deleted by
    // hand below.
    EXPECT_TRUE(LiveNamesAfter(probe[0], isBuffer).empty());
    EXPECT_TRUE(LiveNamesAfter(probe[1], isVertexArray).empty());
    glDeleteBuffers(1, &probe[0]);
    glDeleteVertexArrays(1, &probe[1]);
    theTextureManager.DestroyGraphicsContext();
    Renderer::CleanupBasicRenderer();
    // The scratch folder goes away at the end of this test, so the path must not keep pointing
    // into it.
    Diagnostics::SetDiagnosticSettingsPath("diagnostic_settings.txt");
}

} // namespace
