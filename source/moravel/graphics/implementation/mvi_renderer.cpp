#include "moravel/graphics/implementation/mvi_renderer.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer_shaders.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_renderer_kind.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace mvImplementation
{
namespace Renderer
{
namespace
{

using Moravel::Core::Error::ReportError;
namespace GLPrograms = Moravel::Graphics::GLPrograms;

// A vertex array over one buffer that batches are appended to; the buffer is orphaned and
// refilled from the start only when full, so a batch costs one small copy and one draw.
struct StreamBuffer
{
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    size_t capacity = 0;
    size_t offset = 0;
};

// A vertex of the batch: the 2D vertex with the object-to-projection transform it was drawn with. A 2D
// vertex has z 0, so the transform's third row never counts: its first, second and last rows are kept.
struct BatchVertex
{
    float x;
    float y;
    uint32 color;
    float u;
    float v;
    float transform[12];
};

// The draws gathered while a QuadBatchScope lives, and the GL objects they are drawn from. The two buffers
// are rings: each batch is written after the last one, and the storage is given anew (orphaned) only when
// a batch no longer fits, so a batch costs two small copies and no re-specified buffer.
struct QuadBatch
{
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    // In vertices and indices.
    size_t vertexCapacity = 0;
    size_t vertexOffset = 0;
    size_t indexCapacity = 0;
    size_t indexOffset = 0;
    std::vector<BatchVertex> vertices;
    std::vector<GLushort> indices;
    unsigned scopes = 0;
    // The current program as last asked while a scope lives, and the program cache's change count then:
    // a list of sprites asks three times a sprite, and the context does not change within a scope.
    GLint knownProgram = 0;
    unsigned long knownProgramChanges = 0;
    bool programKnown = false;
};

// One of the two built-in programs: the same vertex stage, with or without the colour matrix.
struct BuiltInProgram
{
    GLuint program = 0;
    GLuint fragmentShader = 0;
    // Looked up once per link, so the common case skips the name lookup.
    GLint objectToProjectionLocation = -1;
    // The switch from the transform uniform to the per-vertex transform of a batch; -1 without it.
    GLint batchSwitchLocation = -1;
    // The plain program's switch to single-channel texels (text); -1 in the other.
    GLint singleChannelLocation = -1;
};

struct RendererState
{
    bool legacy = false;
    bool openGLES = false;
    bool hasGraphicsContext = false;
    // GL_MAX_TEXTURE_SIZE of the context, read when it was made.
    int maximumTextureSize = 0;
    GLuint vertexShader = 0;
    BuiltInProgram colorMatrixProgram;
    BuiltInProgram plainProgram;
    // Whether the colour matrix is the identity with no tint, so the plain program draws; and whether the
    // plain program is used at all (tests and benchmarks compare against the colour-matrix program alone).
    bool plainColor = true;
    // Whether single-channel texels are drawn (text), and the value the plain program's switch holds in GL:
    // text drawn with the plain program changes a uniform, not the program.
    bool singleChannel = false;
    bool plainSingleChannel = false;
    bool plainProgramUsed = true;
    // While one of our programs is current, the transform reaches it right before the next draw:
    // every matrix change of a graphic's transform then costs no GL call of its own. Set again when the
    // other of the two takes over.
    bool objectToProjectionPending = false;
    StreamBuffer stream2D;
    StreamBuffer stream3D;
    Matrix4 objectToWorld;
    Matrix4 worldToView;
    Matrix4 viewToProjection;
    // Derived from the three above when first needed after a change (a graphic's transform changes them
    // several times before it draws).
    Matrix4 objectToView;
    Matrix4 objectToProjection;
    bool derivedStale = false;
    // A vector rather than a deque: popping never frees, so steady frames do not allocate.
    std::vector<Matrix4> matrixStack;
    // Keeps its storage from frame to frame.
    QuadBatch batch;
    unsigned long drawCalls = 0;
};

const size_t kStreamBufferBytes = 256 * 1024;
// A 2D frame writes some ten kilobytes of batches: the rings are given anew every hundred frames or so.
const size_t kBatchRingVertices = 16384;
const size_t kBatchRingIndices = 3 * kBatchRingVertices;
// Rings grown for a batch larger than them hold this many of it.
const size_t kRingBatches = 4;
// 16-bit indices: a batch is drawn when it would pass this many vertices.
const size_t kBatchVertexLimit = 65536;

RendererState sRendererState;

float* Elements(Matrix4& matrix) { return matrix.m; }
const float* Elements(const Matrix4& matrix) { return matrix.m; }

Matrix4 Product(const Matrix4& left, const Matrix4& right)
{
    Matrix4 result;
    Moravel::Math::MultiplyMatrices(&result, &left, &right);
    return result;
}

GLenum ToGLMode(const PrimitiveType& type)
{
    switch (type)
    {
    case Moravel::Graphics::Triangles: return GL_TRIANGLES;
    case Moravel::Graphics::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Moravel::Graphics::TriangleFan: return GL_TRIANGLE_FAN;
    case Moravel::Graphics::Lines: return GL_LINES;
    case Moravel::Graphics::LineStrip: return GL_LINE_STRIP;
    case Moravel::Graphics::LineLoop: return GL_LINE_LOOP;
    }
    return GL_TRIANGLES;
}

// The rotation of a row-vector transform: with y pointing down the screen, a positive
// angle about +z turns counter-clockwise on screen.
Matrix4 RotationMatrix(float degrees, float ax, float ay, float az)
{
    const float t = degrees * 3.14159265358979323846f / 180.0f;
    const float c = std::cos(t);
    const float s = std::sin(t);
    const float l = 1.0f - c;
    float axis[3] = {ax, ay, az};
    for (int pass = 0; pass < 2; ++pass)
    {
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (float& component : axis)
        {
            component = (length <= 1e-5f) ? 0.0f : component / length;
        }
    }
    const float x = axis[0];
    const float y = axis[1];
    const float z = axis[2];
    Matrix4 rotation = Matrix4::Identity();
    float* m = Elements(rotation);
    m[0] = l * x * x + c;
    m[1] = l * x * y - s * z;
    m[2] = l * x * z + s * y;
    m[4] = l * x * y + s * z;
    m[5] = l * y * y + c;
    m[6] = l * y * z - s * x;
    m[8] = l * x * z - s * y;
    m[9] = l * y * z + s * x;
    m[10] = l * z * z + c;
    return rotation;
}

void Compose(const Matrix4& transform)
{
    if (sRendererState.legacy)
    {
        // Our matrices read as column-major are exactly GL's column-vector form of the same
        // transform, so this multiplies on the right like glTranslatef and friends.
        glMultMatrixf(Elements(transform));
        return;
    }
    SetObjectToWorld(Product(transform, sRendererState.objectToWorld));
}

GLint CurrentProgram()
{
    QuadBatch& batch = sRendererState.batch;
    const unsigned long changes = GLPrograms::GetCurrentProgramChanges();
    // Where the cache is compared with GL, every answer goes through it.
    if (batch.scopes > 0 && batch.programKnown && batch.knownProgramChanges == changes &&
        !GLPrograms::AreChecksEnabled())
    {
        return batch.knownProgram;
    }
    batch.knownProgram = static_cast<GLint>(GLPrograms::GetCurrentProgram());
    batch.knownProgramChanges = GLPrograms::GetCurrentProgramChanges();
    batch.programKnown = batch.scopes > 0;
    return batch.knownProgram;
}

// The built-in program with this name, or null for any other (0 included).
const BuiltInProgram* OwnProgram(GLint program)
{
    for (const BuiltInProgram* own : {&sRendererState.colorMatrixProgram, &sRendererState.plainProgram})
    {
        if (0 != program && static_cast<GLuint>(program) == own->program)
        {
            return own;
        }
    }
    return nullptr;
}

// The built-in program the current colour matrix draws with.
const BuiltInProgram& ActiveProgram()
{
    const bool plain = sRendererState.plainColor && sRendererState.plainProgramUsed &&
                       0 != sRendererState.plainProgram.program;
    return plain ? sRendererState.plainProgram : sRendererState.colorMatrixProgram;
}

// Makes the active built-in program current; the one taking over gets the transform before its next draw.
void BindActiveProgram()
{
    if (GLPrograms::BindProgram(ActiveProgram().program))
    {
        sRendererState.objectToProjectionPending = true;
    }
}

bool IsPlainColor(const Matrix4& colorMatrix, const float tint[4])
{
    const Matrix4 identity = Matrix4::Identity();
    return std::equal(colorMatrix.m, colorMatrix.m + 16, identity.m) &&
           std::all_of(tint, tint + 4, [](float value) { return 0.0f == value; });
}

const Matrix4& ObjectToProjection()
{
    if (sRendererState.derivedStale)
    {
        sRendererState.objectToView = Product(sRendererState.objectToWorld, sRendererState.worldToView);
        sRendererState.objectToProjection =
            Product(sRendererState.objectToView, sRendererState.viewToProjection);
        sRendererState.derivedStale = false;
    }
    return sRendererState.objectToProjection;
}

void UploadObjectToProjection(GLint location)
{
    glUniformMatrix4fv(location, 1, GL_TRUE, Elements(ObjectToProjection()));
}

// Hands a pending transform to our program when it is the one about to draw.
void FlushObjectToProjection()
{
    const BuiltInProgram* own = OwnProgram(CurrentProgram());
    if (sRendererState.objectToProjectionPending && nullptr != own)
    {
        UploadObjectToProjection(own->objectToProjectionLocation);
        sRendererState.objectToProjectionPending = false;
    }
}

// The sources are compiled as one, in order.
GLuint CompileShader(GLenum stage, std::initializer_list<const char*> sources)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.begin(), nullptr);
    glCompileShader(shader);
    if (!CheckShaderCompile(shader))
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Shader did not compile, what does log say?");
    }
    return shader;
}

template <typename Vertex> void DescribeVertex();

template <> void DescribeVertex<Vertex2D>()
{
    const GLsizei stride = sizeof(Vertex2D);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    for (GLuint attribute = 0; attribute < 3; ++attribute)
    {
        glEnableVertexAttribArray(attribute);
    }
}

template <> void DescribeVertex<Vertex3D>()
{
    const GLsizei stride = sizeof(Vertex3D);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex3D, x)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex3D, nx)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex3D, color)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex3D, u)));
    for (GLuint attribute = 0; attribute < 4; ++attribute)
    {
        glEnableVertexAttribArray(attribute);
    }
}

template <typename Vertex> void CreateStream(StreamBuffer& stream, const char* traceFormat)
{
    glGenVertexArrays(1, &stream.vertexArray);
    glGenBuffers(1, &stream.buffer);
    Moravel::Core::LogInternal(5, traceFormat, stream.buffer);
    glBindVertexArray(stream.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
    stream.capacity = kStreamBufferBytes - kStreamBufferBytes % sizeof(Vertex);
    stream.offset = 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.capacity), nullptr, GL_STREAM_DRAW);
    DescribeVertex<Vertex>();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void DeleteStream(StreamBuffer& stream)
{
    glDeleteBuffers(1, &stream.buffer);
    glDeleteVertexArrays(1, &stream.vertexArray);
    stream = StreamBuffer();
}

// Binding a vertex array makes the driver revalidate every attribute, so the stream stays
// bound from one batch to the next and is bound again only when someone else bound theirs.
void BindStream(const StreamBuffer& stream)
{
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    if (static_cast<GLuint>(vertexArray) != stream.vertexArray)
    {
        glBindVertexArray(stream.vertexArray);
    }
    GLint buffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    if (static_cast<GLuint>(buffer) != stream.buffer)
    {
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
    }
}

void UnbindStreams()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

template <typename Vertex>
void DrawFromStream(StreamBuffer& stream, const PrimitiveType& type, const Vertex* vertices, unsigned count)
{
    const size_t bytes = static_cast<size_t>(count) * sizeof(Vertex);
    BindStream(stream);
    if (stream.offset + bytes > stream.capacity)
    {
        // Fresh storage: draws still reading the old contents keep them.
        stream.capacity = std::max(stream.capacity, bytes);
        stream.offset = 0;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(stream.offset), static_cast<GLsizeiptr>(bytes), vertices);
    FlushObjectToProjection();
    glDrawArrays(ToGLMode(type), static_cast<GLint>(stream.offset / sizeof(Vertex)), static_cast<GLsizei>(count));
    ++sRendererState.drawCalls;
    stream.offset += bytes;
}

// The plain program's switch, set while it is current; a call only when the value changes.
void SetPlainSingleChannel(bool on)
{
    const BuiltInProgram& plain = sRendererState.plainProgram;
    if (on == sRendererState.plainSingleChannel || plain.singleChannelLocation < 0)
    {
        return;
    }
    glUniform1i(plain.singleChannelLocation, on ? 1 : 0);
    sRendererState.plainSingleChannel = on;
}

// With one of ours current, the colour decides which of the two draws; the plain one has no colour uniforms.
// Any other program gets the uniforms itself.
void UploadColorMatrix(const Matrix4& colorMatrix, const float tint[4])
{
    FlushQuadBatch();
    GLuint program = GLPrograms::GetCurrentProgram();
    if (nullptr != OwnProgram(static_cast<GLint>(program)))
    {
        sRendererState.plainColor = IsPlainColor(colorMatrix, tint);
        BindActiveProgram();
        program = ActiveProgram().program;
        if (program == sRendererState.plainProgram.program)
        {
            SetPlainSingleChannel(sRendererState.singleChannel);
            return;
        }
    }
    const GLint matrixLocation = GLPrograms::GetUniformLocation(program, "colorMatrix");
    const GLint tintLocation = GLPrograms::GetUniformLocation(program, "colorTint");
    if (matrixLocation < 0)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: GLSL Uniform \"colorMatrix\" was not found in shader program.");
    }
    if (tintLocation < 0)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: GLSL Uniform \"colorTint\" was not found in shader program.");
    }
    glUniformMatrix4fv(matrixLocation, 1, GL_FALSE, Elements(colorMatrix));
    glUniform4fv(tintLocation, 1, tint);
}

// Gives the rings storage of their present capacity, the contents undefined.
void SpecifyRings(const QuadBatch& batch)
{
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertexCapacity * sizeof(BatchVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indexCapacity * sizeof(GLushort)),
                 nullptr, GL_STREAM_DRAW);
}

void CreateBatch(QuadBatch& batch)
{
    glGenVertexArrays(1, &batch.vertexArray);
    glGenBuffers(1, &batch.vertexBuffer);
    glGenBuffers(1, &batch.indexBuffer);
    glBindVertexArray(batch.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.indexBuffer);
    batch.vertexCapacity = kBatchRingVertices;
    batch.indexCapacity = kBatchRingIndices;
    batch.vertexOffset = batch.indexOffset = 0;
    SpecifyRings(batch);
    const GLsizei stride = sizeof(BatchVertex);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, u)));
    for (GLuint row = 0; row < 3; ++row)
    {
        glVertexAttribPointer(
            3 + row, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(offsetof(BatchVertex, transform) + row * 4 * sizeof(float)));
    }
    for (GLuint attribute = 0; attribute < 6; ++attribute)
    {
        glEnableVertexAttribArray(attribute);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DeleteBatch(QuadBatch& batch)
{
    glDeleteBuffers(1, &batch.indexBuffer);
    glDeleteBuffers(1, &batch.vertexBuffer);
    glDeleteVertexArrays(1, &batch.vertexArray);
    batch.vertexArray = batch.vertexBuffer = batch.indexBuffer = 0;
    batch.vertexCapacity = batch.vertexOffset = batch.indexCapacity = batch.indexOffset = 0;
    batch.vertices.clear();
    batch.indices.clear();
}

// Only the built-in program draws a batch, and only triangle lists and strips that fit one become one.
bool IsBatched(const PrimitiveType& type, unsigned count)
{
    const BuiltInProgram* own = OwnProgram(CurrentProgram());
    return sRendererState.batch.scopes > 0 && nullptr != own && own->batchSwitchLocation >= 0 &&
           !sRendererState.legacy && !sRendererState.openGLES && count <= kBatchVertexLimit &&
           (Moravel::Graphics::Triangles == type || Moravel::Graphics::TriangleStrip == type);
}

// A strip becomes the triangles the rasteriser makes of it, in its vertex order: the odd ones start with
// their middle vertex, so they keep the strip's winding.
void AddToBatch(const PrimitiveType& type, const Vertex2D* vertices, unsigned count)
{
    QuadBatch& batch = sRendererState.batch;
    if (batch.vertices.size() + count > kBatchVertexLimit)
    {
        FlushQuadBatch();
    }
    float rows[12];
    const float* m = Elements(ObjectToProjection());
    std::copy(m, m + 8, rows);
    std::copy(m + 12, m + 16, rows + 8);
    const size_t first = batch.vertices.size();
    for (unsigned i = 0; i < count; ++i)
    {
        BatchVertex vertex;
        vertex.x = vertices[i].x;
        vertex.y = vertices[i].y;
        vertex.color = vertices[i].color;
        vertex.u = vertices[i].u;
        vertex.v = vertices[i].v;
        std::copy(rows, rows + 12, vertex.transform);
        batch.vertices.push_back(vertex);
    }
    const auto index = [first](unsigned i) { return static_cast<GLushort>(first + i); };
    if (Moravel::Graphics::Triangles == type)
    {
        for (unsigned i = 0; i + 2 < count; i += 3)
        {
            batch.indices.insert(batch.indices.end(), {index(i), index(i + 1), index(i + 2)});
        }
        return;
    }
    for (unsigned i = 2; i < count; ++i)
    {
        if (0 != (i & 1))
        {
            batch.indices.insert(batch.indices.end(), {index(i - 1), index(i - 2), index(i)});
        }
        else
        {
            batch.indices.insert(batch.indices.end(), {index(i - 2), index(i - 1), index(i)});
        }
    }
}

// Copies the batch after the last one in the rings (the vertex array and its buffers bound). A batch that no
// longer fits starts again at the front. A batch larger than the rings makes them hold several of its size,
// so a frame drawing it wraps once every few frames. On a graphics processor the wrap orphans the storage,
// which draws still queued keep reading; a software rasteriser has read a draw's vertices by the time the
// draw returns, and fresh storage would only cost it an allocation and a clear of the whole ring.
void WriteBatchToRings(QuadBatch& batch)
{
    const size_t vertices = batch.vertices.size();
    const size_t indices = batch.indices.size();
    if (batch.vertexOffset + vertices > batch.vertexCapacity || batch.indexOffset + indices > batch.indexCapacity)
    {
        batch.vertexOffset = batch.indexOffset = 0;
        if (vertices > batch.vertexCapacity || indices > batch.indexCapacity)
        {
            batch.vertexCapacity = std::max(batch.vertexCapacity, kRingBatches * vertices);
            batch.indexCapacity = std::max(batch.indexCapacity, kRingBatches * indices);
            SpecifyRings(batch);
        }
        else if (Moravel::Graphics::RendererKind::Hardware == Moravel::Graphics::GetRendererKind())
        {
            SpecifyRings(batch);
        }
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(batch.vertexOffset * sizeof(BatchVertex)),
                    static_cast<GLsizeiptr>(vertices * sizeof(BatchVertex)), batch.vertices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(batch.indexOffset * sizeof(GLushort)),
                    static_cast<GLsizeiptr>(indices * sizeof(GLushort)), batch.indices.data());
}

} // namespace

void FlushQuadBatch()
{
    QuadBatch& batch = sRendererState.batch;
    if (batch.indices.empty())
    {
        batch.vertices.clear();
        return;
    }
    // Everything that changes GL state draws the batch first, so the state is the one the draws met; the
    // program too (a colour change draws the batch before it picks the program), unless someone bound
    // another without telling.
    const GLint program = CurrentProgram();
    const BuiltInProgram& own = ActiveProgram();
    GLPrograms::BindProgram(own.program);
    glBindVertexArray(batch.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vertexBuffer);
    WriteBatchToRings(batch);
    glUniform1i(own.batchSwitchLocation, 1);
    // The indices count from the batch's first vertex.
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(batch.indexOffset * sizeof(GLushort)),
                             static_cast<GLint>(batch.vertexOffset));
    ++sRendererState.drawCalls;
    glUniform1i(own.batchSwitchLocation, 0);
    batch.vertexOffset += batch.vertices.size();
    batch.indexOffset += batch.indices.size();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (static_cast<GLuint>(program) != own.program)
    {
        GLPrograms::UseProgram(static_cast<GLuint>(program));
    }
    batch.vertices.clear();
    batch.indices.clear();
}

int GetMaximumTextureSize()
{
    return sRendererState.maximumTextureSize;
}

unsigned long GetDrawCallCount()
{
    return sRendererState.drawCalls;
}

QuadBatchScope::QuadBatchScope()
{
    // Whatever context is current now, the scope's first question goes to the program cache.
    if (0 == sRendererState.batch.scopes++)
    {
        sRendererState.batch.programKnown = false;
    }
}

QuadBatchScope::~QuadBatchScope()
{
    if (0 == --sRendererState.batch.scopes)
    {
        FlushQuadBatch();
    }
}

void SetLegacyOpenGL(bool legacy)
{
    sRendererState.legacy = legacy;
}
bool IsLegacyOpenGL()
{
    return sRendererState.legacy;
}
void SetOpenGLES(bool openGLES)
{
    sRendererState.openGLES = openGLES;
}
bool IsOpenGLES()
{
    return sRendererState.openGLES;
}
bool HasGraphicsContext()
{
    return sRendererState.hasGraphicsContext;
}

void DebugMarker(const char*) {}

void LogRendererInformation()
{
    using Moravel::Core::LogInternal;
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return (nullptr == value) ? "" : reinterpret_cast<const char*>(value);
    };
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    LogInternal(3, "-----------------------\n\n");
    LogInternal(3, "Moravel is using OpenGL %d.%d", major, minor);
    LogInternal(3, "> Renderer: %s", text(GL_RENDERER));
    LogInternal(3, "> Vendor: %s", text(GL_VENDOR));
    LogInternal(3, "> Version: %s", text(GL_VERSION));
    LogInternal(3, "> GLSL Version: %s\n\n", text(GL_SHADING_LANGUAGE_VERSION));
    LogInternal(3, "-----------------------");
}

namespace
{

void LinkBuiltInProgram(BuiltInProgram& own, bool es, bool plain)
{
    own.fragmentShader = CompileShader(GL_FRAGMENT_SHADER, {es ? kVersionES100 : kVersion150, plain ? kPlainColor : "",
                                                            es ? kFragmentShaderES100 : kFragmentShader150});
    own.program = glCreateProgram();
    GLPrograms::ForgetProgram(own.program);
    glAttachShader(own.program, sRendererState.vertexShader);
    glAttachShader(own.program, own.fragmentShader);
    const char* const attributes[] = {"vertexPosition",       "vertexColor",          "vertexTextureUV",
                                      "vsBatchTransformRow0", "vsBatchTransformRow1", "vsBatchTransformRow3"};
    for (GLuint index = 0; index < 6; ++index)
    {
        glBindAttribLocation(own.program, index, attributes[index]);
    }
    glLinkProgram(own.program);
    if (!CheckProgramLink(own.program))
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Program did not link, what does log say?");
    }
    own.objectToProjectionLocation = glGetUniformLocation(own.program, "uObjectToProjection");
    own.batchSwitchLocation = glGetUniformLocation(own.program, "uQuadBatch");
    own.singleChannelLocation = glGetUniformLocation(own.program, "uSingleChannel");
    // Both sample texture unit 0 only.
    GLPrograms::UseProgram(own.program);
    glUniform1i(glGetUniformLocation(own.program, "diffuseTexture"), 0);
}

void DeleteBuiltInProgram(BuiltInProgram& own)
{
    GLPrograms::ForgetProgram(own.program);
    glDeleteProgram(own.program);
    glDeleteShader(own.fragmentShader);
    own = BuiltInProgram();
}

} // namespace

void InitializeBasicRenderer()
{
    DebugMarker("Initializing Basic Renderer");
    // The new context knows none of the old one's programs, and nothing of ours is current in it yet.
    GLPrograms::ForgetAll();
    LogRendererInformation();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &sRendererState.maximumTextureSize);
    JudgeRendererKindOfContext();
    if (sRendererState.legacy)
    {
        glMatrixMode(GL_MODELVIEW);
        sRendererState.hasGraphicsContext = true;
        return;
    }
    const bool es = sRendererState.openGLES;
    sRendererState.vertexShader = CompileShader(GL_VERTEX_SHADER, {es ? kVertexShaderES100 : kVertexShader150});
    LinkBuiltInProgram(sRendererState.colorMatrixProgram, es, false);
    LinkBuiltInProgram(sRendererState.plainProgram, es, true);
    sRendererState.plainColor = true;
    sRendererState.singleChannel = false;
    sRendererState.plainSingleChannel = false;
    GLPrograms::UseProgram(ActiveProgram().program);
    sRendererState.objectToProjectionPending = true;
    CreateStream<Vertex2D>(sRendererState.stream2D, "mviTrace: Generating buffer: %d\n");
    CreateStream<Vertex3D>(sRendererState.stream3D, "mviTrace: Generating buffer 3D: %d\n");
    CreateBatch(sRendererState.batch);
    sRendererState.hasGraphicsContext = true;
}

void CleanupBasicRenderer()
{
    if (!sRendererState.legacy)
    {
        FlushQuadBatch();
    }
    sRendererState.hasGraphicsContext = false;
    sRendererState.maximumTextureSize = 0;
    if (!sRendererState.legacy)
    {
        GLPrograms::UseProgram(0);
        UnbindStreams();
        DeleteBatch(sRendererState.batch);
        DeleteStream(sRendererState.stream2D);
        DeleteStream(sRendererState.stream3D);
        DeleteBuiltInProgram(sRendererState.colorMatrixProgram);
        DeleteBuiltInProgram(sRendererState.plainProgram);
        glDeleteShader(sRendererState.vertexShader);
        sRendererState.vertexShader = 0;
        sRendererState.objectToProjectionPending = false;
    }
    glFlush();
    glFinish();
    GLPrograms::ForgetAll();
}

bool CheckShaderCompile(unsigned shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (GL_FALSE != status)
    {
        return true;
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    Moravel::Core::LogInternal(1, "Shader Compiler Error: %s\n", log.data());
    return false;
}

bool CheckProgramLink(unsigned program)
{
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (GL_FALSE != status)
    {
        return true;
    }
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    Moravel::Core::LogInternal(1, "Shader Linker Error: %s\n", log.data());
    return false;
}

void Begin2D()
{
    FlushQuadBatch();
    // The viewport our own calls left: a 2D pass asks GL nothing.
    int viewport[4] = {0, 0, Moravel::Graphics::ScreenWidth(), Moravel::Graphics::ScreenHeight()};
    Moravel::Graphics::GLViewport::Get(viewport);
    const float x = static_cast<float>(viewport[0]);
    const float y = static_cast<float>(viewport[1]);
    const float w = static_cast<float>(viewport[2]);
    const float h = static_cast<float>(viewport[3]);

    Matrix4 projection = Matrix4::Identity();
    float* m = Elements(projection);
    m[0] = 2.0f / w;
    m[5] = -2.0f / h;
    m[10] = -1.0f;
    m[12] = -(2.0f * x + w) / w;
    m[13] = (2.0f * y + h) / h;
    sRendererState.viewToProjection = projection;
    if (sRendererState.legacy)
    {
        SetViewToProjection(projection);
    }
    else
    {
        // Whatever program a 3D pass left current, 2D drawing uses ours, and the matrix below goes to it.
        GLPrograms::UseProgram(ActiveProgram().program);
    }
    sRendererState.worldToView = Matrix4::Identity();
    SetObjectToWorld(Matrix4::Identity());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    if (sRendererState.legacy)
    {
        glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.1f);
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(GLPrograms::GetUniformLocation(GLPrograms::GetCurrentProgram(), "diffuseTexture"), 0);
    SetColorMatrixMode(false);
}

void End2D()
{
    FlushQuadBatch();
    if (sRendererState.legacy)
    {
        glPopAttrib();
        return;
    }
    // Leave no vertex array of ours bound for code that runs after the 2D pass.
    UnbindStreams();
}

void SetObjectToWorld(const Matrix4& objectToWorld)
{
    sRendererState.objectToWorld = objectToWorld;
    sRendererState.derivedStale = true;
    if (sRendererState.legacy)
    {
        ObjectToProjection();
        glLoadMatrixf(Elements(sRendererState.objectToView));
        return;
    }
    // Our program gets the matrix before its next draw, also when another program is current now: it
    // would otherwise draw with the matrix it held before that program took over.
    sRendererState.objectToProjectionPending = true;
    const GLint program = CurrentProgram();
    if (0 == program || nullptr != OwnProgram(program))
    {
        return;
    }
    FlushQuadBatch();
    const GLint location =
        GLPrograms::GetUniformLocation(static_cast<GLuint>(program), "uObjectToProjection");
    if (location >= 0)
    {
        UploadObjectToProjection(location);
    }
}

void SetWorldToView(const Matrix4& worldToView)
{
    sRendererState.worldToView = worldToView;
    SetObjectToWorld(sRendererState.objectToWorld);
}

void SetViewToProjection(const Matrix4& viewToProjection)
{
    sRendererState.viewToProjection = viewToProjection;
    if (sRendererState.legacy)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(Elements(viewToProjection));
        glMatrixMode(GL_MODELVIEW);
        return;
    }
    SetObjectToWorld(sRendererState.objectToWorld);
}

const Matrix4& GetObjectToWorld()
{
    return sRendererState.objectToWorld;
}
const Matrix4& GetWorldToView()
{
    return sRendererState.worldToView;
}
const Matrix4& GetViewToProjection()
{
    return sRendererState.viewToProjection;
}

void PushMatrix()
{
    if (sRendererState.legacy)
    {
        glPushMatrix();
        return;
    }
    sRendererState.matrixStack.push_back(sRendererState.objectToWorld);
}

void PopMatrix()
{
    if (sRendererState.legacy)
    {
        glPopMatrix();
        return;
    }
    if (sRendererState.matrixStack.empty())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Can't pop matrix, there is no matrix to pop.");
        return;
    }
    const Matrix4 top = sRendererState.matrixStack.back();
    sRendererState.matrixStack.pop_back();
    SetObjectToWorld(top);
}

void Translate(float x, float y, float z)
{
    if (sRendererState.legacy)
    {
        glTranslatef(x, y, z);
        return;
    }
    // An identity step changes nothing: most graphics are neither moved by their origin, turned nor scaled.
    if (0.0f == x && 0.0f == y && 0.0f == z)
    {
        return;
    }
    Matrix4 translation = Matrix4::Identity();
    float* m = Elements(translation);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    Compose(translation);
}

void Rotate(float degrees, float x, float y, float z)
{
    if (0.0f == degrees && !sRendererState.legacy)
    {
        return;
    }
    Compose(RotationMatrix(degrees, x, y, z));
}

void Scale(float x, float y, float z)
{
    if (sRendererState.legacy)
    {
        glScalef(x, y, z);
        return;
    }
    if (1.0f == x && 1.0f == y && 1.0f == z)
    {
        return;
    }
    Matrix4 scale = Matrix4::Identity();
    float* m = Elements(scale);
    m[0] = x;
    m[5] = y;
    m[10] = z;
    Compose(scale);
}

void MultiplyMatrix(const Matrix4& matrix) { Compose(matrix); }

void RenderVertices(const PrimitiveType& type, const Vertex2D* vertices, unsigned count)
{
    if (0 == count)
    {
        return;
    }
    if (sRendererState.legacy)
    {
        glBegin(ToGLMode(type));
        for (unsigned i = 0; i < count; ++i)
        {
            const Vertex2D& vertex = vertices[i];
            glTexCoord2f(vertex.u, vertex.v);
            glColor4ub(vertex.color & 0xFF, (vertex.color >> 8) & 0xFF, (vertex.color >> 16) & 0xFF,
                       (vertex.color >> 24) & 0xFF);
            glVertex2f(vertex.x, vertex.y);
        }
        glEnd();
        return;
    }
    if (IsBatched(type, count))
    {
        AddToBatch(type, vertices, count);
        return;
    }
    FlushQuadBatch();
    DrawFromStream(sRendererState.stream2D, type, vertices, count);
}

void RenderVertices3D(const PrimitiveType& type, const Vertex3D* vertices, unsigned count)
{
    if (0 == count)
    {
        return;
    }
    if (sRendererState.legacy)
    {
        glBegin(ToGLMode(type));
        for (unsigned i = 0; i < count; ++i)
        {
            const Vertex3D& vertex = vertices[i];
            glTexCoord2f(vertex.u, vertex.v);
            glColor4ub(vertex.color & 0xFF, (vertex.color >> 8) & 0xFF, (vertex.color >> 16) & 0xFF,
                       (vertex.color >> 24) & 0xFF);
            glVertex3f(vertex.x, vertex.y, vertex.z);
        }
        glEnd();
        return;
    }
    FlushQuadBatch();
    DrawFromStream(sRendererState.stream3D, type, vertices, count);
}

void RenderQuad(const Vector2& topLeft, const Vector2& bottomRight, const uint32& colour, float leftU, float topV,
                float rightU, float bottomV)
{
    RenderQuad(topLeft, bottomRight, colour, colour, colour, colour, leftU, topV, rightU, bottomV);
}

void RenderQuad(const Vector2& topLeft, const Vector2& bottomRight, const uint32& topLeftColour,
                const uint32& topRightColour, const uint32& bottomLeftColour, const uint32& bottomRightColour,
                float leftU, float topV, float rightU, float bottomV)
{
    const Vertex2D vertices[4] = {
        {topLeft.x, bottomRight.y, bottomLeftColour, leftU, bottomV},
        {topLeft.x, topLeft.y, topLeftColour, leftU, topV},
        {bottomRight.x, bottomRight.y, bottomRightColour, rightU, bottomV},
        {bottomRight.x, topLeft.y, topRightColour, rightU, topV},
    };
    RenderVertices(Moravel::Graphics::TriangleStrip, vertices, 4);
}

void SetColorMatrixMode(bool singleChannel)
{
    if (sRendererState.legacy)
    {
        return;
    }
    // Text with one of ours current: the plain program's switch, no change of program.
    const BuiltInProgram& plain = sRendererState.plainProgram;
    if (singleChannel && sRendererState.plainProgramUsed && plain.singleChannelLocation >= 0 &&
        nullptr != OwnProgram(CurrentProgram()))
    {
        FlushQuadBatch();
        sRendererState.plainColor = true;
        sRendererState.singleChannel = true;
        BindActiveProgram();
        SetPlainSingleChannel(true);
        return;
    }
    sRendererState.singleChannel = false;
    Matrix4 colorMatrix = Matrix4::Identity();
    float tint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (singleChannel)
    {
        float* m = Elements(colorMatrix);
        for (int i = 0; i < 16; ++i)
        {
            m[i] = 0.0f;
        }
        // Stored column-major: column 0 spreads red over all four, column 3 spreads alpha.
        const int column = sRendererState.openGLES ? 3 : 0;
        for (int row = 0; row < 4; ++row)
        {
            m[column * 4 + row] = 1.0f;
        }
        tint[0] = tint[1] = tint[2] = 1.0f;
    }
    UploadColorMatrix(colorMatrix, tint);
}

void UsePlainColorProgram(bool used)
{
    FlushQuadBatch();
    sRendererState.plainProgramUsed = used;
    // The colour-matrix program taking over gets the identity the plain one stood for.
    if (sRendererState.plainColor && !sRendererState.legacy && nullptr != OwnProgram(CurrentProgram()))
    {
        SetColorMatrixMode(false);
    }
}

void SetColorMatrix(const Matrix4& colorMatrix, const float tint[4])
{
    if (sRendererState.legacy)
    {
        return;
    }
    sRendererState.singleChannel = false;
    UploadColorMatrix(colorMatrix, tint);
}

} // namespace Renderer
} // namespace mvImplementation
