// The render queue's cost. First, with Google Benchmark, the processor's share of a pass (selection,
// depth sort and clustering) for 1,000 and 10,000 graphics. Then the frame time of 10,000 cubes drawn
// through the queue next to a minimal hand-written reference in the same run: the same cubes, their
// transforms uploaded each frame into an instanced vertex attribute and drawn in one instanced draw. It
// prints the median frame time of each and their ratio.
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/dev/bench/bench_render_queue [frames]

#include "bench_gl_frame.h"
#include "bench_timing.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/instanced_colour_shader.h"
#include "support/test_gl_context.h"

#include <GL/glew.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using VantorraBench::FrameMilliseconds;
using VantorraBench::Median;

using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::Graphic;
using Galvanor::Graphics::RenderQueue;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
namespace Graphics = Galvanor::Graphics;
namespace Renderer = mvImplementation::Renderer;

// Measures the queue in two stages that share one cube mesh. The program entry point opens an
// OpenGL context, starts the renderer, texture, shader and mesh layers, and stores the mesh handle
// in a global that both stages read, so the mesh must exist before either stage runs. The first
// stage times selection, sorting and clustering without calling the queue's render method. The
// second draws one fixed grid through the queue and through raw OpenGL calls, timing both with the
// same helper. Teardown releases the mesh first and then closes the layers in reverse order, while
// the context is still alive.
const int kWidth = 1280;
const int kHeight = 720;
// Cubes per row and rows per grid, so the frame comparison draws 100 x 100 = 10,000 cubes.
const int kGridSide = 100;

// Both sides of the frame comparison use this fragment shader, so their shading work per pixel is
// the same. The vertex shader paired with it must write an output named colour.
const char* const kFragment = R"(#version 150
in vec4 colour;
out vec4 finalFragColor;
void main() { finalFragColor = colour; }
)";

const char* const kReferenceVertex = R"(#version 150
in vec3 position;
in vec4 color;
in mat4 objectToWorld;
uniform mat4 worldToProjection;
out vec4 colour;
void main()
{
    // The attribute's columns are the matrix's rows, so this is the row-vector product p x M.
    gl_Position = (objectToWorld * vec4(position, 1.0)) * worldToProjection;
    colour = color;
}
)";

Galvanor::Core::MeshVertex Corner(float x, float y, float z, Moravel::Core::uint32 color)
{
    return Galvanor::Core::MeshVertex{x, y, z, 0.0f, 0.0f, 0.0f, color, 0.0f, 0.0f};
}

// A cube of side 0.5 centred on the origin, coloured by corner.
void MakeCube(std::vector<Galvanor::Core::MeshVertex>& vertices, std::vector<Moravel::Core::uint32>& indices)
{
    // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z. Corner 5 is binary 101,
    // which gives (0.25, -0.25, 0.25).
    for (int corner = 0; corner < 8; ++corner)
    {
        const float x = (corner & 1) ? 0.25f : -0.25f;
        const float y = (corner & 2) ? 0.25f : -0.25f;
        const float z = (corner & 4) ? 0.25f : -0.25f;
        // The top byte keeps alpha at full, and the low bits vary with the corner: corner 2 gives
        // 0x40 * 3 = 0xC0, so the colour is 0xFF0000C0.
        vertices.push_back(Corner(x, y, z, 0xFF000000u | (0x40u * static_cast<unsigned>(corner + 1))));
    }
    // Twelve triangles, two per face, wound counter-clockwise seen from outside. Face culling is
    // on during the frame comparison, so a reversed triple would vanish under OpenGL's default
    // front face. The assignment replaces the old indices while the vertices are appended, so the
    // vertex list must arrive empty for 0 to 7 to mean these corners.
    indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
               2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
}

// Fov 90 degrees horizontally, near 1, far 500; row-vector form.
Matrix4 Perspective()
{
    Matrix4 projection = Matrix4::Identity();
    const float near = 1.0f;
    const float far = 500.0f;
    projection.m[0] = 1.0f;
    // The cast makes this a float division, about 1.778. As integers 1280 / 720 would be 1 and the
    // cubes would look squashed.
    projection.m[5] = static_cast<float>(kWidth) / kHeight;
    projection.m[10] = -(far + near) / (far - near);
    // Copies -z into w, so the later divide by w shrinks distant cubes. With the two depth terms,
    // z = -1 gives -1 / 1 = -1 and z = -500 gives 500 / 500 = 1, the ends of OpenGL's depth range.
    projection.m[11] = -1.0f;
    projection.m[14] = -2.0f * far * near / (far - near);
    // Clears the 1 left by the identity matrix, otherwise w would be 1 - z instead of -z.
    projection.m[15] = 0.0f;
    return projection;
}

// A square grid of cubes in front of the camera at the origin, or scattered in depth for the sort.
std::vector<Matrix4> Placements(int count, bool scattered)
{
    std::vector<Matrix4> placements;
    // Reseeding on each call repeats the same depth sequence, so the scattered scenes do not
    // change from one call to the next.
    std::srand(11);
    for (int index = 0; index < count; ++index)
    {
        // Columns run from -50 to 49. Index 257 is column 57 and row 2, so x = 7 and y = -48,
        // which the 0.6 below turns into -28.8.
        const float x = static_cast<float>(index % kGridSide) - kGridSide / 2;
        // The second remainder wraps the row, so an index of 10,000 or more would reuse the x and
        // y of an earlier cube.
        const float y = static_cast<float>(index / kGridSide % kGridSide) - kGridSide / 2;
        // Scattered depths are whole numbers from -60 to -459, so many cubes share a depth at the
        // larger counts. The flat grid at -70 fits inside the view, which there reaches 70 to each
        // side and about 39 up and down.
        const float z = scattered ? -60.0f - static_cast<float>(std::rand() % 400) : -70.0f;
        placements.push_back(Moravel::Math::CreateTranslationMatrix(x, y * 0.6f, z));
    }
    return placements;
}

// Owns one graphic per placement, all using the same mesh. The graphics are built against the
// queue passed in, so callers declare the queue first and the graphics are destroyed before it.
class CubeScene
{
public:
    CubeScene(RenderQueue& queue, const Galvanor::Core::MeshHandle& cube,
              const std::vector<Matrix4>& placements)
    {
        for (const Matrix4& placement : placements)
        {
            mGraphics.push_back(std::make_unique<Graphic>(queue));
            mGraphics.back()->SetMesh(cube);
            mGraphics.back()->SetTransform(placement);
        }
    }

private:
    // Held by pointer so that each graphic keeps its address when the vector grows.
    std::vector<std::unique_ptr<Graphic>> mGraphics;
};

// Set up once in main, before the benchmarks run.
Galvanor::Core::MeshHandle sCube;

// Building the queue and scene happens before the timed loop, so only selection, sorting and
// clustering are counted.
void SubmitAndSort(benchmark::State& state)
{
    RenderQueue queue;
    const CubeScene scene(queue, sCube, Placements(static_cast<int>(state.range(0)), true));
    const Matrix4 view = Matrix4::Identity();
    for (auto _ : state)
    {
        queue.SelectAndSort(view, 0);
        queue.GatherClusters();
        // Makes the result count as used, so the compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(queue.GetOpaqueList().data());
    }
    // Reports graphics per second: 200 iterations over 1,000 graphics count as 200,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Registration happens at static initialisation, but the body runs only when main starts the
// benchmarks, after the cube has been created.
BENCHMARK(SubmitAndSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

GLuint Compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    // The null length array tells OpenGL that the source ends at its terminating zero.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The minimal hand-written draw: one vertex array with the cube and a per-instance matrix attribute.
class ReferenceRenderer
{
public:
    ReferenceRenderer(const std::vector<Galvanor::Core::MeshVertex>& vertices,
                      const std::vector<Moravel::Core::uint32>& indices)
        : mIndexCount(static_cast<GLsizei>(indices.size()))
    {
        mProgram = glCreateProgram();
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kReferenceVertex);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragment);
        glAttachShader(mProgram, vertex);
        glAttachShader(mProgram, fragment);
        // Attribute and output locations take effect at link time, so they must be bound before
        // the program is linked. The matrix attribute takes four consecutive locations, 2 to 5.
        glBindAttribLocation(mProgram, 0, "position");
        glBindAttribLocation(mProgram, 1, "color");
        glBindAttribLocation(mProgram, 2, "objectToWorld");
        glBindFragDataLocation(mProgram, 0, "finalFragColor");
        glLinkProgram(mProgram);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        mProjectionLocation = glGetUniformLocation(mProgram, "worldToProjection");

        glGenVertexArrays(1, &mVertexArray);
        glBindVertexArray(mVertexArray);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        mVertexBuffer = buffers[0];
        mIndexBuffer = buffers[1];
        mInstanceBuffer = buffers[2];
        glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(vertices[0])),
                     vertices.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vertices[0]), nullptr);
        // The colour follows six floats, hence byte 24. Normalising maps each byte from 0..255 to
        // 0..1, so 0xFF becomes 1.0.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(vertices[0]),
                              reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // The vertex array records this index buffer binding, which is why drawing only has to
        // bind the vertex array again.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(indices[0])),
                     indices.data(), GL_STATIC_DRAW);
        // Each attribute pointer captures the buffer bound at the time of the call, so the
        // instance buffer must be bound before the loop.
        glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
        for (GLuint column = 0; column < 4; ++column)
        {
            // Each location reads one group of four floats from a 64-byte matrix. Column 2 starts
            // at byte 32, which is elements 8 to 11.
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                                  reinterpret_cast<void*>(static_cast<size_t>(16 * column)));
            glEnableVertexAttribArray(2 + column);
            // A divisor of 1 advances the matrix once per instance. With the default of 0 it would
            // advance with every vertex.
            glVertexAttribDivisor(2 + column, 1);
        }
        glBindVertexArray(0);
    }

    // Needs the OpenGL context to be current still, which holds here because main's context
    // outlives the comparison function.
    ~ReferenceRenderer()
    {
        const GLuint buffers[3] = {mVertexBuffer, mIndexBuffer, mInstanceBuffer};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &mVertexArray);
        glDeleteProgram(mProgram);
    }

    // Uploads every transform and draws all cubes at once.
    void Draw(const std::vector<Matrix4>& transforms, const Matrix4& worldToProjection)
    {
        glUseProgram(mProgram);
        // The transpose flag makes the shader's matrix keep the rows of the stored one, so the
        // shader multiplies with the vector on the left. The instance matrices arrive with rows as
        // columns, so there the vector stands on the right.
        glUniformMatrix4fv(mProjectionLocation, 1, GL_TRUE, worldToProjection.m);
        glBindVertexArray(mVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
        // Allocating fresh storage with no data first lets the driver avoid waiting for an earlier
        // draw that still reads the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(transforms.size() * sizeof(Matrix4)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(transforms.size() * sizeof(Matrix4)),
                        transforms.data());
        glDrawElementsInstanced(GL_TRIANGLES, mIndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(transforms.size()));
        glBindVertexArray(0);
    }

private:
    GLuint mProgram = 0;
    GLint mProjectionLocation = -1;
    GLuint mVertexArray = 0;
    GLuint mVertexBuffer = 0;
    GLuint mIndexBuffer = 0;
    GLuint mInstanceBuffer = 0;
    GLsizei mIndexCount;
};

// Draws the same 10,000 placements through both paths with the same projection, and with depth
// testing and culling enabled beforehand for both. The lists passed in must describe the same cube
// as the shared mesh.
void CompareFrames(int frames, const std::vector<Galvanor::Core::MeshVertex>& vertices,
                   const std::vector<Moravel::Core::uint32>& indices)
{
    const std::vector<Matrix4> placements = Placements(kGridSide * kGridSide, false);
    RenderQueue queue;
    queue.CreateGraphicsContext();
    const CubeScene scene(queue, sCube, placements);
    const Graphics::ShaderHandle shader =
        theShaderManager.CreateShaderFromData(VantorraTest::kInstancedColourVertexShader, kFragment, "");
    ReferenceRenderer reference(vertices, indices);
    const Matrix4 projection = Perspective();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);

    // Frames alternate between the two so both see the same load on a shared machine.
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    // The first ten rounds are drawn but not recorded, so start-up costs stay out of the medians.
    // With 50 frames the loop runs 60 times and keeps 50 samples of each path.
    for (int frame = 0; frame < frames + 10; ++frame)
    {
        const double ours = FrameMilliseconds(
            [&]()
            {
                theShaderManager.PushShader(shader);
                Graphics::SetViewToProjection(projection);
                // The view is the identity, so the projection alone takes world space to clip
                // space, and the reference can use it directly.
                queue.Render(Matrix4::Identity(), nullptr, 0, 1);
                theShaderManager.PopShader();
            });
        const double handWritten = FrameMilliseconds([&]() { reference.Draw(placements, projection); });
        if (frame >= 10)
        {
            ourTimes.push_back(ours);
            referenceTimes.push_back(handWritten);
        }
    }
    const double ourMedian = Median(ourTimes);
    const double referenceMedian = Median(referenceTimes);
    std::printf("\n%-8s %14s %18s %8s\n", "cubes", "queue (ms)", "reference (ms)", "ratio");
    // A ratio above 1 means the queue is slower: 3 ms against 2 ms prints 1.50.
    std::printf("%-8d %14.3f %18.3f %8.2f\n", kGridSide * kGridSide, ourMedian, referenceMedian,
                ourMedian / referenceMedian);
    std::fflush(stdout);

    theShaderManager.DestroyShader(shader);
    queue.DestroyGraphicsContext();
}

} // namespace

int main(int argc, char** argv)
{
    // Removes the library's own flags from the arguments, so afterwards the first one left can be
    // read as the frame count.
    benchmark::Initialize(&argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so there is at least one sample
    // for each median.
    const int frames = (argc > 1) ? std::max(1, std::atoi(argv[1])) : 50;
    VantorraTest::TestGLContext context(VantorraTest::TestGLContext::Profile::Core32, kWidth, kHeight);
    if (!context.IsValid())
    {
        std::fprintf(stderr, "No GL context: %s\n", context.Error());
        return 1;
    }
    Renderer::InitializeBasicRenderer();
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();
    theShaderManager.CreateGraphicsContext();
    Graphics::CreateMeshGraphicsContext();
    std::vector<Galvanor::Core::MeshVertex> vertices;
    std::vector<Moravel::Core::uint32> indices;
    MakeCube(vertices, indices);
    sCube = theMeshManager.CreateMeshFromData(vertices, indices, 1);

    benchmark::RunSpecifiedBenchmarks();
    CompareFrames(frames, vertices, indices);

    theMeshManager.DestroyMeshReference(sCube);
    Graphics::DestroyMeshGraphicsContext();
    theShaderManager.DestroyGraphicsContext();
    Moravel::Graphics::theTextureManager.DestroyGraphicsContext();
    Renderer::CleanupBasicRenderer();
    benchmark::Shutdown();
    return 0;
}
