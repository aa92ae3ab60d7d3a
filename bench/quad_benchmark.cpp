// Draws N small textured quads per frame through the 2D layer (one Graphic per quad, as a
// sprite draws) and through a hand-written OpenGL loop with one vertex buffer and one draw
// call, and prints the median frame time of each and their ratio.
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/dev/bench/bench_2d_quads [frames]

#include "bench_gl_frame.h"
#include "bench_timing.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/test_gl_context.h"

#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

using VantorraBench::FrameMilliseconds;
using VantorraBench::Median;

using namespace Moravel;
namespace Renderer = mvImplementation::Renderer;

// The size of the GL context, the range the placements are drawn from and the divisor in the
// reference shader all come from these two, so both renderers work in the same pixel space.
const int kWidth = 1280;
const int kHeight = 720;
// The literal 16 in TexturedQuad's pixel size and in MakePlacements is this same side, so they
// have to change together.
const float kQuadSide = 16.0f;

// What a sprite does per draw: bind its texture, draw one textured quad in its transform.
class TexturedQuad : public Graphics::Graphic
{
public:
    explicit TexturedQuad(Graphics::TextureHandle texture) : mTexture(texture) {}
    Graphics::PixelSpace GetPixelWidth() const override { return 16; }
    Graphics::PixelSpace GetPixelHeight() const override { return 16; }
    void OnRender() override
    {
        Graphics::theTextureManager.BindTexture(mTexture);
        Renderer::RenderQuad(Math::Vector2{0.0f, 0.0f}, Math::Vector2{kQuadSide, kQuadSide}, 0xFFFFFFFF, 0.0f,
                             0.0f, 1.0f, 1.0f);
    }

private:
    Graphics::TextureHandle mTexture;
};

struct Placement
{
    float x;
    float y;
};

// The fixed seed gives the same sequence on every call, so repeated runs draw the same layout. The
// modulus keeps whole quads on screen: x is at most 1263, and 1263 + 16 = 1279 is still inside
// 1280.
std::vector<Placement> MakePlacements(int count)
{
    std::vector<Placement> placements;
    std::srand(7);
    for (int i = 0; i < count; ++i)
    {
        placements.push_back(Placement{static_cast<float>(std::rand() % (kWidth - 16)),
                                       static_cast<float>(std::rand() % (kHeight - 16))});
    }
    return placements;
}

// Maps pixels with the origin at the top left to clip space: x 0 becomes -1 and x 1280 becomes 1,
// while y is flipped, so y 0 becomes 1 and y 720 becomes -1.
const char* const kReferenceVertex = R"(#version 150
in vec2 position;
in vec2 uv;
uniform vec2 screen;
out vec2 fragmentUV;
void main()
{
    gl_Position = vec4(position.x * 2.0 / screen.x - 1.0, 1.0 - position.y * 2.0 / screen.y, 0.0, 1.0);
    fragmentUV = uv;
}
)";

const char* const kReferenceFragment = R"(#version 150
uniform sampler2D diffuse;
in vec2 fragmentUV;
out vec4 color;
void main() { color = texture(diffuse, fragmentUV); }
)";

// The minimal hand-written loop: every frame, all quads into one buffer and one draw call.
class ReferenceRenderer
{
public:
    ReferenceRenderer()
    {
        mProgram = glCreateProgram();
        Attach(GL_VERTEX_SHADER, kReferenceVertex);
        Attach(GL_FRAGMENT_SHADER, kReferenceFragment);
        // Attribute locations take effect only at the next link, so both are bound before
        // glLinkProgram; they must match the indices given to glVertexAttribPointer below.
        glBindAttribLocation(mProgram, 0, "position");
        glBindAttribLocation(mProgram, 1, "uv");
        glLinkProgram(mProgram);
        glGenVertexArrays(1, &mVertexArray);
        glGenBuffers(1, &mBuffer);
        glBindVertexArray(mVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        // Each vertex is four floats, x y u v, hence a stride of 16 bytes with uv at byte 8. The
        // call records the buffer bound at that moment into the vertex array, so both must be
        // bound first.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
    }
    // Needs the GL context still current. In main this object is declared after the context, so it
    // is destroyed before it.
    ~ReferenceRenderer()
    {
        glDeleteBuffers(1, &mBuffer);
        glDeleteVertexArrays(1, &mVertexArray);
        glDeleteProgram(mProgram);
    }

    // Rebuilds every vertex on the processor, uploads them and draws once. It leaves its own
    // program and texture bound, which is why main puts back the program and resets the manager's
    // binding around it.
    void Draw(const std::vector<Placement>& placements, GLuint texture)
    {
        // Clearing keeps the capacity, so once the vector has grown to a given quad count, later
        // frames refill it without allocating.
        mVertices.clear();
        for (const Placement& p : placements)
        {
            const float x0 = p.x, y0 = p.y, x1 = p.x + kQuadSide, y1 = p.y + kQuadSide;
            // Two triangles sharing the diagonal from top right to bottom left. A quad placed at
            // (100, 50) spans to (116, 66), with uv running from 0 to 1 across it.
            const float quad[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1},
                                      {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}};
            for (const auto& vertex : quad)
            {
                mVertices.insert(mVertices.end(), vertex, vertex + 4);
            }
        }
        glUseProgram(mProgram);
        // glUniform2f writes to the program in use, so it has to follow glUseProgram.
        glUniform2f(glGetUniformLocation(mProgram, "screen"), kWidth, kHeight);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(mVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        // Replaces the whole buffer store each frame: 1000 quads x 6 vertices x 16 bytes is 96,000
        // bytes.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mVertices.size() * sizeof(float)),
                     mVertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(placements.size() * 6));
        glBindVertexArray(0);
    }

private:
    void Attach(GLenum stage, const char* source)
    {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(mProgram, shader);
        // The shader is only flagged for deletion while attached; GL frees it when the program
        // goes.
        glDeleteShader(shader);
    }

    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    GLuint mBuffer = 0;
    std::vector<float> mVertices;
};

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, and the clamp turns that into one frame.
    const int frames = (argc > 1) ? std::max(1, std::atoi(argv[1])) : 100;
    VantorraTest::TestGLContext context(VantorraTest::TestGLContext::Profile::Core32, kWidth, kHeight);
    if (!context.IsValid())
    {
        std::fprintf(stderr, "No GL context: %s\n", context.Error());
        return 1;
    }
    Renderer::InitializeBasicRenderer();
    // The reference loop makes its own program current; ours is put back before each of our runs.
    GLint ourProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &ourProgram);
    Graphics::theTextureManager.CreateGraphicsContext();
    std::vector<Core::uint32> pixels(16 * 16, 0xFF40C080);
    const Graphics::TextureHandle texture = Graphics::theTextureManager.CreateTextureFromPixelData(
        16, 16, Graphics::ColorARGB8, pixels.data(), false);
    ReferenceRenderer reference;

    std::printf("%-8s %14s %18s %8s\n", "quads", "ours (ms)", "reference (ms)", "ratio");
    for (const int count : {1000, 10000})
    {
        const std::vector<Placement> placements = MakePlacements(count);
        Graphics::GraphicList list;
        for (const Placement& p : placements)
        {
            TexturedQuad* quad = new TexturedQuad(texture);
            quad->SetPosition(p.x, p.y);
            list.AddManagedGraphic(quad);
        }
        // The raw GL name lets the reference loop sample the very texture our quads use.
        const GLuint name = Graphics::theTextureManager.GetOpenGLTexture(texture);
        // Frames alternate between the two so both see the same load on a shared machine.
        std::vector<double> ourTimes;
        std::vector<double> referenceTimes;
        // The first ten frames warm up and are not recorded: with 100 frames asked for, the loop
        // runs 110 times and keeps 100.
        for (int frame = 0; frame < frames + 10; ++frame)
        {
            glUseProgram(static_cast<GLuint>(ourProgram));
            const double ours = FrameMilliseconds(
                [&list]()
                {
                    Renderer::Begin2D();
                    list.Render();
                    Renderer::End2D();
                });
            const double handWritten = FrameMilliseconds([&]() { reference.Draw(placements, name); });
            // The reference loop binds its texture behind the manager's back.
            Graphics::theTextureManager.BindTexture(Graphics::TextureHandle::InvalidHandle());
            if (frame >= 10)
            {
                ourTimes.push_back(ours);
                referenceTimes.push_back(handWritten);
            }
        }
        const double ours = Median(ourTimes);
        const double handWritten = Median(referenceTimes);
        // A ratio above 1 means the 2D layer is slower: 2.0 ms against 0.5 ms prints 4.00.
        std::printf("%-8d %14.3f %18.3f %8.2f\n", count, ours, handWritten, ours / handWritten);
    }
    Graphics::theTextureManager.DestroyGraphicsContext();
    Renderer::CleanupBasicRenderer();
    return 0;
}
