#include "moravel/graphics/implementation/mvi_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/graphics_context_scope.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace GLPrograms = mvImplementation::GLPrograms;
namespace Renderer = mvImplementation::Renderer;
using VantorraTest::GraphicsContextScope;

// Counts the calls GL gets through three of the entry points GLEW hands out, and forwards them.
struct CountedCalls
{
    int uniformLocations = 0;
    int blockIndices = 0;
    int blockBindings = 0;
};

CountedCalls* sCounted = nullptr;
PFNGLGETUNIFORMLOCATIONPROC sRealGetUniformLocation = nullptr;
PFNGLGETUNIFORMBLOCKINDEXPROC sRealGetUniformBlockIndex = nullptr;
PFNGLUNIFORMBLOCKBINDINGPROC sRealUniformBlockBinding = nullptr;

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
        sRealGetUniformLocation = __glewGetUniformLocation;
        sRealGetUniformBlockIndex = __glewGetUniformBlockIndex;
        sRealUniformBlockBinding = __glewUniformBlockBinding;
        __glewGetUniformLocation = CountingGetUniformLocation;
        __glewGetUniformBlockIndex = CountingGetUniformBlockIndex;
        __glewUniformBlockBinding = CountingUniformBlockBinding;
    }

    void TearDown() override
    {
        __glewGetUniformLocation = sRealGetUniformLocation;
        __glewGetUniformBlockIndex = sRealGetUniformBlockIndex;
        __glewUniformBlockBinding = sRealUniformBlockBinding;
        sCounted = nullptr;
        for (const GLuint program : mPrograms)
        {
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
        if (0 == program)
        {
            program = glCreateProgram();
            mPrograms.push_back(program);
        }
        else
        {
            GLint count = 0;
            GLuint attached[2] = {};
            glGetAttachedShaders(program, 2, &count, attached);
            for (GLint index = 0; index < count; ++index)
            {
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
    const GLuint first = Link("uniform vec4 uFirst;\nuniform vec4 uSecond;\n", "uFirst + uSecond");
    const GLuint second = Link("uniform vec4 uSecond;\n", "uSecond");
    const std::string secondName = "uSecond";
    const struct
    {
        GLuint program;
        std::string_view name;
    } cases[] = {{first, "uFirst"}, {first, secondName}, {second, "uSecond"}, {second, "uMissing"}};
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
    EXPECT_EQ(-1, GLPrograms::GetUniformLocation(0, "uFirst"));
    EXPECT_EQ(4, mCounted.uniformLocations);
}

TEST_F(GLProgramsTest, ARelinkedProgramIsAskedAgainOnceForgotten)
{
    const GLuint program = Link("uniform vec4 uFirst;\nuniform vec4 uSecond;\n", "uFirst + uSecond");
    EXPECT_NE(-1, GLPrograms::GetUniformLocation(program, "uFirst"));
    GLPrograms::GetUniformLocation(program, "uSecond");
    Link("uniform vec4 uSecond;\nuniform vec4 uThird;\n", "uSecond * 2.0 + uThird", program);
    GLPrograms::ForgetProgram(program);
    EXPECT_EQ(-1, GLPrograms::GetUniformLocation(program, "uFirst"));
    EXPECT_EQ(sRealGetUniformLocation(program, "uSecond"),
              GLPrograms::GetUniformLocation(program, "uSecond"));
    EXPECT_EQ(sRealGetUniformLocation(program, "uThird"), GLPrograms::GetUniformLocation(program, "uThird"));
    EXPECT_EQ(5, mCounted.uniformLocations);
}

TEST_F(GLProgramsTest, BlockIndicesAndBindingsAreKnownOncePerLink)
{
    const GLuint program =
        Link("uniform First { vec4 first; };\nuniform Second { vec4 second; };\n", "first + second");
    const GLuint second = GLPrograms::GetUniformBlockIndex(program, "Second");
    ASSERT_NE(GL_INVALID_INDEX, second);
    EXPECT_EQ(second, GLPrograms::GetUniformBlockIndex(program, "Second"));
    EXPECT_EQ(GL_INVALID_INDEX, GLPrograms::GetUniformBlockIndex(program, "Missing"));
    EXPECT_EQ(GL_INVALID_INDEX, GLPrograms::GetUniformBlockIndex(program, "Missing"));
    EXPECT_EQ(2, mCounted.blockIndices);

    // A binding reaches GL once; setting it again makes no call.
    GLPrograms::SetUniformBlockBinding(program, second, 3);
    GLPrograms::SetUniformBlockBinding(program, second, 3);
    EXPECT_EQ(1, mCounted.blockBindings);
    GLint binding = 0;
    glGetActiveUniformBlockiv(program, second, GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(3, binding);

    const std::vector<GLPrograms::UniformBlock>& blocks = GLPrograms::GetUniformBlocks(program);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ("Second", blocks[second].name);
    EXPECT_EQ(3u, blocks[second].binding);
    EXPECT_EQ(0u, blocks[1 - second].binding);
    EXPECT_TRUE(GLPrograms::GetUniformBlocks(0).empty());
}

TEST_F(GLProgramsTest, TheCurrentProgramIsTheOneOurBindsLeft)
{
    const GLuint first = Link("uniform vec4 uFirst;\n", "uFirst");
    const GLuint second = Link("uniform vec4 uSecond;\n", "uSecond");
    GLPrograms::UseProgram(first);
    EXPECT_EQ(first, GLPrograms::GetCurrentProgram());
    // A bind behind the cache's back is not seen until the cache is told to forget...
    glUseProgram(second);
    EXPECT_EQ(first, GLPrograms::GetCurrentProgram());
    GLPrograms::ForgetCurrentProgram();
    EXPECT_EQ(second, GLPrograms::GetCurrentProgram());
    // ...and a new context knows nothing of the old one.
    GLPrograms::UseProgram(first);
    glUseProgram(0);
    GLPrograms::ForgetAll();
    EXPECT_EQ(0u, GLPrograms::GetCurrentProgram());
}

} // namespace
