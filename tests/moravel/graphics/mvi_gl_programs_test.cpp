/*
 * Tests a cache that answers questions about GL programs and the viewport without asking GL again.
 * The fixture swaps three of GLEW's function pointers for counting ones, so a test can tell a
 * remembered answer from a call. With the checks on, remembered answers are compared with GL, and
 * a mismatch throws and makes the cache take over GL's value; with them off, the cache answers
 * alone. Tests make the cache stale on purpose, by calling GL directly or by linking a program
 * again under its old name. TearDown puts back the pointers and the check setting, which are
 * shared by the whole process.
 */
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "support/graphics_context_scope.h"

#include "support/test_gl_context.h"

#include <GL/glew.h>
#include <cstring>
#include <exception>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace GLPrograms = Moravel::Graphics::GLPrograms;
namespace Renderer = mvImplementation::Renderer;
using VantorraTest::GraphicsContextScope;

// Counts the calls GL gets through three of the entry points GLEW hands out, and forwards them.
struct CountedCalls
{
    int uniformLocations = 0;
    int blockIndices = 0;
    int blockBindings = 0;
};

// The counting functions must have GL's exact signatures and so cannot be handed a fixture; they
// find the running test's counters here. The pointer is null between tests, so they may be called
// only while installed.
CountedCalls* sCounted = nullptr;
PFNGLGETUNIFORMLOCATIONPROC sRealGetUniformLocation = nullptr;
PFNGLGETUNIFORMBLOCKINDEXPROC sRealGetUniformBlockIndex = nullptr;
PFNGLUNIFORMBLOCKBINDINGPROC sRealUniformBlockBinding = nullptr;

// Calls made through GLEW's pointer arrive here. Tests call the saved real pointer instead when
// they want GL's answer without raising the count.
GLint GLAPIENTRY CountingGetUniformLocation(GLuint program, const GLchar* name)
{
    ++sCounted->uniformLocations;
    return sRealGetUniformLocation(program, name);
}

GLuint GLAPIENTRY CountingGetUniformBlockIndex(GLuint program, const GLchar* name)
{
    ++sCounted->blockIndices;
    return sRealGetUniformBlockIndex(program, name);
}

void GLAPIENTRY CountingUniformBlockBinding(GLuint program, GLuint block, GLuint binding)
{
    ++sCounted->blockBindings;
    sRealUniformBlockBinding(program, block, binding);
}

class GLProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScope.Context().IsValid()) << mScope.Context().Error();
        sCounted = &mCounted;
        // The real pointers are saved before they are replaced; the other way round the counting
        // functions would call themselves without end. GLEW's gl names are macros for these
        // pointers, so the cache's own calls are counted as well.
        sRealGetUniformLocation = __glewGetUniformLocation;
        sRealGetUniformBlockIndex = __glewGetUniformBlockIndex;
        sRealUniformBlockBinding = __glewUniformBlockBinding;
        __glewGetUniformLocation = CountingGetUniformLocation;
        __glewGetUniformBlockIndex = CountingGetUniformBlockIndex;
        __glewUniformBlockBinding = CountingUniformBlockBinding;
    }

    void TearDown() override
    {
        // The switch is global and some tests leave it off, so it is turned on again for the next
        // one.
        GLPrograms::SetChecksEnabled(true);
        __glewGetUniformLocation = sRealGetUniformLocation;
        __glewGetUniformBlockIndex = sRealGetUniformBlockIndex;
        __glewUniformBlockBinding = sRealUniformBlockBinding;
        sCounted = nullptr;
        for (const GLuint program : mPrograms)
        {
            // GL may hand out a deleted name again, and a new program must not inherit what was
            // remembered for the old one. The context is still alive here, as members are
            // destroyed only after TearDown.
            GLPrograms::ForgetProgram(program);
            glDeleteProgram(program);
        }
    }

    // Links a program whose fragment stage declares the given lines (uniforms and blocks) and uses the
    // expression in its colour, so that what it names stays active.
    GLuint Link(const std::string& declarations, const std::string& colour, GLuint program = 0)
    {
        const std::string vertex = "#version 150\nin vec2 vertexPosition;\n"
                                   "void main() { gl_Position = vec4(vertexPosition, 0.0, 1.0); }\n";
        const std::string fragment =
            "#version 150\n" + declarations + "out vec4 color;\nvoid main() { color = " + colour + "; }\n";
        // With no program given a new one is created and noted for deletion in TearDown. Given an
        // existing one, it is linked again under the same name, which is how tests invalidate what
        // the cache remembers.
        if (0 == program)
        {
            program = glCreateProgram();
            mPrograms.push_back(program);
        }
        else
        {
            GLint count = 0;
            // Two entries suffice, as each link attaches one vertex and one fragment shader.
            GLuint attached[2] = {};
            glGetAttachedShaders(program, 2, &count, attached);
            for (GLint index = 0; index < count; ++index)
            {
                // The old stages must go first: two shaders of one stage that both define main
                // would not link. Detaching also frees them, because they were already marked for
                // deletion.
                glDetachShader(program, attached[index]);
            }
        }
        for (const auto& stage :
             {std::make_pair(GL_VERTEX_SHADER, vertex), std::make_pair(GL_FRAGMENT_SHADER, fragment)})
        {
            const GLuint shader = glCreateShader(stage.first);
            const char* text = stage.second.c_str();
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            EXPECT_TRUE(Renderer::CheckShaderCompile(shader));
            glAttachShader(program, shader);
            // Only marks the shader; GL keeps it for as long as it is attached to the program.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        EXPECT_TRUE(Renderer::CheckProgramLink(program));
        return program;
    }

    GraphicsContextScope mScope;
    CountedCalls mCounted;
    std::vector<GLuint> mPrograms;
};

TEST_F(GLProgramsTest, UniformLocationsAreAskedOncePerProgramAndName)
{
    // What a player's build asks: a test build's comparisons with GL would ask again.
    GLPrograms::SetChecksEnabled(false);
    const GLuint first = Link("uniform vec4 uFirst;\nuniform vec4 uSecond;\n", "uFirst + uSecond");
    const GLuint second = Link("uniform vec4 uSecond;\n", "uSecond");
    const std::string secondName = "uSecond";
    // The cases cover one name in two programs, a name held in a std::string instead of a literal,
    // and a uniform that does not exist.
    const struct
    {
        GLuint program;
        std::string_view name;
    } cases[] = {{first, "uFirst"}, {first, secondName}, {second, "uSecond"}, {second, "uMissing"}};
    // Three rounds over four cases make 12 lookups, of which only the first round may reach GL.
    for (int round = 0; round < 3; ++round)
    {
        for (const auto& entry : cases)
        {
            const std::string name(entry.name);
            SCOPED_TRACE(name);
            EXPECT_EQ(sRealGetUniformLocation(entry.program, name.c_str()),
                      GLPrograms::GetUniformLocation(entry.program, entry.name));
        }
    }
    // The checks above asked GL themselves, through the real entry point.
    EXPECT_EQ(4, mCounted.uniformLocations);
    // Program 0 is answered with -1 without a call, so the count stays at 4.
    EXPECT_EQ(-1, GLPrograms::GetUniformLocation(0, "uFirst"));
    EXPECT_EQ(4, mCounted.uniformLocations);
}

TEST_F(GLProgramsTest, ARelinkedProgramIsAskedAgainOnceForgotten)
{
    // What a player's build asks: a test build's comparisons with GL would ask again.
    GLPrograms::SetChecksEnabled(false);
    const GLuint program = Link("uniform vec4 uFirst;\nuniform vec4 uSecond;\n", "uFirst + uSecond");
    EXPECT_NE(-1, GLPrograms::GetUniformLocation(program, "uFirst"));
    GLPrograms::GetUniformLocation(program, "uSecond");
    // Same program name, different uniforms: uFirst is gone and uThird is new.
    Link("uniform vec4 uSecond;\nuniform vec4 uThird;\n", "uSecond * 2.0 + uThird", program);
    // Must follow the link. Without it the cache would still give the old location of uFirst.
    GLPrograms::ForgetProgram(program);
    EXPECT_EQ(-1, GLPrograms::GetUniformLocation(program, "uFirst"));
    EXPECT_EQ(sRealGetUniformLocation(program, "uSecond"),
              GLPrograms::GetUniformLocation(program, "uSecond"));
    EXPECT_EQ(sRealGetUniformLocation(program, "uThird"), GLPrograms::GetUniformLocation(program, "uThird"));
    // Two lookups before the second link and three after it; the lookups through the real pointer
    // are not counted.
    EXPECT_EQ(5, mCounted.uniformLocations);
}

TEST_F(GLProgramsTest, BlockIndicesAndBindingsAreKnownOncePerLink)
{
    // What a player's build asks: a test build's comparisons with GL would ask again.
    GLPrograms::SetChecksEnabled(false);
    const GLuint program =
        Link("uniform First { vec4 first; };\nuniform Second { vec4 second; };\n", "first + second");
    const GLuint second = GLPrograms::GetUniformBlockIndex(program, "Second");
    ASSERT_NE(GL_INVALID_INDEX, second);
    EXPECT_EQ(second, GLPrograms::GetUniformBlockIndex(program, "Second"));
    EXPECT_EQ(GL_INVALID_INDEX, GLPrograms::GetUniformBlockIndex(program, "Missing"));
    EXPECT_EQ(GL_INVALID_INDEX, GLPrograms::GetUniformBlockIndex(program, "Missing"));
    // One call for the block that exists and one for the missing one, whose GL_INVALID_INDEX is
    // remembered too.
    EXPECT_EQ(2, mCounted.blockIndices);

    // A binding reaches GL once; setting it again makes no call.
    GLPrograms::SetUniformBlockBinding(program, second, 3);
    GLPrograms::SetUniformBlockBinding(program, second, 3);
    EXPECT_EQ(1, mCounted.blockBindings);
    GLint binding = 0;
    // Asks GL directly, to show that the one call made did set the binding.
    glGetActiveUniformBlockiv(program, second, GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(3, binding);

    const std::vector<GLPrograms::UniformBlock>& blocks = GLPrograms::GetUniformBlocks(program);
    ASSERT_EQ(2u, blocks.size());
    // The list is ordered by block index, so the index GL gave for the block selects its entry.
    // With two blocks, 1 - second is the other one, still at GL's initial binding 0.
    EXPECT_EQ("Second", blocks[second].name);
    EXPECT_EQ(3u, blocks[second].binding);
    EXPECT_EQ(0u, blocks[1 - second].binding);
    EXPECT_TRUE(GLPrograms::GetUniformBlocks(0).empty());
}

TEST_F(GLProgramsTest, AProgramIsBoundOnceAndTheCurrentOneKnownWithoutAsking)
{
    const GLuint first = Link("uniform vec4 uFirst;\n", "uFirst");
    const GLuint second = Link("uniform vec4 uSecond;\n", "uSecond");
    int binds = 0;
    // A lambda that captures cannot become a plain function pointer, so the counter and the real
    // function are reached through statics.
    static int* sBinds = nullptr;
    static PFNGLUSEPROGRAMPROC sRealUseProgram = nullptr;
    sBinds = &binds;
    sRealUseProgram = __glewUseProgram;
    __glewUseProgram = [](GLuint program) {
        ++*sBinds;
        sRealUseProgram(program);
    };
    // The result says whether a bind was made: the repeat gives false, and three requests lead to
    // two calls.
    EXPECT_TRUE(GLPrograms::BindProgram(first));
    EXPECT_FALSE(GLPrograms::BindProgram(first));
    EXPECT_TRUE(GLPrograms::BindProgram(second));
    // TearDown does not restore this pointer, so the test has to do it, before its counter goes
    // out of scope.
    __glewUseProgram = sRealUseProgram;
    EXPECT_EQ(2, binds);
    EXPECT_EQ(second, GLPrograms::GetCurrentProgram());
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLint>(second), current);
}

// A test build compares every answer given without asking, and every skipped bind, with GL.
TEST_F(GLProgramsTest, ABindBehindTheCachesBackIsReportedAndGLBelievedAfterwards)
{
    ASSERT_TRUE(GLPrograms::ChecksBuiltIn()) << "test builds compare the cache with GL";
    ASSERT_TRUE(GLPrograms::AreChecksEnabled());
    const GLuint first = Link("uniform vec4 uFirst;\n", "uFirst");
    const GLuint second = Link("uniform vec4 uSecond;\n", "uSecond");
    // The cache can notice a foreign bind at two moments: when asked for the current program and
    // when about to skip a bind.
    const struct
    {
        const char* name;
        bool (*asks)(GLuint);
    } cases[] = {
        {"the current program asked", [](GLuint) { return 0u != GLPrograms::GetCurrentProgram(); }},
        {"a bind skipped", [](GLuint program) { return GLPrograms::BindProgram(program); }},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // The cache now believes in the first program while GL uses the second. Doing this in each
        // round also undoes the correction that the round before left in the cache.
        GLPrograms::UseProgram(first);
        glUseProgram(second);
        try
        {
            entry.asks(first);
            ADD_FAILURE() << "no report";
        }
        catch (const std::exception& error)
        {
            EXPECT_NE(nullptr, std::strstr(error.what(), "behind the cache's back")) << error.what();
        }
        // After the report the cache holds GL's program, so this call gives the second one and
        // does not throw again.
        EXPECT_EQ(second, GLPrograms::GetCurrentProgram());
    }
}

TEST_F(GLProgramsTest, ABlockBindingChangedBehindTheCachesBackIsReportedWhenASetIsSkipped)
{
    const GLuint program = Link("uniform Block { vec4 value; };\n", "value");
    const GLuint block = GLPrograms::GetUniformBlockIndex(program, "Block");
    ASSERT_NE(GL_INVALID_INDEX, block);
    GLPrograms::SetUniformBlockBinding(program, block, 3);
    // GL now has 5 while the cache remembers 3. The next set of 3 looks like a repeat, and the
    // comparison made before skipping it finds the difference.
    glUniformBlockBinding(program, block, 5);
    EXPECT_THROW(GLPrograms::SetUniformBlockBinding(program, block, 3), std::exception);
    // GL's binding believed: the next set reaches GL.
    GLPrograms::SetUniformBlockBinding(program, block, 3);
    GLint binding = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(3, binding);
}

TEST_F(GLProgramsTest, AProgramLinkedAgainWithoutForgettingIsReported)
{
    const GLuint program = Link("uniform vec4 uFirst;\nuniform vec4 uSecond;\n", "uFirst + uSecond");
    EXPECT_NE(-1, GLPrograms::GetUniformLocation(program, "uFirst"));
    Link("uniform vec4 uSecond;\n", "uSecond", program);
    // The remembered location is no longer GL's answer, which is -1 since the second link dropped
    // uFirst.
    EXPECT_THROW(GLPrograms::GetUniformLocation(program, "uFirst"), std::exception);
}

TEST_F(GLProgramsTest, WithTheChecksOffTheCacheAnswersAloneAsAPlayersBuildDoes)
{
    const GLuint first = Link("uniform vec4 uFirst;\n", "uFirst");
    const GLuint second = Link("uniform vec4 uSecond;\n", "uSecond");
    GLPrograms::SetChecksEnabled(false);
    GLPrograms::UseProgram(first);
    glUseProgram(second);
    // Both answers are taken while the checks are off and are stale on purpose: GL uses the second
    // program, yet the cache names the first and skips binding it.
    const GLuint believed = GLPrograms::GetCurrentProgram();
    const bool bound = GLPrograms::BindProgram(first);
    GLPrograms::SetChecksEnabled(true);
    EXPECT_EQ(first, believed) << "GL was not asked";
    EXPECT_FALSE(bound);
    // Told to forget, it asks.
    GLPrograms::ForgetCurrentProgram();
    EXPECT_EQ(second, GLPrograms::GetCurrentProgram());
}

// The viewport follows the same rules as the current program and obeys the same switch for the
// checks.
TEST_F(GLProgramsTest, TheViewportIsKnownFromOurOwnCallsAndAMismatchIsReported)
{
    namespace GLViewport = Moravel::Graphics::GLViewport;
    GLViewport::Set(10, 20, 30, 40);
    int viewport[4] = {};
    GLViewport::Get(viewport);
    EXPECT_EQ(10, viewport[0]);
    EXPECT_EQ(40, viewport[3]);
    // Set behind the cache's back: reported, and GL believed.
    glViewport(1, 2, 3, 4);
    // The cache holds 10, 20, 30, 40 and GL 1, 2, 3, 4. The first Get throws and takes over GL's
    // values, so the second returns them.
    EXPECT_THROW(GLViewport::Get(viewport), std::exception);
    GLViewport::Get(viewport);
    EXPECT_EQ(1, viewport[0]);
    EXPECT_EQ(4, viewport[3]);
    // Told to forget, it asks; and with the checks off, it answers alone.
    glViewport(5, 6, 7, 8);
    // Forgetting makes the next Get read GL, so the foreign change is picked up without a report.
    GLViewport::Forget();
    GLViewport::Get(viewport);
    EXPECT_EQ(5, viewport[0]);
    GLPrograms::SetChecksEnabled(false);
    glViewport(0, 0, 9, 9);
    GLViewport::Get(viewport);
    EXPECT_EQ(5, viewport[0]) << "GL was not asked";
    // Sets the viewport to the whole context, which brings the cache and GL into agreement again
    // before TearDown turns the checks back on.
    GLViewport::Set(0, 0, mScope.Context().Width(), mScope.Context().Height());
}

// Each context has a record of its own: binds in one say nothing of another, and coming back to a context
// finds what its own binds left.
TEST_F(GLProgramsTest, EachContextKeepsWhatItsOwnBindsLeft)
{
    const GLuint first = Link("uniform vec4 uFirst;\n", "uFirst");
    GLPrograms::UseProgram(first);
    const GLint firstLocation = GLPrograms::GetUniformLocation(first, "uFirst");
    {
        // Creating the second context makes it current, so the questions that follow concern its
        // own record, which starts with no program.
        VantorraTest::TestGLContext other;
        ASSERT_TRUE(other.IsValid()) << other.Error();
        EXPECT_EQ(0u, GLPrograms::GetCurrentProgram()) << "a new context has no program current";
        const GLuint own = glCreateProgram();
        GLPrograms::UseProgram(0);
        EXPECT_EQ(0u, GLPrograms::GetCurrentProgram());
        glDeleteProgram(own);
        // Switches back while the second context still exists; the program and the location
        // remembered for the first one must both be found again.
        mScope.Context().MakeCurrent();
        EXPECT_EQ(first, GLPrograms::GetCurrentProgram()) << "the first context's record is kept";
        EXPECT_EQ(firstLocation, GLPrograms::GetUniformLocation(first, "uFirst"));
    }
    // The second context is destroyed at the end of the block, so the first is made current
    // explicitly before it is asked again.
    mScope.Context().MakeCurrent();
    EXPECT_EQ(first, GLPrograms::GetCurrentProgram());
}

} // namespace
