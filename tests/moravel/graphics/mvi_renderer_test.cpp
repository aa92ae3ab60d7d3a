#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/test_gl_context.h"

#include <GL/glew.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace Core = Moravel::Core;
namespace Graphics = Moravel::Graphics;
namespace Math = Moravel::Math;
namespace Renderer = mvImplementation::Renderer;
using mvImplementation::ExceptionalErrorHandler;
using VantorraTest::GraphicsContextScope;
using VantorraTest::IsColor;
using VantorraTest::Pixel;
using VantorraTest::TestGLContext;

const Core::uint32 kRed = 0xFF0000FF;   // vertex colour: bytes red, green, blue, alpha
const Core::uint32 kGreen = 0xFF00FF00;
const Core::uint32 kBlue = 0xFFFF0000;

::testing::AssertionResult PixelIs(const TestGLContext& context, int x, int y, int red, int green, int blue)
{
    const Pixel pixel = context.ReadPixel(x, y);
    if (IsColor(pixel, red, green, blue))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(pixel.red) << ", "
                                         << int(pixel.green) << ", " << int(pixel.blue) << "), expected (" << red
                                         << ", " << green << ", " << blue << ")";
}

void DrawBox(float left, float top, float right, float bottom, Core::uint32 colour)
{
    Graphics::theTextureManager.BindTexture(Graphics::kBlankTexture);
    Renderer::RenderQuad(Math::Vector2{left, top}, Math::Vector2{right, bottom}, colour, 0, 0, 1, 1);
}

Math::Vector3 Apply(const Math::Matrix4& matrix, float x, float y)
{
    const Math::Vector3 point{x, y, 0.0f};
    Math::Vector3 result{};
    Math::TransformPoint(&result, &point, &matrix);
    return result;
}

// Drawing tests run on both paths: the shader path of a 3.2 core context and the
// fixed-function path of a compatibility context.
class RendererDrawingTest : public ::testing::TestWithParam<TestGLContext::Profile>
{
protected:
    GraphicsContextScope mScope{GetParam()};
    const TestGLContext& Context() { return mScope.Context(); }
};

INSTANTIATE_TEST_SUITE_P(BothPaths, RendererDrawingTest,
                         ::testing::Values(TestGLContext::Profile::Core32, TestGLContext::Profile::Legacy),
                         [](const auto& info) {
                             return info.param == TestGLContext::Profile::Core32 ? "Shader" : "Legacy";
                         });

TEST_P(RendererDrawingTest, PixelCoordinatesStartAtTheTopLeft)
{
    ASSERT_TRUE(Context().IsValid()) << Context().Error();
    EXPECT_EQ(GetParam() == TestGLContext::Profile::Legacy, Renderer::IsLegacyOpenGL());
    Renderer::Begin2D();
    DrawBox(10, 20, 40, 60, kRed);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(Context(), 10, 20, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 39, 59, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 40, 59, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 39, 60, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 9, 19, 0, 0, 0));
    EXPECT_EQ(GL_NO_ERROR, TestGLContext::TakeGLError());
}

TEST_P(RendererDrawingTest, RotationTurnsTheSameWayOnBothPaths)
{
    // A positive angle turns object x towards screen up (counter-clockwise as seen).
    Renderer::Begin2D();
    Renderer::PushMatrix();
    Renderer::Translate(100, 100, 0);
    Renderer::Rotate(90, 0, 0, 1);
    DrawBox(0, 0, 40, 6, kGreen);
    Renderer::PopMatrix();
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(Context(), 102, 80, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 102, 120, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 80, 102, 0, 0, 0));
}

TEST_P(RendererDrawingTest, ComposedTransformsActInObjectSpace)
{
    Math::Matrix4 translation = Math::CreateTranslationMatrix(50, 60, 0);
    Renderer::Begin2D();
    Renderer::PushMatrix();
    Renderer::MultiplyMatrix(translation);
    Renderer::Scale(2, 3, 1);
    DrawBox(0, 0, 10, 10, kBlue);
    Renderer::PopMatrix();
    DrawBox(200, 200, 210, 210, kRed);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(Context(), 50, 60, 0, 0, 255));
    EXPECT_TRUE(PixelIs(Context(), 69, 89, 0, 0, 255));
    EXPECT_TRUE(PixelIs(Context(), 70, 89, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 69, 90, 0, 0, 0));
    // The pop restored the transform from before the push.
    EXPECT_TRUE(PixelIs(Context(), 200, 200, 255, 0, 0));
}

TEST_P(RendererDrawingTest, WorldToViewAppliesAfterTheObjectTransform)
{
    Renderer::Begin2D();
    // A view that doubles every world position: the object's move is doubled too.
    Renderer::SetWorldToView(Math::CreateScaleMatrix(2, 2, 1));
    Renderer::PushMatrix();
    Renderer::Translate(10, 0, 0);
    DrawBox(0, 0, 5, 5, kGreen);
    Renderer::PopMatrix();
    Renderer::SetWorldToView(Math::Matrix4::Identity());
    DrawBox(50, 50, 55, 55, kRed);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(Context(), 20, 0, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 29, 9, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 30, 5, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 15, 5, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 25, 10, 0, 0, 0));
    // Set back, positions are pixels again.
    EXPECT_TRUE(PixelIs(Context(), 54, 54, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 55, 55, 0, 0, 0));
}

TEST_P(RendererDrawingTest, ViewToProjectionReplacesThePixelProjection)
{
    Renderer::Begin2D();
    const Math::Matrix4 pixels = Renderer::GetViewToProjection();
    // Shifting the view 30 pixels down before the pixel projection.
    const Math::Matrix4 shift = Math::CreateTranslationMatrix(0, 30, 0);
    Math::Matrix4 shifted;
    Math::MultiplyMatrices(&shifted, &shift, &pixels);
    Renderer::SetViewToProjection(shifted);
    DrawBox(40, 0, 50, 10, kBlue);
    Renderer::SetViewToProjection(pixels);
    DrawBox(60, 0, 70, 10, kRed);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(Context(), 40, 30, 0, 0, 255));
    EXPECT_TRUE(PixelIs(Context(), 49, 39, 0, 0, 255));
    EXPECT_TRUE(PixelIs(Context(), 45, 5, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 45, 40, 0, 0, 0));
    // Set back, the pixel projection holds again.
    EXPECT_TRUE(PixelIs(Context(), 60, 0, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 65, 35, 0, 0, 0));
}

TEST_P(RendererDrawingTest, EqualDepthsDrawInOrderAndNearerDepthWins)
{
    Renderer::Begin2D();
    DrawBox(10, 10, 50, 50, kRed);
    DrawBox(30, 30, 70, 70, kGreen);
    Renderer::PushMatrix();
    Renderer::Translate(0, 0, 0.5f);
    DrawBox(100, 100, 140, 140, kBlue);
    Renderer::PopMatrix();
    DrawBox(120, 120, 160, 160, kRed);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(Context(), 40, 40, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 20, 20, 255, 0, 0));
    // Depth 0.5 lies in front of depth 0: the later red box stays behind the blue one.
    EXPECT_TRUE(PixelIs(Context(), 130, 130, 0, 0, 255));
    EXPECT_TRUE(PixelIs(Context(), 150, 150, 255, 0, 0));
}

TEST(RendererTest, PixelProjectionFollowsTheViewport)
{
    GraphicsContextScope scope;
    Moravel::Graphics::GLViewport::Set(100, 50, 80, 40);
    Renderer::Begin2D();
    const Math::Matrix4& projection = Renderer::GetViewToProjection();
    const Math::Vector3 topLeft = Apply(projection, 100, 50);
    const Math::Vector3 bottomRight = Apply(projection, 180, 90);
    EXPECT_FLOAT_EQ(-1.0f, topLeft.x);
    EXPECT_FLOAT_EQ(1.0f, topLeft.y);
    EXPECT_FLOAT_EQ(1.0f, bottomRight.x);
    EXPECT_FLOAT_EQ(-1.0f, bottomRight.y);
    Renderer::End2D();

    Moravel::Graphics::GLViewport::Set(0, 0, 1920, 1080);
    Renderer::Begin2D();
    const Math::Vector3 corner = Apply(Renderer::GetViewToProjection(), 1920, 1080);
    EXPECT_FLOAT_EQ(1.0f, corner.x);
    EXPECT_FLOAT_EQ(-1.0f, corner.y);
    Renderer::End2D();
}

TEST(RendererTest, MatrixCallsComposeAndThePopRestoresExactly)
{
    GraphicsContextScope scope;
    Renderer::Begin2D();
    const Math::Matrix4 before = Renderer::GetObjectToWorld();
    Renderer::PushMatrix();
    Renderer::Translate(10, 20, 0);
    Renderer::Scale(2, 2, 1);
    const Math::Vector3 moved = Apply(Renderer::GetObjectToWorld(), 1, 1);
    EXPECT_FLOAT_EQ(12.0f, moved.x);
    EXPECT_FLOAT_EQ(22.0f, moved.y);
    Renderer::Rotate(90, 0, 0, 1);
    const Math::Vector3 turned = Apply(Renderer::GetObjectToWorld(), 1, 0);
    EXPECT_NEAR(10.0f, turned.x, 1e-5);
    EXPECT_NEAR(18.0f, turned.y, 1e-5);
    Renderer::PopMatrix();
    EXPECT_TRUE(before == Renderer::GetObjectToWorld());

    // A zero axis keeps cos(angle) on the diagonal.
    Renderer::PushMatrix();
    Renderer::Rotate(60, 0, 0, 0);
    const Math::Vector3 shrunk = Apply(Renderer::GetObjectToWorld(), 4, 2);
    EXPECT_NEAR(2.0f, shrunk.x, 1e-5);
    EXPECT_NEAR(1.0f, shrunk.y, 1e-5);
    Renderer::PopMatrix();
    Renderer::End2D();
}

TEST(RendererTest, PoppingAnEmptyStackReportsAndKeepsTheTransform)
{
    GraphicsContextScope scope;
    Renderer::Begin2D();
    Renderer::Translate(5, 7, 0);
    const Math::Matrix4 before = Renderer::GetObjectToWorld();
    try
    {
        Renderer::PopMatrix();
        ADD_FAILURE() << "no report";
    }
    catch (const ExceptionalErrorHandler::ErroredException& error)
    {
        EXPECT_STREQ("mvExternalError: Can't pop matrix, there is no matrix to pop.", error.what());
    }
    EXPECT_TRUE(before == Renderer::GetObjectToWorld());
    DrawBox(0, 0, 4, 4, kRed);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(scope.Context(), 5, 7, 255, 0, 0));
    EXPECT_TRUE(PixelIs(scope.Context(), 4, 6, 0, 0, 0));
}

TEST(RendererTest, VertexPositionsAreFlooredOnTheShaderPath)
{
    GraphicsContextScope scope;
    Renderer::Begin2D();
    DrawBox(10.7f, 3.2f, 20.7f, 13.2f, kRed);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(scope.Context(), 10, 3, 255, 0, 0));
    EXPECT_TRUE(PixelIs(scope.Context(), 19, 12, 255, 0, 0));
    EXPECT_TRUE(PixelIs(scope.Context(), 20, 12, 0, 0, 0));
}

TEST(RendererTest, NearlyTransparentFragmentsWriteNeitherColourNorDepth)
{
    GraphicsContextScope scope;
    Renderer::Begin2D();
    Renderer::PushMatrix();
    Renderer::Translate(0, 0, 0.5f);
    DrawBox(10, 10, 50, 50, 0x01FFFFFF);
    Renderer::PopMatrix();
    // Had the invisible box written depth 0.5, this one at depth 0 would fail the depth test.
    DrawBox(10, 10, 50, 50, kGreen);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(scope.Context(), 30, 30, 0, 255, 0));
}

TEST(RendererTest, SingleChannelColourMatrixSpreadsRedAsCoverage)
{
    GraphicsContextScope scope;
    const Core::uint32 halfRed = 0xFF800000; // opaque, red 128
    const Graphics::TextureHandle texture =
        Graphics::theTextureManager.CreateTextureFromPixelData(1, 1, Graphics::ColorARGB8, &halfRed, false);
    Renderer::Begin2D();
    Renderer::SetColorMatrixMode(true);
    Graphics::theTextureManager.BindTexture(texture);
    Renderer::RenderQuad(Math::Vector2{0, 0}, Math::Vector2{20, 20}, 0xFFFFFFFF, 0, 0, 1, 1);
    Renderer::SetColorMatrixMode(false);
    Graphics::theTextureManager.BindTexture(texture);
    Renderer::RenderQuad(Math::Vector2{30, 0}, Math::Vector2{50, 20}, 0xFFFFFFFF, 0, 0, 1, 1);
    Renderer::End2D();
    // (1, 1, 1, 0.5) with its colour multiplied by its alpha, over black.
    EXPECT_TRUE(PixelIs(scope.Context(), 10, 10, 128, 128, 128));
    EXPECT_TRUE(PixelIs(scope.Context(), 40, 10, 128, 0, 0));
    Graphics::theTextureManager.DestroyTexture(texture);
}

// A program of our own, not the renderer's: blue wherever the renderer's transform puts its vertices.
void MakeBlueProgram(GLuint& program)
{
    const char* vertexSource = "#version 150\nin vec2 vertexPosition;\nuniform mat4 uObjectToProjection;\n"
                               "void main() { gl_Position = vec4(vertexPosition, 0.0, 1.0) * uObjectToProjection; }\n";
    const char* fragmentSource = "#version 150\nout vec4 color;\nvoid main() { color = vec4(0.0, 0.0, 1.0, 1.0); }\n";
    program = glCreateProgram();
    for (const auto& stage : {std::make_pair(GL_VERTEX_SHADER, vertexSource),
                              std::make_pair(GL_FRAGMENT_SHADER, fragmentSource)})
    {
        const GLuint shader = glCreateShader(stage.first);
        glShaderSource(shader, 1, &stage.second, nullptr);
        glCompileShader(shader);
        ASSERT_TRUE(Renderer::CheckShaderCompile(shader));
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "vertexPosition");
    glLinkProgram(program);
    ASSERT_TRUE(Renderer::CheckProgramLink(program));
}

TEST(RendererTest, TransformsGoToWhicheverProgramIsCurrent)
{
    GraphicsContextScope scope;
    GLuint program = 0;
    ASSERT_NO_FATAL_FAILURE(MakeBlueProgram(program));

    GLint ours = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &ours);
    Renderer::Begin2D();
    DrawBox(0, 0, 10, 10, kRed);
    // Code of its own binds a program behind the renderer's back and says so.
    glUseProgram(program);
    Moravel::Graphics::GLPrograms::ForgetCurrentProgram();
    Renderer::PushMatrix();
    Renderer::Translate(60, 40, 0);
    DrawBox(0, 0, 10, 10, kRed);
    Renderer::PopMatrix();
    glUseProgram(static_cast<GLuint>(ours));
    Moravel::Graphics::GLPrograms::ForgetCurrentProgram();
    DrawBox(100, 0, 110, 10, kRed);
    Renderer::End2D();
    glDeleteProgram(program);
    EXPECT_TRUE(PixelIs(scope.Context(), 5, 5, 255, 0, 0));
    EXPECT_TRUE(PixelIs(scope.Context(), 65, 45, 0, 0, 255));
    EXPECT_TRUE(PixelIs(scope.Context(), 105, 5, 255, 0, 0));
}

TEST(RendererTest, ThreeDimensionalVerticesUseTheirOwnLayout)
{
    GraphicsContextScope scope;
    // Through the 2D program the normal lands in the colour input: a normal of (0, 1, 0) draws green.
    const Graphics::Vertex3D vertices[3] = {{10, 40, 0, 0, 1, 0, kRed, 0, 0},
                                            {10, 10, 0, 0, 1, 0, kRed, 0, 0},
                                            {40, 40, 0, 0, 1, 0, kRed, 0, 0}};
    Renderer::Begin2D();
    Graphics::theTextureManager.BindTexture(Graphics::kBlankTexture);
    Renderer::RenderVertices3D(Graphics::Triangles, vertices, 3);
    Renderer::RenderVertices3D(Graphics::Triangles, vertices, 0);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(scope.Context(), 15, 35, 0, 255, 0));
    EXPECT_TRUE(PixelIs(scope.Context(), 35, 15, 0, 0, 0));
}

TEST(RendererTest, CompileFailureIsDetected)
{
    GraphicsContextScope scope;
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* broken = "#version 150\nvoid main() { this is not glsl; }\n";
    glShaderSource(shader, 1, &broken, nullptr);
    glCompileShader(shader);
    EXPECT_FALSE(Renderer::CheckShaderCompile(shader));
    glDeleteShader(shader);
    EXPECT_TRUE(Renderer::HasGraphicsContext());
}

} // namespace

namespace
{

// What the 3D passes rely on: Begin2D brings the 2D program back whatever program a 3D pass left current
// (with its pixel projection uploaded), and End2D leaves none of the 2D streams bound, so a 3D pass that
// binds its own buffers cannot rewrite the streams' vertex layout.
TEST(RendererTest, Begin2DTakesItsProgramBackAndEnd2DUnbindsItsStream)
{
    GraphicsContextScope scope;
    Renderer::Begin2D();
    GLint ours = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &ours);
    ASSERT_NE(0, ours);
    DrawBox(0, 0, 10, 10, kRed);
    GLint streamArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &streamArray);
    EXPECT_NE(0, streamArray);
    Renderer::End2D();
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(0, bound);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);

    // A 3D pass leaves another program current and an element buffer bound to a vertex array of its own.
    const char* vertexSource = "#version 150\nin vec2 vertexPosition;\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fragmentSource = "#version 150\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    const GLuint program = glCreateProgram();
    for (const auto& stage : {std::make_pair(GL_VERTEX_SHADER, vertexSource),
                              std::make_pair(GL_FRAGMENT_SHADER, fragmentSource)})
    {
        const GLuint shader = glCreateShader(stage.first);
        glShaderSource(shader, 1, &stage.second, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glUseProgram(program);
    GLuint otherArray = 0;
    GLuint elements = 0;
    glGenVertexArrays(1, &otherArray);
    glBindVertexArray(otherArray);
    glGenBuffers(1, &elements);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    glBindVertexArray(0);

    // The next 2D pass draws with its own program and projection, through its own stream.
    scope.ClearScreen();
    Renderer::Begin2D();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(ours, current);
    DrawBox(20, 30, 40, 50, kGreen);
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(scope.Context(), 30, 40, 0, 255, 0));
    EXPECT_TRUE(PixelIs(scope.Context(), 5, 5, 0, 0, 0));

    glDeleteBuffers(1, &elements);
    glDeleteVertexArrays(1, &otherArray);
    glDeleteProgram(program);
}

// A texture of 8 x 8 texels whose colour and alpha change with every texel, so that any difference in
// the texture coordinates or the interpolation shows in the pixels.
Graphics::TextureHandle PatternTexture(Core::uint32 seed)
{
    std::vector<Core::uint32> texels(64);
    for (Core::uint32 i = 0; i < 64; ++i)
    {
        const Core::uint32 alpha = 0x40 + ((i * 37 + seed) % 0xC0);
        texels[i] = alpha << 24 | ((i * 53 + seed * 7) & 0xFF) << 16 | ((i * 29 + seed) & 0xFF) << 8 |
                    ((i * 11 + seed * 3) & 0xFF);
    }
    return Graphics::theTextureManager.CreateTextureFromPixelData(8, 8, Graphics::ColorARGB8, texels.data(),
                                                                  false);
}

// Graphics drawn by a list go to the GPU in batches: consecutive draws with one texture in one draw call, a
// texture change or a primitive the batch does not take (lines) in between ending it. The pixels are those of
// drawing each graphic by itself, in the list's order: overlaps across textures, depths that the depth test
// decides, fractional positions (floored per graphic), turns, scales, origins and translucent colours.
TEST(RendererTest, AListDrawsItsGraphicsInBatchesWithTheSamePixelsAsOneByOne)
{
    GraphicsContextScope scope;
    ASSERT_TRUE(scope.Context().IsValid()) << scope.Context().Error();
    const Graphics::TextureHandle first = PatternTexture(1);
    const Graphics::TextureHandle second = PatternTexture(2);

    struct Placement
    {
        const Graphics::TextureHandle* texture;
        float x;
        float y;
        float scale;
        float degrees;
        float depth;
        Core::uint32 colour;
    };
    const Placement placements[] = {
        {&first, 10.0f, 12.0f, 6.0f, 0.0f, 0.0f, 0xFFFFFFFF},
        {&first, 40.6f, 20.3f, 5.5f, 0.0f, 0.0f, 0x80FFFFFF},
        {&first, 30.0f, 40.0f, 7.0f, 30.0f, 0.0f, 0xFF40FF80},
        {&second, 35.0f, 30.0f, 6.0f, 0.0f, 0.0f, 0xC0FFFFFF},
        {&first, 60.2f, 50.7f, 4.0f, -45.0f, 0.0f, 0xFFFFFFFF},
        {&second, 70.0f, 70.0f, 9.0f, 10.0f, 0.5f, 0x90FF8040},
        {&second, 80.0f, 90.0f, 3.0f, 0.0f, 0.5f, 0xFFFFFFFF},
        {&first, 90.0f, 60.0f, 8.0f, 0.0f, 0.25f, 0xFFFFFFFF},
    };
    std::vector<std::unique_ptr<Graphics::Graphic>> graphics;
    for (const Placement& placement : placements)
    {
        auto sprite = std::make_unique<Graphics::Sprite>(*placement.texture, 0, 0, 0, 0);
        sprite->SetOrigin(Graphics::Center, Math::Vector2{0.0f, 0.0f});
        sprite->SetPosition(placement.x, placement.y);
        sprite->SetScale(placement.scale);
        sprite->SetRotation(placement.degrees);
        sprite->SetDepth(placement.depth);
        sprite->SetColor(Graphics::Color(placement.colour));
        graphics.push_back(std::move(sprite));
    }
    // An untextured box (a strip), a line the batch does not take, and one more sprite after them.
    auto box = std::make_unique<Graphics::BoxShape>(Graphics::Color(0xA000FFFFu), Math::Vector2{50.5f, 5.0f},
                                                    40.0f, 30.0f);
    box->SetDepth(0.75f);
    graphics.push_back(std::move(box));
    auto line = std::make_unique<Graphics::PolygonShape>();
    line->SetPrimitiveType(Graphics::Lines);
    line->AddVertex(Math::Vector2{0.0f, 100.0f});
    line->AddVertex(Math::Vector2{120.0f, 20.0f});
    line->SetColor(Graphics::Color(0xFFFF0000u));
    line->SetDepth(0.75f);
    graphics.push_back(std::move(line));
    auto last = std::make_unique<Graphics::Sprite>(second, 0, 0, 0, 0);
    last->SetPosition(20.0f, 80.0f);
    last->SetScale(5.0f);
    last->SetDepth(0.75f);
    graphics.push_back(std::move(last));

    // The list keeps its children in depth order, the equal ones in the order they came.
    Graphics::GraphicList list;
    std::vector<Graphics::Graphic*> order;
    for (const auto& graphic : graphics)
    {
        list.AddGraphic(*graphic);
        order.push_back(graphic.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Graphics::Graphic* a, const Graphics::Graphic* b)
                     { return a->GetDepth() < b->GetDepth(); });

    scope.ClearScreen();
    Renderer::Begin2D();
    const unsigned long oneByOneStart = Renderer::GetDrawCallCount();
    for (Graphics::Graphic* graphic : order)
    {
        graphic->Render();
    }
    const unsigned long oneByOne = Renderer::GetDrawCallCount() - oneByOneStart;
    Renderer::End2D();
    const std::vector<std::uint8_t> expected = scope.Context().ReadPixels();

    scope.ClearScreen();
    Renderer::Begin2D();
    const unsigned long batchedStart = Renderer::GetDrawCallCount();
    list.Render();
    const unsigned long batched = Renderer::GetDrawCallCount() - batchedStart;
    Renderer::End2D();
    const std::vector<std::uint8_t> seen = scope.Context().ReadPixels();

    EXPECT_EQ(graphics.size(), oneByOne);
    // In depth order: first x3 | second | first (depth 0) and first (0.25) | second x2 (0.5) | the box |
    // the line, drawn at once | second.
    EXPECT_EQ(7u, batched);
    ASSERT_EQ(expected.size(), seen.size());
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        differing += expected[i] != seen[i] ? 1 : 0;
    }
    EXPECT_EQ(0u, differing) << "bytes that differ between one by one and batched";
    // The scene is really there: the first sprite's middle is not the black clear colour.
    const Pixel middle = scope.Context().ReadPixel(10, 12);
    EXPECT_GT(middle.red + middle.green + middle.blue, 0);

    list.ClearGraphics();
    Graphics::theTextureManager.DestroyTexture(first);
    Graphics::theTextureManager.DestroyTexture(second);
}

// A box a list draws in one colour and texture, as a sprite would.
class ColouredBox : public Graphics::Graphic
{
public:
    ColouredBox(Graphics::TextureHandle texture, float side, Core::uint32 colour)
        : mTexture(texture), mSide(side), mColour(colour)
    {
    }
    Graphics::PixelSpace GetPixelWidth() const override { return static_cast<Graphics::PixelSpace>(mSide); }
    Graphics::PixelSpace GetPixelHeight() const override { return static_cast<Graphics::PixelSpace>(mSide); }
    void OnRender() override
    {
        Graphics::theTextureManager.BindTexture(mTexture);
        Renderer::RenderQuad(Math::Vector2{0.0f, 0.0f}, Math::Vector2{mSide, mSide}, mColour, 0, 0, 1, 1);
    }

private:
    Graphics::TextureHandle mTexture;
    float mSide;
    Core::uint32 mColour;
};

// The batches go through vertex and index rings: a batch larger than the rings grows them, a batch that no
// longer fits starts again at their front (fresh storage on a graphics processor, the same storage on a
// software rasteriser), in the middle of a frame too. Every frame draws the pixels of drawing its graphics
// one by one, with colours and places of its own, so a batch read from the wrong place or an earlier frame's
// vertices shows.
class RendererRingTest : public ::testing::TestWithParam<const char*>
{
protected:
    RendererRingTest() { Graphics::SetRendererKindOverride(GetParam()); }
    ~RendererRingTest() override { Graphics::SetRendererKindOverride(nullptr); }
};

INSTANTIATE_TEST_SUITE_P(BothKinds, RendererRingTest, ::testing::Values("software", "hardware"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(RendererRingTest, BatchesLargerThanTheRingsAndWrappingThemDrawRight)
{
    GraphicsContextScope scope;
    ASSERT_TRUE(scope.Context().IsValid()) << scope.Context().Error();
    ASSERT_EQ(std::string(GetParam()) == "software" ? Graphics::RendererKind::Software
                                                    : Graphics::RendererKind::Hardware,
              Graphics::GetRendererKind());
    const Graphics::TextureHandle textures[] = {Graphics::kBlankTexture, PatternTexture(3)};
    // In quads: the first batch alone passes the rings' 16,384 vertices and grows them to four of its
    // size; a frame writes 9,500 quads, so the grown rings wrap at the second frame's third batch.
    const int groups[] = {4200, 300, 3000, 2000};
    const int size = scope.Context().Width();
    for (Core::uint32 frame = 0; frame < 3; ++frame)
    {
        std::vector<std::unique_ptr<Graphics::Graphic>> graphics;
        Graphics::GraphicList list;
        Core::uint32 n = frame * 7919;
        for (size_t group = 0; group < 4; ++group)
        {
            for (int i = 0; i < groups[group]; ++i, ++n)
            {
                const Core::uint32 colour = 0xFF000000u | ((n * 2654435761u) & 0x00FFFFFFu);
                auto box = std::make_unique<ColouredBox>(textures[group % 2], 3.0f, colour);
                box->SetPosition(static_cast<float>((n * 37) % (size - 3)), static_cast<float>((n * 91) % (size - 3)));
                list.AddGraphic(*box);
                graphics.push_back(std::move(box));
            }
        }
        scope.ClearScreen();
        Renderer::Begin2D();
        for (const auto& graphic : graphics)
        {
            graphic->Render();
        }
        Renderer::End2D();
        const std::vector<std::uint8_t> expected = scope.Context().ReadPixels();

        scope.ClearScreen();
        Renderer::Begin2D();
        const unsigned long start = Renderer::GetDrawCallCount();
        list.Render();
        const unsigned long batched = Renderer::GetDrawCallCount() - start;
        Renderer::End2D();
        const std::vector<std::uint8_t> seen = scope.Context().ReadPixels();

        EXPECT_EQ(4u, batched) << "frame " << frame;
        ASSERT_EQ(expected.size(), seen.size());
        size_t differing = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            differing += expected[i] != seen[i] ? 1 : 0;
        }
        EXPECT_EQ(0u, differing) << "bytes that differ between one by one and batched, frame " << frame;
        list.ClearGraphics();
    }
    Graphics::theTextureManager.DestroyTexture(textures[1]);
}

// A graphic in a list that draws with a program of its own, bound through the program cache: the renderer
// keeps the cache's answer within a list, and must see the change, so the graphic's box gets its program and
// transform and the boxes around it get the batch's.
class ForeignProgramBox : public Graphics::Graphic
{
public:
    ForeignProgramBox(GLuint program, GLuint ours) : mProgram(program), mOurs(ours) {}
    Graphics::PixelSpace GetPixelWidth() const override { return 10; }
    Graphics::PixelSpace GetPixelHeight() const override { return 10; }
    void OnRender() override
    {
        Graphics::GLPrograms::BindProgram(mProgram);
        Renderer::PushMatrix();
        Renderer::Translate(60, 40, 0);
        DrawBox(0, 0, 10, 10, kRed);
        Renderer::PopMatrix();
        Graphics::GLPrograms::BindProgram(mOurs);
    }

private:
    GLuint mProgram;
    GLuint mOurs;
};

TEST(RendererTest, AGraphicBindingItsOwnProgramInAListDrawsWithIt)
{
    GraphicsContextScope scope;
    GLuint program = 0;
    ASSERT_NO_FATAL_FAILURE(MakeBlueProgram(program));
    // Where the cache is compared with GL, the renderer asks it every time: the answer it keeps is tested
    // without the comparisons.
    const bool checks = Graphics::GLPrograms::AreChecksEnabled();
    Graphics::GLPrograms::SetChecksEnabled(false);

    scope.ClearScreen();
    Renderer::Begin2D();
    const GLuint ours = Graphics::GLPrograms::GetCurrentProgram();
    ColouredBox before(Graphics::kBlankTexture, 10.0f, kRed);
    ForeignProgramBox foreign(program, ours);
    ColouredBox after(Graphics::kBlankTexture, 10.0f, kGreen);
    after.SetPosition(100.0f, 0.0f);
    Graphics::GraphicList list;
    for (Graphics::Graphic* graphic : std::initializer_list<Graphics::Graphic*>{&before, &foreign, &after})
    {
        list.AddGraphic(*graphic);
    }
    list.Render();
    Renderer::End2D();
    Graphics::GLPrograms::SetChecksEnabled(checks);
    list.ClearGraphics();
    glDeleteProgram(program);
    EXPECT_TRUE(PixelIs(scope.Context(), 5, 5, 255, 0, 0));
    EXPECT_TRUE(PixelIs(scope.Context(), 65, 45, 0, 0, 255));
    EXPECT_TRUE(PixelIs(scope.Context(), 105, 5, 0, 255, 0));
}

} // namespace
