/*
 * Draws rectangles through shaders built from text files and compares the pixels read back.
 * MakeShader writes both stages through mFiles, creates the shader and records its handle in
 * mShaders; DrawWith makes it current and draws. SetUp and TearDown bracket all this, since
 * shaders and rectangles need the manager's graphics context and the begun 2D drawing.
 */
#include "support/shader_drawing.h"

#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace VantorraTest
{

// The position stands left of the matrix, so it is multiplied as a row vector.
const char* const kPlacingVertexShader = R"glsl(#version 150
#include "gvn_shader_api.vert"
in vec3 vsPosition;
in vec4 vsColor;
out vec4 colour;
void main()
{
    gl_Position = vec4(vsPosition, 1.0) * uObjectToProjection;
    colour = vsColor;
}
)glsl";

// The input "colour" must match the vertex stage's output by name and type, so a custom vertex
// stage paired with this one has to write a vec4 of that name.
const char* const kMaterialColorFragmentShader = R"glsl(#version 150
uniform vec4 uMaterialColor;
in vec4 colour;
out vec4 finalFragColor;
void main()
{
    finalFragColor = uMaterialColor * colour;
}
)glsl";

std::string ShaderFolder::Write(const std::string& name, const std::string& text)
{
    const std::string path = mFolder.File(name);
    std::filesystem::file_time_type before{};
    const bool existed = std::filesystem::exists(path);
    // Read before the write below, which would replace the old time.
    if (existed)
    {
        before = std::filesystem::last_write_time(path);
    }
    // The unnamed stream closes at the end of this statement; a later flush would overwrite the
    // time set below.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    if (existed)
    {
        std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
    }
    return path;
}

void FillRectangle3D(float left, float top, float right, float bottom, Moravel::Core::uint32 colour)
{
    // Separate triangles share no vertices, so the right top and left bottom corners appear twice.
    // Both triangles wind the same way.
    const Moravel::Graphics::Vertex3D vertices[6] = {
        {left, top, 0, 0, 0, 1, colour, 0, 0},     {right, top, 0, 0, 0, 1, colour, 1, 0},
        {left, bottom, 0, 0, 0, 1, colour, 0, 1},  {right, top, 0, 0, 0, 1, colour, 1, 0},
        {right, bottom, 0, 0, 0, 1, colour, 1, 1}, {left, bottom, 0, 0, 0, 1, colour, 0, 1},
    };
    mvImplementation::Renderer::RenderVertices3D(Moravel::Graphics::Triangles, vertices, 6);
}

::testing::AssertionResult PixelIs(const TestGLContext& context, int x, int y, int red, int green, int blue,
                                   int tolerance)
{
    const Pixel pixel = context.ReadPixel(x, y);
    // With tolerance 2, an expected 128 accepts 126 to 130. Alpha is not compared.
    if (std::abs(pixel.red - red) <= tolerance && std::abs(pixel.green - green) <= tolerance &&
        std::abs(pixel.blue - blue) <= tolerance)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << int(pixel.red) << ", " << int(pixel.green) << ", "
           << int(pixel.blue) << "), expected (" << red << ", " << green << ", " << blue << ")";
}

void ShaderDrawingTest::SetUp()
{
    ASSERT_TRUE(Context().IsValid()) << Context().Error();
    Manager().CreateGraphicsContext();
    mvImplementation::Renderer::Begin2D();
    // Comes after Begin2D so that it holds whatever that call set; rectangles then show whichever
    // way their corners wind.
    glDisable(GL_CULL_FACE);
}

void ShaderDrawingTest::TearDown()
{
    // Unbound first, so no shader is destroyed while it is current.
    Manager().BindShader(Galvanor::Graphics::InvalidShaderHandle());
    for (const Galvanor::Graphics::ShaderHandle& shader : mShaders)
    {
        // MakeShader records handles unchecked, so those without a uniform table are passed over.
        if (nullptr != Manager().GetUniformTable(shader))
        {
            Manager().DestroyShader(shader);
        }
    }
    Manager().DestroyGraphicsContext();
    mvImplementation::Renderer::End2D();
}

Galvanor::Graphics::ShaderHandle ShaderDrawingTest::MakeShader(const std::string& fragmentSource,
                                                               const std::string& vertexSource)
{
    // The counter gives each shader its own files, shader0.vert and shader0.frag, then shader1, so
    // a later one never overwrites an earlier one's sources.
    const std::string stem = "shader" + std::to_string(mFileCount++);
    const std::string vertex =
        mFiles.Write(stem + ".vert", vertexSource.empty() ? kPlacingVertexShader : vertexSource);
    const std::string fragment = mFiles.Write(stem + ".frag", fragmentSource);
    const Galvanor::Graphics::ShaderHandle shader = Manager().CreateShaderFromFiles(vertex, fragment, "");
    mShaders.push_back(shader);
    return shader;
}

void ShaderDrawingTest::DrawWith(const Galvanor::Graphics::ShaderHandle& shader, float left, float top,
                                 float right, float bottom)
{
    // The order matters: uniforms are committed for the bound shader, and the rectangle uses
    // whatever program is current.
    Manager().BindShader(shader);
    Manager().CommitUniforms();
    FillRectangle3D(left, top, right, bottom);
}

} // namespace VantorraTest
