/*
 * Fills uniform buffers with translation matrices, binds them to a shader and reads pixels back to
 * see what reached the GPU. The shader paints the translation of the chosen entry as a colour, so
 * (1, 0, 0) shows red, (0, 1, 0) green and (0, 0, 1) blue. Matrices gather in the object first and
 * Bind uploads them, so each test draws only after a Bind.
 */
#include "gvn/graphics/implementation/gvy_uniform_buffer.h"
#include "support/report_recorder.h"
#include "support/shader_drawing.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Galvanor::Graphics::UniformBuffer;
using Moravel::Math::CreateTranslationMatrix;
using VantorraTest::PixelIs;

// Paints the translation of one entry of the block as a colour.
const char* const kEntryColorFragment = R"glsl(#version 150
layout(std140) uniform ubAnimationTransforms
{
    mat4 animationTransforms[256];
};
uniform int uEntry;
out vec4 finalFragColor;
void main() { finalFragColor = vec4(animationTransforms[uEntry][3].xyz, 1.0); }
)glsl";

// Buffers bind to shaders of the process-wide manager.
class UniformBufferTest : public VantorraTest::ShaderDrawingTest
{
protected:
    UniformBufferTest() { UseGlobalShaderManager(); }

    // Draws a 20 by 20 square at the given left edge. The tests keep their squares apart and read
    // the pixel 10 in from the edge, e.g. left 30 is read at x = 40.
    void DrawEntry(const ShaderHandle& shader, int entry, float left)
    {
        theShaderManager.SetShaderUniform(shader, "uEntry", entry);
        DrawWith(shader, left, 0, left + 20, 20);
    }
};

TEST_F(UniformBufferTest, HoldsTwoHundredFiftySixMatricesAndReportsTheNext)
{
    UniformBuffer buffer;
    for (int entry = 0; entry < 255; ++entry)
    {
        ASSERT_TRUE(buffer.AddMatrix(CreateTranslationMatrix(1, 0, 0)));
    }
    // The matrix that takes the last place is stored, yet the answer is already false: the result
    // tells whether another one still fits.
    EXPECT_FALSE(buffer.AddMatrix(CreateTranslationMatrix(0, 1, 0)));
    EXPECT_EQ(256u, buffer.GetCount());
    {
        VantorraTest::ReportRecorder recorder;
        EXPECT_FALSE(buffer.AddMatrix(CreateTranslationMatrix(0, 0, 1)));
        EXPECT_EQ(std::vector<std::string>{"The UniformBuffer is filled and cannot accept more data."},
                  recorder.Messages());
    }
    EXPECT_EQ(256u, buffer.GetCount());

    // The last stored entry is the 256th, not the refused 257th.
    const ShaderHandle shader = MakeShader(kEntryColorFragment);
    buffer.Bind(shader, "ubAnimationTransforms");
    // Entry 255 holds the 256th matrix and has to be green. Blue would mean that the refused one
    // overwrote it.
    DrawEntry(shader, 255, 0);
    buffer.Unbind();
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 0, 255, 0));
    buffer.Clear();
    EXPECT_EQ(0u, buffer.GetCount());
    // After Clear there is room again, so the result is back to true.
    EXPECT_TRUE(buffer.AddMatrix(CreateTranslationMatrix(1, 0, 0)));
}

TEST_F(UniformBufferTest, BindingUploadsTheEntriesAndTheLaterBindingOfPointZeroWins)
{
    UniformBuffer first;
    first.AddMatrix(CreateTranslationMatrix(1, 0, 0));
    first.AddMatrix(CreateTranslationMatrix(0, 1, 0));
    UniformBuffer second;
    second.AddMatrix(CreateTranslationMatrix(0, 0, 1));
    const ShaderHandle a = MakeShader(kEntryColorFragment);
    const ShaderHandle b = MakeShader(kEntryColorFragment);

    first.Bind(a, "ubAnimationTransforms");
    DrawEntry(a, 0, 0);
    DrawEntry(a, 1, 30);
    second.Bind(b, "ubAnimationTransforms");
    // Every buffer uses binding point 0, so shader a now reads the second buffer.
    DrawEntry(a, 0, 60);
    second.Unbind();
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 40, 10, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 70, 10, 0, 0, 255));
}

TEST_F(UniformBufferTest, TheGLBufferGoesWithTheGraphicsContextAndTheObject)
{
    UniformBuffer buffer;
    const GLuint original = buffer.GetBufferObject();
    ASSERT_NE(0u, original);
    EXPECT_TRUE(glIsBuffer(original));

    // The call is static and reaches buffers that still live: the object stays, but its GL name
    // drops to 0.
    UniformBuffer::DestroyGraphicsContext();
    EXPECT_EQ(0u, buffer.GetBufferObject());
    EXPECT_FALSE(glIsBuffer(original));
    {
        VantorraTest::ReportRecorder recorder;
        // The matrix is kept despite the report: the draw of entry 0 further down shows its green
        // without adding it again.
        buffer.AddMatrix(CreateTranslationMatrix(0, 1, 0));
        EXPECT_EQ(
            std::vector<std::string>{"UniformBuffer has not been properly created, or was somehow lost."},
            recorder.Messages());
    }
    UniformBuffer::CreateGraphicsContext();
    ASSERT_NE(0u, buffer.GetBufferObject());
    const ShaderHandle shader = MakeShader(kEntryColorFragment);
    buffer.Bind(shader, "ubAnimationTransforms");
    DrawEntry(shader, 0, 0);
    buffer.Unbind();
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 0, 255, 0));

    GLuint released = 0;
    {
        UniformBuffer temporary;
        // Keeps the name, since the object is gone when the name is checked again.
        released = temporary.GetBufferObject();
        EXPECT_TRUE(glIsBuffer(released));
    }
    EXPECT_FALSE(glIsBuffer(released));
}

} // namespace
