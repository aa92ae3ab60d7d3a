/*
 * Exercises the shader manager against a real graphics context: sharing and reference counts,
 * binding and the push stack, error reports, reloading, and the extra programs it builds for one
 * shader. Each test makes shaders from texts or scratch files, sets uniforms, draws squares and
 * reads pixels back, and compares program names to see whether a program was kept, rebuilt or
 * taken back. One handle can stand for several programs in turn, one for each choice of shadow
 * lookup and switch values, so GetShaderProgram is asked again after each change. The helpers
 * FixSwitchUniforms and UsesShadowLookup, which deal with the texts behind those builds, also have
 * tests of their own without a context.
 */
#include "gvn/graphics/gvn_shader_includes.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/report_recorder.h"
#include "support/shader_drawing.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Graphics::InvalidShaderHandle;
using Galvanor::Graphics::ShaderHandle;
using VantorraTest::kMaterialColorFragmentShader;
using VantorraTest::kPlacingVertexShader;
using VantorraTest::PixelIs;
using VantorraTest::ReportRecorder;
namespace Renderer = mvImplementation::Renderer;

// Paints a fixed colour times the material colour.
std::string FixedColorFragment(const char* rgb)
{
    // The argument is pasted into the source, so it must be three GLSL float literals with commas,
    // such as "1.0, 0.0, 0.0".
    return std::string("#version 150\nuniform vec4 uMaterialColor;\nout vec4 finalFragColor;\n"
                       "void main() { finalFragColor = vec4(") +
           rgb + ", 1.0) * uMaterialColor; }\n";
}

// Asks GL itself and not the manager, so a test can tell a real bind from one the manager only
// believes in. 0 means no program is in use.
unsigned CurrentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<unsigned>(program);
}

bool Contains(const std::string& text, const std::string& part)
{
    return std::string::npos != text.find(part);
}

class ShaderManagerTest : public VantorraTest::ShaderDrawingTest
{
protected:
    // GL starts uniforms at zero, which would make the product with the material colour black;
    // with white the pixel shows the shader's own colour.
    void SetWhite(const ShaderHandle& shader)
    {
        Manager().SetShaderUniformVector4(shader, "uMaterialColor", 1, 1, 1, 1);
    }
};

TEST_F(ShaderManagerTest, ShadersOfTheSameFilesShareOneProgramUntilTheLastReferenceGoes)
{
    // The program in use before the manager binds anything; it has to be current again once the
    // last shader is gone.
    const unsigned rendererProgram = CurrentProgram();
    const std::string vertex = mFiles.Write("placing.vert", kPlacingVertexShader);
    const std::string fragment = mFiles.Write("material.frag", kMaterialColorFragmentShader);
    const ShaderHandle first = Manager().CreateShaderFromFiles(vertex, fragment, "");
    // The same pair of files gives the same handle, and each creation counts as one reference, so
    // two DestroyShader calls are needed below.
    const ShaderHandle second = Manager().CreateShaderFromFiles(vertex, fragment, "");
    ASSERT_EQ(first, second);
    ASSERT_NE(0u, Manager().GetShaderProgram(first));

    Manager().SetShaderUniformVector4(first, "uMaterialColor", 0, 1, 0, 1);
    DrawWith(first, 10, 10, 50, 50);
    EXPECT_TRUE(PixelIs(Context(), 30, 30, 0, 255, 0));
    // Outside the drawn square from 10 to 50, so it keeps the black background.
    EXPECT_TRUE(PixelIs(Context(), 60, 60, 0, 0, 0));
    EXPECT_EQ(Manager().GetShaderProgram(first), Manager().GetBoundProgram());

    Manager().DestroyShader(first);
    EXPECT_NE(0u, Manager().GetShaderProgram(second));
    // With one reference left, the shader stays alive and bound.
    EXPECT_EQ(first, Manager().GetBoundShader());
    Manager().DestroyShader(second);
    EXPECT_EQ(0u, Manager().GetShaderProgram(second));
    // The last release also unbinds: the manager reports the invalid handle and GL is back on the
    // program from the start.
    EXPECT_EQ(InvalidShaderHandle(), Manager().GetBoundShader());
    EXPECT_EQ(rendererProgram, CurrentProgram());

    // The freed slot is the lowest free one, so the next shader takes its handle value.
    const ShaderHandle reused =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    EXPECT_EQ(first, reused);
    Manager().DestroyShader(reused);
}

TEST_F(ShaderManagerTest, DifferentFilesNeverShareAnEntry)
{
    // Paths that agree on their first 128 characters and part later.
    const std::string longName(130, 'n');
    const std::string fragment =
        mFiles.Write("colour.frag", "#version 150\nuniform vec4 uMaterialColor;\nin vec4 colour;\n"
                                    "out vec4 finalFragColor;\n"
                                    "void main() { finalFragColor = colour * uMaterialColor; }\n");
    std::string redVertex = kPlacingVertexShader;
    std::string blueVertex = kPlacingVertexShader;
    // "colour = vsColor" is 16 characters long. If the vertex shader stops containing it, find
    // returns npos and replace throws, so the test cannot pass on an unchanged text.
    redVertex.replace(redVertex.find("colour = vsColor"), 16, "colour = vec4(1.0, 0.0, 0.0, 1.0)");
    blueVertex.replace(blueVertex.find("colour = vsColor"), 16, "colour = vec4(0.0, 0.0, 1.0, 1.0)");
    const ShaderHandle red =
        Manager().CreateShaderFromFiles(mFiles.Write(longName + "_a.vert", redVertex), fragment, "");
    const ShaderHandle blue =
        Manager().CreateShaderFromFiles(mFiles.Write(longName + "_b.vert", blueVertex), fragment, "");
    // Both shaders have the same fragment file and differ only in the last letters of the vertex
    // path. Sharing an entry would draw both squares in one colour.
    ASSERT_NE(red, blue);
    SetWhite(red);
    SetWhite(blue);
    DrawWith(red, 0, 0, 20, 20);
    DrawWith(blue, 30, 0, 50, 20);
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 40, 10, 0, 0, 255));

    // Shaders from texts are never shared, however alike.
    const ShaderHandle one =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    const ShaderHandle two =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    EXPECT_NE(one, two);
    EXPECT_NE(Manager().GetShaderProgram(one), Manager().GetShaderProgram(two));
    for (const ShaderHandle& shader : {red, blue, one, two})
    {
        Manager().DestroyShader(shader);
    }
}

TEST_F(ShaderManagerTest, BindingSkipsRepeatsAndTheInvalidHandleRestoresTheFirstProgram)
{
    const ShaderHandle outside =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    const ShaderHandle shader =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    const unsigned outsideProgram = Manager().GetShaderProgram(outside);
    // What is current at the first bind is what the invalid handle gives back.
    glUseProgram(outsideProgram);
    // glUseProgram went past the GLPrograms record of the current program; forgetting it makes the
    // next lookup see what GL really has.
    Moravel::Graphics::GLPrograms::ForgetCurrentProgram();
    Manager().BindShader(shader);
    EXPECT_EQ(Manager().GetShaderProgram(shader), CurrentProgram());

    // Changed behind the manager's back and this time without telling it: if the repeated bind
    // reached GL, the program would no longer be 0 afterwards.
    glUseProgram(0);
    Manager().BindShader(shader);
    EXPECT_EQ(0u, CurrentProgram()) << "binding the bound shader again made a GL call";

    Manager().BindShader(InvalidShaderHandle());
    EXPECT_EQ(outsideProgram, CurrentProgram());
    // The restored program is not one the manager bound, so it reports 0 although GL has a program
    // in use.
    EXPECT_EQ(0u, Manager().GetBoundProgram());
    Manager().DestroyShader(shader);
    Manager().DestroyShader(outside);
}

TEST_F(ShaderManagerTest, PushAndPopRestoreTheBoundShaderAndAnEmptyPopIsReported)
{
    const ShaderHandle a =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    const ShaderHandle b =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    const unsigned rendererProgram = CurrentProgram();
    // A push saves the shader bound until now and binds the new one. The stack then holds the
    // invalid handle and a, so the first pop gives a and the second the program from before.
    Manager().PushShader(a);
    Manager().PushShader(b);
    EXPECT_EQ(b, Manager().GetBoundShader());
    Manager().PopShader();
    EXPECT_EQ(a, Manager().GetBoundShader());
    EXPECT_EQ(Manager().GetShaderProgram(a), CurrentProgram());
    Manager().PopShader();
    EXPECT_EQ(InvalidShaderHandle(), Manager().GetBoundShader());
    EXPECT_EQ(rendererProgram, CurrentProgram());

    // Popping an empty stack is an error that changes neither the bound shader nor the program in
    // use.
    EXPECT_EQ("gvnExternalError: Can't pop shader, there is no shader to pop.",
              VantorraTest::FirstReportOf([&] { Manager().PopShader(); }));
    EXPECT_EQ(InvalidShaderHandle(), Manager().GetBoundShader());
    EXPECT_EQ(rendererProgram, CurrentProgram());
    Manager().DestroyShader(a);
    Manager().DestroyShader(b);
}

TEST_F(ShaderManagerTest, ReleasedAndOutOfRangeHandlesAreReported)
{
    const ShaderHandle kept =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    const ShaderHandle released =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    // Saves the invalid handle that is bound at this point; the stack keeps it while kept is bound
    // and released is destroyed.
    Manager().PushShader(released);
    Manager().BindShader(kept);
    Manager().DestroyShader(released);

    // Collects the reports from here on; they are compared as one list at the end, so an extra,
    // absent or misplaced report fails as well.
    ReportRecorder recorder;
    Manager().BindShader(released);
    // A refused bind leaves the shader bound before it in place, both for the manager and for GL.
    EXPECT_EQ(kept, Manager().GetBoundShader());
    EXPECT_EQ(Manager().GetShaderProgram(kept), CurrentProgram());
    Manager().SetShaderUniformFloat(released, "uMaterialColor", 1.0f);
    // 57 is beyond the two slots in use, which gives the out-of-range report and not the one about
    // a destroyed shader.
    Manager().DestroyShader(ShaderHandle(57));
    // The pop goes back to the invalid handle that was bound before the push.
    Manager().PopShader();
    EXPECT_EQ(InvalidShaderHandle(), Manager().GetBoundShader());
    const std::vector<std::string> expected = {
        "gvnExternalError: Expected a live shader handle to bind; shader 1 was destroyed.",
        "gvnExternalError: Expected a live shader handle to set a uniform of; shader 1 was destroyed.",
        "gvnExternalError: Expected a valid shader handle, this one is out of range.",
    };
    EXPECT_EQ(expected, recorder.Messages());
    Manager().DestroyShader(kept);
}

TEST_F(ShaderManagerTest, DestroyingWithoutAGraphicsContextChangesNothing)
{
    const ShaderHandle shader =
        Manager().CreateShaderFromData(kPlacingVertexShader, kMaterialColorFragmentShader, "");
    // Takes the renderer's context away. The destroy that follows must not count, since there is
    // no context in which to delete the program.
    Renderer::CleanupBasicRenderer();
    Manager().DestroyShader(shader);
    Renderer::InitializeBasicRenderer();
    Renderer::Begin2D();
    EXPECT_NE(0u, Manager().GetShaderProgram(shader));
    // A single destroy now frees the shader, which shows that the call without a context did not
    // take the reference.
    Manager().DestroyShader(shader);
    EXPECT_EQ(0u, Manager().GetShaderProgram(shader));
}

TEST_F(ShaderManagerTest, BrokenAndMissingSourcesAreReportedWithTheCompilersLog)
{
    const std::string vertex = mFiles.Write("placing.vert", kPlacingVertexShader);
    const std::string fragment =
        mFiles.Write("broken.frag",
                     "#version 150\nout vec4 finalFragColor;\nvoid main() { finalFragColor = nonsense; }\n");
    ReportRecorder recorder;
    // The compiler's log goes to standard output while the reports go to the recorder, so both are
    // captured.
    VantorraTest::StandardOutputCapture output;
    const ShaderHandle broken = Manager().CreateShaderFromFiles(vertex, fragment, "");
    EXPECT_TRUE(Contains(output.Finish(), "Shader Compiler Error: "));
    // One report for the fragment stage and one for the link; the vertex stage compiles and adds
    // none.
    ASSERT_EQ(2u, recorder.Messages().size());
    EXPECT_EQ("ShaderManager: Failed to compile shader \"" + fragment + "\" of type(1).\n",
              recorder.Messages()[0]);
    EXPECT_EQ("gvnError: ShaderManager Failed to link shader program \"\" + \"" + vertex + "\" + \"" +
                  fragment + "\"",
              recorder.Messages()[1]);
    // Without a linked program the handle still exists and takes a slot, so it is destroyed at the
    // end like the others.
    EXPECT_EQ(0u, Manager().GetShaderProgram(broken));

    recorder.Clear();
    Manager().BindShader(broken);
    // A source that cannot be loaded gives a single report with no compile or link report after
    // it, and an empty file counts as one that cannot be loaded.
    const ShaderHandle missing = Manager().CreateShaderFromFiles(mFiles.Path("absent.vert"), fragment, "");
    const ShaderHandle empty = Manager().CreateShaderFromFiles(vertex, mFiles.Write("empty.frag", ""), "");
    const std::vector<std::string> expected = {
        "Error: Shader is being bound to invalid shader!?",
        "Failed to load vertex shader: \"" + mFiles.Path("absent.vert") + "\"",
        "Failed to load fragment shader: \"" + mFiles.Path("empty.frag") + "\"",
    };
    EXPECT_EQ(expected, recorder.Messages());
    EXPECT_EQ(0u, Manager().GetShaderProgram(missing));
    EXPECT_EQ(0u, Manager().GetShaderProgram(empty));
    Manager().BindShader(InvalidShaderHandle());
    for (const ShaderHandle& shader : {broken, missing, empty})
    {
        Manager().DestroyShader(shader);
    }
}

TEST_F(ShaderManagerTest, CompilerMessagesGiveTheLinesOfTheIncludingFile)
{
    const std::string first = mFiles.Write("first.glsl", "// one\n// two\n// three\n// four\n");
    const std::string second = mFiles.Write("second.glsl", "// five\n");
    const std::string fragment = mFiles.Write("lines.frag", "#version 150\n"
                                                            "#include \"" +
                                                                first +
                                                                "\"\n"
                                                                "out vec4 finalFragColor;\n"
                                                                "#include \"" +
                                                                second +
                                                                "\"\n"
                                                                "void main()\n"
                                                                "{\n"
                                                                "    finalFragColor = undefinedThing;\n"
                                                                "}\n");
    ReportRecorder recorder;
    VantorraTest::StandardOutputCapture output;
    // The failed shader is released at once; only the log of its creation is of interest.
    Manager().DestroyShader(
        Manager().CreateShaderFromFiles(mFiles.Write("placing.vert", kPlacingVertexShader), fragment, ""));
    const std::string log = output.Finish();
    // Line 7 of the file, in the text that follows the second include (drivers differ in whether they
    // print the source number before the colon).
    EXPECT_TRUE(Contains(log, ":7(")) << log;
}

TEST_F(ShaderManagerTest, ChangedFilesAreReloadedAndABrokenEditKeepsTheOldProgram)
{
    const std::string fragment = mFiles.Write("shared.frag", FixedColorFragment("1.0, 0.0, 0.0"));
    const std::string vertexA = mFiles.Write("a.vert", kPlacingVertexShader);
    const std::string vertexB = mFiles.Write("b.vert", kPlacingVertexShader);
    const ShaderHandle a = Manager().CreateShaderFromFiles(vertexA, fragment, "");
    const ShaderHandle b = Manager().CreateShaderFromFiles(vertexB, fragment, "");
    Manager().SetShaderUniformVector4(a, "uMaterialColor", 1, 1, 1, 1);
    // Half grey times red gives 128, a value that differs from the one of the first shader, so
    // mixed-up uniforms show after the reload.
    Manager().SetShaderUniformVector4(b, "uMaterialColor", 0.5f, 0.5f, 0.5f, 1);
    DrawWith(a, 0, 0, 20, 20);
    DrawWith(b, 30, 0, 50, 20);
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 40, 10, 128, 0, 0));

    // Both shaders use the file; each keeps its own uniform values across the new link.
    mFiles.Write("shared.frag", FixedColorFragment("0.0, 1.0, 0.0"));
    Manager().BindShader(a);
    Manager().ReloadModifiedShaders();
    EXPECT_EQ(a, Manager().GetBoundShader());
    // The reload linked a new program for the bound shader and had to make it current itself, as
    // no BindShader call follows.
    EXPECT_EQ(Manager().GetShaderProgram(a), CurrentProgram());
    DrawWith(a, 0, 0, 20, 20);
    DrawWith(b, 30, 0, 50, 20);
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 0, 255, 0));
    // The grey set before the reload is still in force: only the colour of the file changed, from
    // red to green.
    EXPECT_TRUE(PixelIs(Context(), 40, 10, 0, 128, 0));

    const unsigned before = Manager().GetShaderProgram(a);
    mFiles.Write("shared.frag", "#version 150\nvoid main() { this does not compile }\n");
    // Keeps the compiler's log for the broken text out of the test output.
    VantorraTest::StandardOutputCapture quiet;
    Manager().ReloadModifiedShaders();
    quiet.Finish();
    // A failed reload must leave the process-wide throw setting as it was, on.
    EXPECT_TRUE(Moravel::Core::Error::IsThrowOnErrorEnabled());
    // The edit did not compile, so the same program stays in use and the square is still green
    // from the last good text.
    EXPECT_EQ(before, Manager().GetShaderProgram(a));
    DrawWith(a, 0, 0, 20, 20);
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 0, 255, 0));
    Manager().DestroyShader(a);
    Manager().DestroyShader(b);
}

// The shadow lookup at a point in the middle of cascade 0, shown as grey (0 shadowed, 1 lit); green is 1 in
// the second text, so a build of it is told from a build of the first.
std::string ShadowLookupFragment(const char* green)
{
    // All four cascade coordinates are the same point at depth 0.5, so the choice of cascade makes
    // no difference. The argument is pasted in as the green channel and must be a GLSL float
    // literal.
    return std::string("#version 150\n#include \"gvn_shader_api.frag\"\nout vec4 finalFragColor;\n"
                       "void main()\n{\n    vec4 c[4];\n"
                       "    for (int i = 0; i < 4; ++i) { c[i] = vec4(0.25, 0.25, 0.5, 1.0); }\n"
                       "    float s = SampleShadowMapViewports(c);\n"
                       "    finalFragColor = vec4(s, ") +
           green + ", s, 1.0);\n}\n";
}

// A 1 x 1 depth texture at depth 0 with depth comparison on a texture unit: every tap of the lookup at a
// depth above 0 reads "shadowed".
class NearestDepthTexture
{
public:
    // Leaves the texture bound on its unit for the lifetime of the object and sets the active unit
    // back to 0, which later code can then take for granted.
    explicit NearestDepthTexture(unsigned unit) : mUnit(unit)
    {
        glActiveTexture(GL_TEXTURE0 + mUnit);
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        const float depth = 0.0f;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        // The default minifying filter wants mipmaps; with one level only, the texture would be
        // incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a read gives the result of the test and not the stored depth: for a
        // point at 0.5, "0.5 <= 0" is false and the tap reads 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glActiveTexture(GL_TEXTURE0);
    }
    // Unbinds on its own unit before deleting, and again leaves unit 0 active.
    ~NearestDepthTexture()
    {
        glActiveTexture(GL_TEXTURE0 + mUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(1, &mTexture);
    }
    // A copy would delete the same texture name a second time.
    NearestDepthTexture(const NearestDepthTexture&) = delete;
    NearestDepthTexture& operator=(const NearestDepthTexture&) = delete;

private:
    unsigned mUnit;
    GLuint mTexture = 0;
};

TEST_F(ShaderManagerTest, TheShadowLookupIsBuiltForTheSceneAndKeptAcrossReloadsAndNewContexts)
{
    // Has to outlive the draws of this test. The unit, 4, must match the value given to
    // sShadowTexture below.
    const NearestDepthTexture depth(4);
    const ShaderHandle lookup = MakeShader(ShadowLookupFragment("0.0"));
    const ShaderHandle plain = MakeShader(FixedColorFragment("0.0, 0.0, 1.0"));
    Manager().SetShaderUniform(lookup, "sShadowTexture", 4);
    Manager().SetShaderUniform(lookup, "uShadowPoissonSamples", 8);
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Manager().SetShaderUniformFloats(lookup, "uShadowPoissonScales", ones, 4);
    Manager().SetShaderUniformFloats(lookup, "uShadowBias", zeros, 4);
    SetWhite(plain);
    // Draws on the same square each time and reads its middle, so the pixel shows the latest draw
    // only.
    const auto drawn = [this](const ShaderHandle& shader) {
        DrawWith(shader, 0, 0, 20, 20);
        return Context().ReadPixel(10, 10);
    };
    const auto grey = [](const VantorraTest::Pixel& pixel) { return pixel.red; };

    // Until a scene chooses, the count comes from the uniform.
    EXPECT_EQ(gvnImplementation::kShadowLookupFromUniform, Manager().GetShadowLookup());
    const unsigned fromUniform = Manager().GetShaderProgram(lookup);
    const unsigned plainProgram = Manager().GetShaderProgram(plain);
    EXPECT_EQ(0, grey(drawn(lookup))) << "every tap reads shadowed";

    // With a shadow map of 8 samples the program is built with the count fixed, and shades alike.
    Manager().BindShader(lookup);
    // Takes effect at once, without a draw: the new program is already there in the next lines.
    // Switch uniforms, by contrast, wait for the next draw.
    Manager().SetShadowLookup(true, 8);
    EXPECT_EQ(8, Manager().GetShadowLookup());
    // The count is now a constant of the program, so it needs a program of its own; the one that
    // reads the uniform is kept for later.
    const unsigned eight = Manager().GetShaderProgram(lookup);
    EXPECT_NE(fromUniform, eight);
    EXPECT_EQ(eight, CurrentProgram()) << "the bound shader's new program is current";
    EXPECT_EQ(plainProgram, Manager().GetShaderProgram(plain)) << "a program without the lookup stays";
    EXPECT_EQ(0, grey(drawn(lookup)));
    EXPECT_TRUE(PixelIs(Context(), 30, 10, 0, 0, 0)) << "nothing else drawn";

    // Without a shadow map the lookup reads "lit" without sampling; switching back takes the kept build.
    Manager().SetShadowLookup(false, 8);
    EXPECT_EQ(0, Manager().GetShadowLookup());
    const unsigned none = Manager().GetShaderProgram(lookup);
    EXPECT_NE(eight, none);
    // The depth texture is still bound and would read shadowed, so 255 shows that nothing was
    // sampled.
    EXPECT_EQ(255, grey(drawn(lookup)));
    Manager().SetShadowLookup(true, 8);
    // The same program name as before: the build was kept and not linked again.
    EXPECT_EQ(eight, Manager().GetShaderProgram(lookup));
    EXPECT_EQ(0, grey(drawn(lookup))) << "the uniform values reached the program taken back";
    DrawWith(plain, 30, 0, 50, 20);
    EXPECT_TRUE(PixelIs(Context(), 40, 10, 0, 0, 255));

    // Counts a fixed build cannot take (no taps, more than the disk holds) read the uniform again.
    for (const int samples : {0, 17, -3})
    {
        Manager().SetShadowLookup(true, samples);
        EXPECT_EQ(gvnImplementation::kShadowLookupFromUniform, Manager().GetShadowLookup()) << samples;
        EXPECT_EQ(fromUniform, Manager().GetShaderProgram(lookup)) << samples;
    }
    EXPECT_EQ(0, grey(drawn(lookup)));

    // A new graphics context builds the choice in force.
    Manager().SetShadowLookup(false, 0);
    // The programs go with the context, but the choice and the uniform values stay with the
    // manager and are applied to the new programs.
    Manager().DestroyGraphicsContext();
    Manager().CreateGraphicsContext();
    EXPECT_EQ(0, Manager().GetShadowLookup());
    EXPECT_EQ(255, grey(drawn(lookup)));
    Manager().SetShadowLookup(true, 8);
    EXPECT_EQ(0, grey(drawn(lookup)));

    // So does a reload; builds of the old text are dropped, not taken back.
    Manager().SetShadowLookup(false, 0);
    // The name under which MakeShader stored its first fragment text, the one of lookup.
    mFiles.Write("shader0.frag", ShadowLookupFragment("1.0"));
    Manager().ReloadModifiedShaders();
    const VantorraTest::Pixel lit = drawn(lookup);
    EXPECT_EQ(255, lit.red);
    EXPECT_EQ(255, lit.green);
    Manager().SetShadowLookup(true, 8);
    const VantorraTest::Pixel shadowed = drawn(lookup);
    EXPECT_EQ(0, shadowed.red);
    // Both the lit and the shadowed build must come from the new text; an old build with 8 taps
    // taken back here would show green 0.
    EXPECT_EQ(255, shadowed.green) << "the new text";
    Manager().BindShader(InvalidShaderHandle());
}

TEST(FixSwitchUniformsTest, OnlyWholeDeclarationsOfTheFixedNamesBecomeConstantsLineForLine)
{
    using gvnImplementation::FixSwitchUniforms;
    // Values are integers for both types: a bool declaration writes them as false for 0 and true
    // for 1, an int declaration writes the number.
    const gvnImplementation::FixedSwitches fixed = {{"uMode", 3}, {"uFlag", 0}, {"uOn", 1}};
    // Each text is paired with the exact result. A declaration is replaced only when the word
    // uniform, the type int or bool, and the whole name match: uModeB, xuniform and a float of the
    // same name stay. A precision word such as mediump is dropped. A declaration spread over four
    // lines becomes one line followed by the remaining line breaks.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"uniform int uMode;\n", "const int uMode = 3;\n"},
        {"uniform bool uFlag;\n", "const bool uFlag = false;\n"},
        {"  uniform bool uOn;\n", "  const bool uOn = true;\n"},
        {"uniform int uModeB;\nuniform int uModes;\n", "uniform int uModeB;\nuniform int uModes;\n"},
        {"xuniform int uMode;\n", "xuniform int uMode;\n"},
        {"uniform float uMode;\nuniform int uOther;\n", "uniform float uMode;\nuniform int uOther;\n"},
        {"uniform int uMode;\nvoid f() { int m = uMode; }\nuniform bool uFlag;\n",
         "const int uMode = 3;\nvoid f() { int m = uMode; }\nconst bool uFlag = false;\n"},
        // Any spacing, line breaks and comments between the words; the line breaks stay after the constant.
        {"uniform\tbool   uFlag ;\n", "const bool uFlag = false;\n"},
        {"uniform\n    int\n    uMode\n;\nint x;\n", "const int uMode = 3;\n\n\n\nint x;\n"},
        {"uniform/* the mode */int uMode; // chosen per scene\n", "const int uMode = 3; // chosen per scene\n"},
        {"uniform // on\nbool uOn;\n", "const bool uOn = true;\n\n"},
        {"uniform mediump int uMode;\n", "const int uMode = 3;\n"},
        // Declarations inside comments are no declarations; the real one after them is.
        {"// uniform int uMode;\n/* uniform bool uFlag;\n */ uniform bool uFlag;\n",
         "// uniform int uMode;\n/* uniform bool uFlag;\n */ const bool uFlag = false;\n"},
        // Other shapes are left alone: the program then reads the uniform, which code sets all the same.
        {"uniform int uMode, uOther;\n", "uniform int uMode, uOther;\n"},
        {"uniform int uMode[2];\n", "uniform int uMode[2];\n"},
    };
    for (const auto& entry : cases)
    {
        const std::string fixedText = FixSwitchUniforms(entry.text, fixed);
        EXPECT_EQ(entry.expected, fixedText) << entry.text;
        // The number of lines has to stay the same, or the compiler's messages would point to the
        // wrong lines of the source.
        EXPECT_EQ(std::count(fixedText.begin(), fixedText.end(), '\n'),
                  std::count(entry.text, entry.text + std::strlen(entry.text), '\n'))
            << "lines kept: " << entry.text;
    }
    // With nothing fixed the text comes back as it was.
    EXPECT_EQ("uniform int uMode;\n", FixSwitchUniforms("uniform int uMode;\n", {}));
}

// Red from an int switch, green from a bool switch, blue a plain uniform.
std::string SwitchFragment(const char* redWhenOn)
{
    // Each switch decides one colour channel, so a pixel shows which values a program was built
    // with. Both switches must be used in main: an unused uniform is dropped by the compiler and
    // would look like a built-in one.
    return std::string("#version 150\nuniform int uMode;\nuniform bool uIsHighDynamicRange;\n"
                       "uniform float uBlue;\nout vec4 finalFragColor;\nvoid main()\n{\n"
                       "    finalFragColor = vec4(uMode == 2 ? ") +
           redWhenOn + " : 0.0, uIsHighDynamicRange ? 1.0 : 0.0, uBlue, 1.0);\n}\n";
}

TEST_F(ShaderManagerTest, SwitchUniformsAreFixedAtCompileTimeOnceSetAndEveryBuildIsKept)
{
    const ShaderHandle switched = MakeShader(SwitchFragment("1.0"));
    const ShaderHandle plain = MakeShader(FixedColorFragment("0.0, 0.0, 1.0"));
    SetWhite(plain);
    Manager().SetShaderUniformFloat(switched, "uBlue", 1.0f);
    const auto drawn = [this](const ShaderHandle& shader)
    {
        DrawWith(shader, 0, 0, 20, 20);
        return Context().ReadPixel(10, 10);
    };
    // GL gives no location for a name that is not an active uniform, so -1 here means the switch
    // has become a constant in the current program.
    const auto isUniform = [this](const ShaderHandle& shader, const char* name)
    { return -1 != glGetUniformLocation(Manager().GetShaderProgram(shader), name); };
    // This text declares no switch, so its program name must stay the same throughout.
    const unsigned plainProgram = Manager().GetShaderProgram(plain);

    // An engine switch is built in at the next draw; a name not (yet) a switch stays a uniform.
    const unsigned fromUniforms = Manager().GetShaderProgram(switched);
    // uIsHighDynamicRange is a switch without being registered, but stays a uniform until a value
    // is set and the shader is drawn.
    EXPECT_TRUE(isUniform(switched, "uIsHighDynamicRange"));
    Manager().SetShaderUniform(switched, "uMode", 2);
    Manager().SetShaderUniform(switched, "uIsHighDynamicRange", 0);
    // Setting a switch only records the value. Several switches set in a row thus lead to one new
    // build at the draw, not one for each call.
    EXPECT_EQ(fromUniforms, Manager().GetShaderProgram(switched)) << "not before the draw";
    VantorraTest::Pixel pixel = drawn(switched);
    const unsigned rangeOff = Manager().GetShaderProgram(switched);
    EXPECT_NE(fromUniforms, rangeOff);
    EXPECT_EQ(rangeOff, CurrentProgram());
    EXPECT_FALSE(isUniform(switched, "uIsHighDynamicRange"));
    // uMode is not registered yet, so the new program still reads it as a uniform and its value 2
    // gives red.
    EXPECT_TRUE(isUniform(switched, "uMode"));
    EXPECT_EQ(255, pixel.red);
    EXPECT_EQ(0, pixel.green);

    // Registered after its value was set: the next draw builds the value in.
    Manager().AddSwitchUniform("uMode");
    // Registering a name twice is allowed and changes nothing.
    Manager().AddSwitchUniform("uMode");
    pixel = drawn(switched);
    // The value 2 was set before the name was registered and is not set again: the manager
    // remembered it and builds it in now.
    const unsigned modeTwo = Manager().GetShaderProgram(switched);
    EXPECT_NE(rangeOff, modeTwo);
    EXPECT_FALSE(isUniform(switched, "uMode"));
    EXPECT_FALSE(isUniform(switched, "uIsHighDynamicRange"));
    EXPECT_EQ(255, pixel.red);
    EXPECT_EQ(0, pixel.green);
    EXPECT_EQ(255, pixel.blue) << "the plain uniforms reached the new build";

    // An engine switch set on every shader; the plain program has none and stays.
    Manager().SetShaderUniform("uIsHighDynamicRange", 1);
    pixel = drawn(switched);
    const unsigned bothSet = Manager().GetShaderProgram(switched);
    EXPECT_NE(modeTwo, bothSet);
    EXPECT_FALSE(isUniform(switched, "uIsHighDynamicRange"));
    EXPECT_EQ(255, pixel.green);
    EXPECT_EQ(plainProgram, Manager().GetShaderProgram(plain));
    DrawWith(plain, 30, 0, 50, 20);
    EXPECT_TRUE(PixelIs(Context(), 40, 10, 0, 0, 255));

    // Another value builds another program; going back takes the kept build; the same value again changes
    // nothing.
    Manager().SetShaderUniform(switched, "uMode", 0);
    pixel = drawn(switched);
    const unsigned modeZero = Manager().GetShaderProgram(switched);
    EXPECT_NE(bothSet, modeZero);
    EXPECT_EQ(0, pixel.red);
    Manager().SetShaderUniform(switched, "uMode", 2);
    pixel = drawn(switched);
    EXPECT_EQ(bothSet, Manager().GetShaderProgram(switched));
    EXPECT_EQ(255, pixel.red);
    // The kept program also gets the plain uniforms, so blue is still 1.
    EXPECT_EQ(255, pixel.blue);
    Manager().SetShaderUniform(switched, "uMode", 2);
    drawn(switched);
    EXPECT_EQ(bothSet, Manager().GetShaderProgram(switched));

    // The shadow state switches builds without losing the switches (this text has no lookup: it stays).
    Manager().SetShadowLookup(false, 0);
    // Changing the lookup choice must not rebuild a program that never calls the lookup, nor drop
    // its built-in switches.
    EXPECT_EQ(bothSet, Manager().GetShaderProgram(switched));

    // A new graphics context builds the values in force.
    Manager().DestroyGraphicsContext();
    Manager().CreateGraphicsContext();
    pixel = drawn(switched);
    EXPECT_FALSE(isUniform(switched, "uMode"));
    EXPECT_FALSE(isUniform(switched, "uIsHighDynamicRange"));
    EXPECT_EQ(255, pixel.red);
    EXPECT_EQ(255, pixel.green);
    EXPECT_EQ(255, pixel.blue);

    // So does a reload of a changed text, at its first draw.
    mFiles.Write("shader0.frag", SwitchFragment("0.5"));
    Manager().ReloadModifiedShaders();
    pixel = drawn(switched);
    EXPECT_FALSE(isUniform(switched, "uMode"));
    EXPECT_NEAR(128, pixel.red, 1);
    EXPECT_EQ(255, pixel.green);
    Manager().BindShader(InvalidShaderHandle());
}

// Two uniform blocks whose names are given, and the switch uniform uMode.
std::string TwoBlockFragment(const std::string& first, const std::string& second)
{
    // The names are pasted in as the blocks' names. uMode is there so that registering and setting
    // it forces a second program with the same two blocks.
    return "#version 150\nlayout(std140) uniform " + first + " { vec4 uFirstValue; };\n" +
           "layout(std140) uniform " + second + " { vec4 uSecondValue; };\nuniform int uMode;\n" +
           "out vec4 finalFragColor;\n"
           "void main() { finalFragColor = uFirstValue + uSecondValue + vec4(float(uMode)); }\n";
}

// Code binds blocks on the program in use; a new build takes the bindings over by the blocks' names. A name
// longer than 255 bytes is matched whole, not cut to the name of another block.
TEST_F(ShaderManagerTest, ANewBuildKeepsTheBlockBindingsWhateverTheLengthOfTheNames)
{
    // The short name has 6 + 249 = 255 bytes and the long one 300, of which the first 255 are the
    // short name. A name cut at 255 bytes would therefore find the wrong block.
    const std::string shorter = "Lights" + std::string(249, 'x');
    const std::string longer = shorter + std::string(45, 'y');
    ASSERT_EQ(255u, shorter.size());
    const ShaderHandle shader = MakeShader(TwoBlockFragment(longer, shorter));
    // Asks for the program anew on each call, so the same lambda serves the program before and
    // after the switch. It uses EXPECT, as ASSERT would return without a value from a lambda that
    // returns one.
    const auto blockIndex = [this, &shader](const std::string& name)
    {
        const GLuint index = glGetUniformBlockIndex(Manager().GetShaderProgram(shader), name.c_str());
        EXPECT_NE(GL_INVALID_INDEX, index) << name.size() << " bytes";
        return index;
    };
    const auto binding = [this, &shader, &blockIndex](const std::string& name)
    {
        // Stays -1 if the query fails, which no expected binding equals.
        GLint point = -1;
        glGetActiveUniformBlockiv(Manager().GetShaderProgram(shader), blockIndex(name),
                                  GL_UNIFORM_BLOCK_BINDING, &point);
        return point;
    };
    const unsigned first = Manager().GetShaderProgram(shader);
    // GL sets the bindings of a newly linked program to 0, so 3 and 5 can be found later only if
    // they were carried over, and two different numbers show a mix-up.
    glUniformBlockBinding(first, blockIndex(longer), 3);
    glUniformBlockBinding(first, blockIndex(shorter), 5);

    // Registering the switch and setting its value do not build yet; the draw two lines on does.
    Manager().AddSwitchUniform("uMode");
    Manager().SetShaderUniform(shader, "uMode", 1);
    DrawWith(shader, 0, 0, 20, 20);
    ASSERT_NE(first, Manager().GetShaderProgram(shader)) << "the switch built a new program";
    EXPECT_EQ(3, binding(longer));
    EXPECT_EQ(5, binding(shorter));
    // Carrying the bindings over must not leave a GL error behind either, for instance from a
    // block index that was not found.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    Manager().BindShader(InvalidShaderHandle());
}

// The switches of SwitchFragment declared across lines, with comments between the words and beside them.
const char* const kSpacedSwitchFragment = R"glsl(#version 150
uniform
    int   uMode ; // uniform int uMode; is only named here
uniform/* the range */bool
    uIsHighDynamicRange
;
/* uniform bool uIsHighDynamicRange; */
uniform float uBlue;
out vec4 finalFragColor;
void main()
{
    finalFragColor = vec4(uMode == 2 ? 1.0 : 0.0, uIsHighDynamicRange ? 1.0 : 0.0, uBlue, 1.0);
}
)glsl";

TEST_F(ShaderManagerTest, SwitchesDeclaredWithOtherSpacingAndCommentsAreBuiltIn)
{
    const ShaderHandle switched = MakeShader(kSpacedSwitchFragment);
    const auto isUniform = [this, switched](const char* name)
    { return -1 != glGetUniformLocation(Manager().GetShaderProgram(switched), name); };
    // Nothing is set so far, so both declarations are still read as uniforms; this also shows that
    // the compiler accepts the unusual layout.
    EXPECT_TRUE(isUniform("uMode"));
    EXPECT_TRUE(isUniform("uIsHighDynamicRange"));
    Manager().AddSwitchUniform("uMode");
    Manager().SetShaderUniformFloat(switched, "uBlue", 1.0f);
    for (const int mode : {2, 0})
    {
        Manager().SetShaderUniform(switched, "uMode", mode);
        // The range switch runs opposite to the mode: mode 2 gives 0 and a red and blue pixel,
        // mode 0 gives 1 and a green and blue one. Each step thus changes both constants.
        Manager().SetShaderUniform(switched, "uIsHighDynamicRange", 1 - mode / 2);
        DrawWith(switched, 0, 0, 20, 20);
        EXPECT_FALSE(isUniform("uMode")) << mode;
        EXPECT_FALSE(isUniform("uIsHighDynamicRange")) << mode;
        EXPECT_TRUE(PixelIs(Context(), 10, 10, 2 == mode ? 255 : 0, 2 == mode ? 0 : 255, 255)) << mode;
    }
    Manager().BindShader(InvalidShaderHandle());
}

TEST(UsesShadowLookupTest, OnlyCallsCountNotCommentsOrTheDefinition)
{
    const std::string api = "#version 150\n#include \"gvn_shader_api.frag\"\n";
    // The bodies are joined to a text that includes the API, where the lookup is defined. The
    // empty main shows that the definition alone does not count, and the longer name that a call
    // needs the whole word followed by a parenthesis, with blanks or comments allowed between.
    const struct
    {
        const char* body;
        bool uses;
    } cases[] = {
        {"void main() { vec4 c[4]; float s = SampleShadowMapViewports(c); }\n", true},
        {"void main() { vec4 c[4]; float s = SampleShadowMapViewports (\n c); }\n", true},
        {"void main() { vec4 c[4]; float s = SampleShadowMapViewports/* all four */(c); }\n", true},
        {"void main() {}\n", false},
        {"// float s = SampleShadowMapViewports(c);\nvoid main() {}\n", false},
        {"/* SampleShadowMapViewports(c) shades\n   nothing here */ void main() {}\n", false},
        {"void main() { float SampleShadowMapViewportsLater = 1.0; }\n", false},
    };
    for (const auto& entry : cases)
    {
        // Expanded first, since the check works on the full text, with the definition in it.
        const std::string text = gvnImplementation::ProcessIncludes(api + entry.body);
        EXPECT_EQ(entry.uses, gvnImplementation::UsesShadowLookup(text)) << entry.body;
    }
    EXPECT_FALSE(gvnImplementation::UsesShadowLookup("float s = SampleShadowMapViewports(c);"))
        << "without the shader API there is no lookup to build";
}

TEST_F(ShaderManagerTest, ACommentNamingTheShadowLookupBuildsNoLookupVariant)
{
    const NearestDepthTexture depth(4);
    // Names the lookup with a parenthesis, but in a comment; it must keep a single program
    // whatever the scene chooses.
    const ShaderHandle named = MakeShader(
        "#version 150\n#include \"gvn_shader_api.frag\"\nout vec4 finalFragColor;\n"
        "// Unlike the road, this never calls SampleShadowMapViewports(c).\n"
        "void main() { finalFragColor = vec4(1.0); }\n");
    // Calls the lookup with a line break before the parenthesis, and is otherwise set up so that
    // sampling the depth texture gives 0.
    const ShaderHandle spaced = MakeShader(
        "#version 150\n#include \"gvn_shader_api.frag\"\nout vec4 finalFragColor;\n"
        "void main()\n{\n    vec4 c[4];\n    for (int i = 0; i < 4; ++i) { c[i] = vec4(0.25, 0.25, 0.5, 1.0); }\n"
        "    float s = SampleShadowMapViewports\n        (c);\n    finalFragColor = vec4(s, s, s, 1.0);\n}\n");
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Manager().SetShaderUniform(spaced, "sShadowTexture", 4);
    Manager().SetShaderUniform(spaced, "uShadowPoissonSamples", 8);
    Manager().SetShaderUniformFloats(spaced, "uShadowPoissonScales", ones, 4);
    Manager().SetShaderUniformFloats(spaced, "uShadowBias", zeros, 4);
    // Taken before any scene choice, so these are the programs that read the count from the
    // uniform.
    const unsigned namedProgram = Manager().GetShaderProgram(named);
    const unsigned spacedProgram = Manager().GetShaderProgram(spaced);

    Manager().SetShadowLookup(false, 0);
    EXPECT_EQ(namedProgram, Manager().GetShaderProgram(named)) << "a comment is no call";
    EXPECT_NE(spacedProgram, Manager().GetShaderProgram(spaced)) << "a call split over lines is";
    DrawWith(spaced, 0, 0, 20, 20);
    // White although the texture would read shadowed: the lookup returns 1 without sampling when
    // there is no shadow map.
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 255, 255, 255)) << "built for a scene without a shadow map";
    Manager().SetShadowLookup(true, 8);
    DrawWith(spaced, 0, 0, 20, 20);
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 0, 0, 0)) << "eight taps, every one shadowed";
    Manager().BindShader(InvalidShaderHandle());
}

} // namespace
