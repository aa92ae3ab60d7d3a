/*
 * Collects matrices in mData and copies them to a GL uniform buffer at Bind. The usual round is
 * Clear, AddMatrix for each entry, Bind, draw, Unbind; a matrix added after Bind reaches GL only
 * at the next Bind. Constructor and destructor maintain a list of live objects, through which the
 * two static context functions create or delete the GL buffers while mData and mCount stay
 * untouched. A zero mBuffer means that the object has no GL buffer at present.
 */
#include "gvn/graphics/implementation/gvy_uniform_buffer.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstring>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;
namespace Renderer = mvImplementation::Renderer;

static_assert(sizeof(Moravel::Math::Matrix4) == UniformBuffer::kEntrySize, "one entry is one Matrix4");

// 256 entries of 64 bytes make 16384 bytes, the smallest block size limit that OpenGL permits an
// implementation to have.
const GLsizeiptr kBufferBytes = static_cast<GLsizeiptr>(UniformBuffer::kCapacity * UniformBuffer::kEntrySize);
const GLuint kBindingPoint = 0;

// Every live buffer, so that each takes part in the graphics context's create and destroy.
std::vector<UniformBuffer*>& LiveBuffers()
{
    // Built on first use, so a UniformBuffer that is itself a static object can register; the list
    // is then destroyed after it.
    static std::vector<UniformBuffer*> buffers;
    return buffers;
}

} // namespace

UniformBuffer::UniformBuffer() : mBuffer(0), mData(kCapacity, Moravel::Math::Matrix4::Identity()), mCount(0)
{
    LiveBuffers().push_back(this);
    if (Renderer::HasGraphicsContext())
    {
        CreateBuffer();
    }
}

UniformBuffer::~UniformBuffer()
{
    std::vector<UniformBuffer*>& buffers = LiveBuffers();
    buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
    DeleteBuffer();
}

void UniformBuffer::CreateBuffer()
{
    GLint maximumBytes = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &maximumBytes);
    if (maximumBytes < kBufferBytes)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: This GPU does not have a large enough block size available.");
    }
    glGenBuffers(1, &mBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, mBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kBufferBytes, nullptr, GL_DYNAMIC_DRAW);
}

void UniformBuffer::DeleteBuffer()
{
    if (0 != mBuffer && Renderer::HasGraphicsContext())
    {
        glDeleteBuffers(1, &mBuffer);
    }
    // Reset even when there is no context to delete from, because CreateGraphicsContext skips
    // objects whose mBuffer is not zero.
    mBuffer = 0;
}

void UniformBuffer::Clear()
{
    mCount = 0;
}

bool UniformBuffer::AddMatrix(const Moravel::Math::Matrix4& matrix)
{
    if (0 == mBuffer)
    {
        ReportError(__FILE__, __LINE__, "UniformBuffer has not been properly created, or was somehow lost.");
    }
    if (mCount >= kCapacity)
    {
        ReportError(__FILE__, __LINE__, "The UniformBuffer is filled and cannot accept more data.");
        return false;
    }
    mData[mCount] = matrix;
    ++mCount;
    // With 255 entries before the call, the matrix goes to index 255 and the result is false
    // although it was stored.
    return mCount < kCapacity;
}

void UniformBuffer::Bind(const ShaderHandle& shader, const std::string& blockName)
{
    const GLuint program = theShaderManager.GetShaderProgram(shader);
    if (0 != program)
    {
        const GLuint index = Moravel::Graphics::GLPrograms::GetUniformBlockIndex(program, blockName);
        if (GL_INVALID_INDEX != index)
        {
            Moravel::Graphics::GLPrograms::SetUniformBlockBinding(program, index, kBindingPoint);
        }
    }
    // This also binds the general GL_UNIFORM_BUFFER target, which the map and unmap calls below
    // act on.
    glBindBufferBase(GL_UNIFORM_BUFFER, kBindingPoint, mBuffer);
    if (0 == mBuffer)
    {
        return;
    }
    // A fresh buffer each time, so the driver never waits for a draw still reading the last upload.
    void* mapped =
        glMapBufferRange(GL_UNIFORM_BUFFER, 0, kBufferBytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (nullptr != mapped)
    {
        // Three matrices copy 192 bytes; after the invalidation the rest of the block is
        // undefined, so a shader may rely only on entries below mCount.
        std::memcpy(mapped, mData.data(), static_cast<size_t>(mCount * kEntrySize));
        glUnmapBuffer(GL_UNIFORM_BUFFER);
    }
}

void UniformBuffer::Unbind()
{
    glBindBufferBase(GL_UNIFORM_BUFFER, kBindingPoint, 0);
    Renderer::DebugMarker("gvn UniformBuffer Bind");
}

void UniformBuffer::CreateGraphicsContext()
{
    for (UniformBuffer* buffer : LiveBuffers())
    {
        if (0 == buffer->mBuffer)
        {
            buffer->CreateBuffer();
        }
    }
}

void UniformBuffer::DestroyGraphicsContext()
{
    for (UniformBuffer* buffer : LiveBuffers())
    {
        buffer->DeleteBuffer();
    }
}

} // namespace Graphics
} // namespace Galvanor
