#include "gvn/graphics/gvn_instance_ring.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <algorithm>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::uint32;

InstanceRing::InstanceRing(uint32 blockBytes, uint32 ringBytes)
    : mBlockBytes(blockBytes), mRingBytes(std::max(ringBytes, blockBytes)),
      mRecords(blockBytes / sizeof(float), 0.0f)
{
}

void InstanceRing::CreateGraphicsContext()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &largest);
    if (largest < static_cast<GLint>(mBlockBytes))
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "gvnError: This GPU does not have a large enough block size available.");
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    mAlignment = static_cast<uint32>(std::max(alignment, 1));
    // The storage is taken at the first draw: a software renderer touches every byte of it, which would
    // delay the window's opening by milliseconds for rings a menu never uses.
    glGenBuffers(1, &mBuffer);
    // Bound once, so the name is a buffer from now on (glIsBuffer), with no storage yet.
    glBindBuffer(GL_UNIFORM_BUFFER, mBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    mHasStorage = false;
    mOffset = 0;
}

void InstanceRing::DestroyGraphicsContext()
{
    if (0 != mBuffer && mvImplementation::Renderer::HasGraphicsContext())
    {
        glDeleteBuffers(1, &mBuffer);
    }
    mBuffer = 0;
    mHasStorage = false;
    mOffset = 0;
}

void InstanceRing::Submit(uint32 bytes, unsigned bindingPoint)
{
    bytes = std::min(bytes, mBlockBytes);
    glBindBuffer(GL_UNIFORM_BUFFER, mBuffer);
    // The whole block is bound, so the whole block must lie inside the ring.
    if (!mHasStorage || mOffset + mBlockBytes > mRingBytes)
    {
        glBufferData(GL_UNIFORM_BUFFER, mRingBytes, nullptr, GL_STREAM_DRAW);
        mOffset = 0;
        mOrphans += mHasStorage ? 1 : 0;
        mHasStorage = true;
    }
    glBufferSubData(GL_UNIFORM_BUFFER, mOffset, bytes, mRecords.data());
    glBindBufferRange(GL_UNIFORM_BUFFER, bindingPoint, mBuffer, mOffset, mBlockBytes);
    const uint32 used = std::max<uint32>(bytes, 1);
    mOffset += (used + mAlignment - 1) / mAlignment * mAlignment;
}

void InstanceRing::Unbind(unsigned bindingPoint) const
{
    glBindBufferBase(GL_UNIFORM_BUFFER, bindingPoint, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

} // namespace Graphics
} // namespace Galvanor
