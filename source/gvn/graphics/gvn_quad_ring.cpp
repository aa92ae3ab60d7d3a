/*
 * Keeps a fixed number of quads in one vertex buffer used as a ring and draws the live ones from
 * oldest to newest. Appending moves the head and marks a quad as waiting for upload, SendBatch
 * copies gathered vertices to the buffer, and Render draws with indices written once. Every ring
 * enters a shared list, through which the two free functions at the end create or drop all buffers
 * along with the graphics context.
 */
#include "gvn/graphics/gvn_quad_ring.h"

#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <algorithm>
#include <vector>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Core::MeshVertex;
using Moravel::Core::uint32;

const uint32 kIndicesPerQuad = 6;
const uint32 kQuadBytes = QuadRing::kVerticesPerQuad * sizeof(MeshVertex);

// Never destroyed: a ring that outlives everything else may still leave it at exit.
std::vector<QuadRing*>& TheRings()
{
    static std::vector<QuadRing*>* rings = new std::vector<QuadRing*>();
    return *rings;
}

const void* IndexOffset(uint32 slot)
{
    // With an element buffer bound, OpenGL takes this pointer as a byte offset: slot 3 starts at 3
    // * 6 * 4 = 72.
    return reinterpret_cast<const void*>(static_cast<size_t>(slot) * kIndicesPerQuad * sizeof(uint32));
}

} // namespace

// A capacity of 0 is raised to 1, since the slot arithmetic divides by it.
QuadRing::QuadRing(uint32 capacity) : mCapacity(std::max<uint32>(capacity, 1)), mBatch()
{
    TheRings().push_back(this);
    if (mvImplementation::Renderer::HasGraphicsContext())
    {
        CreateBuffers();
    }
}

QuadRing::~QuadRing()
{
    DestroyBuffers();
    std::vector<QuadRing*>& rings = TheRings();
    rings.erase(std::remove(rings.begin(), rings.end(), this), rings.end());
}

uint32 QuadRing::GetSlot(uint32 age) const
{
    // Age 0 is the newest quad, just before the head. With capacity 8 and head 2, age 0 gives slot
    // 1 and age 3 gives slot 6; adding the capacity first keeps the unsigned subtraction from
    // wrapping.
    return (mHead + mCapacity - 1 - age % mCapacity) % mCapacity;
}

// On a full ring the count stays put and the new quad takes the oldest one's slot.
void QuadRing::Append()
{
    mHead = (mHead + 1) % mCapacity;
    mCount = std::min(mCount + 1, mCapacity);
    mWaiting = std::min(mWaiting + 1, mCount);
}

void QuadRing::ChangeNewest()
{
    // At least the newest quad has to be sent again, but an empty ring has none to send.
    mWaiting = std::min(std::max<uint32>(mWaiting, 1), mCount);
}

void QuadRing::DropOldest()
{
    if (mCount > 0)
    {
        --mCount;
        mWaiting = std::min(mWaiting, mCount);
    }
}

void QuadRing::Clear()
{
    mCount = 0;
    mWaiting = 0;
}

void QuadRing::SendBatch()
{
    if (0 == mBatchQuads)
    {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    // A batch is one unbroken run of slots, so it must not cross the end of the ring.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(mBatchSlot) * kQuadBytes,
                    static_cast<GLsizeiptr>(mBatchQuads) * kQuadBytes, mBatch.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mBatchQuads = 0;
}

void QuadRing::Render()
{
    if (!HasBuffers() || 0 == mCount)
    {
        return;
    }
    const uint32 oldest = GetOldestSlot();
    // Live quads may wrap past the end: with capacity 8, oldest slot 6 and 5 quads, 2 are drawn
    // from slot 6 and 3 from slot 0.
    const uint32 first = std::min(mCount, mCapacity - oldest);
    const GLsizei counts[2] = {static_cast<GLsizei>(first * kIndicesPerQuad),
                               static_cast<GLsizei>((mCount - first) * kIndicesPerQuad)};
    const void* const offsets[2] = {IndexOffset(oldest), IndexOffset(0)};
    glBindVertexArray(mVertexArray);
    theShaderManager.CommitUniforms();
    glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, offsets, first < mCount ? 2 : 1);
    glBindVertexArray(0);
}

void QuadRing::CreateBuffers()
{
    DestroyBuffers();
    std::vector<uint32> indices(mCapacity * kIndicesPerQuad);
    for (uint32 slot = 0; slot < mCapacity; ++slot)
    {
        const uint32 corner = slot * kVerticesPerQuad;
        // Two triangles share the diagonal from the first to the third corner: slot 1 gives 4, 5,
        // 6 and 4, 6, 7.
        const uint32 quad[kIndicesPerQuad] = {corner, corner + 1, corner + 2, corner, corner + 2, corner + 3};
        std::copy(quad, quad + kIndicesPerQuad, indices.begin() + slot * kIndicesPerQuad);
    }
    glGenVertexArrays(1, &mVertexArray);
    glBindVertexArray(mVertexArray);
    glGenBuffers(1, &mVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    // The whole ring's storage, once; the quads come with sub-data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mCapacity) * kQuadBytes, nullptr, GL_DYNAMIC_DRAW);
    DescribeMeshVertexRecords();
    glGenBuffers(1, &mIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32)),
                 indices.data(), GL_STATIC_DRAW);
    // The vertex array first: the element buffer stays part of it.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void QuadRing::DestroyBuffers()
{
    // Without a context there is nothing to delete, and the names are just forgotten.
    if (HasBuffers() && mvImplementation::Renderer::HasGraphicsContext())
    {
        glDeleteBuffers(1, &mIndexBuffer);
        glDeleteBuffers(1, &mVertexBuffer);
        glDeleteVertexArrays(1, &mVertexArray);
    }
    mVertexArray = mVertexBuffer = mIndexBuffer = 0;
    mBatchQuads = 0;
    // New storage, when it comes, holds nothing yet.
    mWaiting = mCount;
}

void CreateQuadRingGraphicsContext()
{
    for (QuadRing* ring : TheRings())
    {
        ring->CreateBuffers();
    }
}

void DestroyQuadRingGraphicsContext()
{
    for (QuadRing* ring : TheRings())
    {
        ring->DestroyBuffers();
    }
}

} // namespace Graphics
} // namespace Galvanor
