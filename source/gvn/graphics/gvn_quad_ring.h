#pragma once

// A ring of quads in one vertex buffer, for geometry that grows a quad at a time and forgets its oldest
// quads (skid marks). The buffers are made once per graphics context, at their full size; a new or changed
// quad is copied into its place with sub-data before the next draw, and the quads held are drawn oldest
// first in one call of one run, or two across the wrap. A full ring gives a new quad the oldest one's place.
// The ring keeps no copy of the vertices: its owner writes them, when asked, for the quads that wait for
// upload, and a new graphics context makes every quad held wait again. Every live ring takes part in the
// engine's graphics contexts (CreateQuadRingGraphicsContext). Main thread only.

#include "gvn/core/gvn_mesh_manager.h"
#include "moravel/core/mv_types.h"

#include <array>

namespace Galvanor
{
namespace Graphics
{

class QuadRing
{
public:
    static constexpr Moravel::Core::uint32 kVerticesPerQuad = 4;

    // Makes the buffers at once when a graphics context exists.
    explicit QuadRing(Moravel::Core::uint32 capacity);
    ~QuadRing();
    QuadRing(const QuadRing&) = delete;
    QuadRing& operator=(const QuadRing&) = delete;

    Moravel::Core::uint32 GetCapacity() const { return mCapacity; }
    Moravel::Core::uint32 GetCount() const { return mCount; }
    bool IsFull() const { return mCount == mCapacity; }

    // One quad after the newest, waiting for its vertices; a full ring drops its oldest for it.
    void Append();
    // The newest quad's vertices changed: it waits again.
    void ChangeNewest();
    void DropOldest();
    void Clear();

    // The newest quads, this many, wait for their vertices.
    Moravel::Core::uint32 GetWaitingCount() const { return mWaiting; }
    // The slot (quad index in the buffer) of the quad that many places older than the newest.
    Moravel::Core::uint32 GetSlot(Moravel::Core::uint32 age) const;
    // The slot of the oldest quad held.
    Moravel::Core::uint32 GetOldestSlot() const { return GetSlot(mCount - 1); }

    // Copies the waiting quads' vertices into their places: write(MeshVertex* quad) fills the four corners
    // of one quad, called for each waiting quad oldest first. Without buffers the quads go on waiting.
    template <typename Write> void Upload(Write write);
    // Draws the quads held, oldest first, with the bound shader (its uniforms committed); the waiting quads
    // are expected to be uploaded. Corners 0, 1, 2 and 0, 2, 3 make a quad's two triangles.
    void Render();

    bool HasBuffers() const { return 0 != mVertexArray; }
    unsigned GetVertexBuffer() const { return mVertexBuffer; }

    void CreateBuffers();
    // Without a graphics context the names died with it and are only forgotten.
    void DestroyBuffers();

private:
    static constexpr Moravel::Core::uint32 kBatchQuads = 32;

    // Copies the gathered quads, at consecutive slots from mBatchSlot, into the buffer.
    void SendBatch();

    Moravel::Core::uint32 mCapacity;
    // The slot the next quad takes, and how many are held before it.
    Moravel::Core::uint32 mHead = 0;
    Moravel::Core::uint32 mCount = 0;
    Moravel::Core::uint32 mWaiting = 0;
    unsigned mVertexArray = 0;
    unsigned mVertexBuffer = 0;
    unsigned mIndexBuffer = 0;
    std::array<Core::MeshVertex, kBatchQuads * kVerticesPerQuad> mBatch;
    Moravel::Core::uint32 mBatchSlot = 0;
    Moravel::Core::uint32 mBatchQuads = 0;
};

template <typename Write> void QuadRing::Upload(Write write)
{
    if (!HasBuffers())
    {
        return;
    }
    for (Moravel::Core::uint32 age = mWaiting; age-- > 0;)
    {
        const Moravel::Core::uint32 slot = GetSlot(age);
        // A batch holds consecutive slots only: the wrap back to slot 0 starts another.
        if (kBatchQuads == mBatchQuads || (mBatchQuads > 0 && slot != mBatchSlot + mBatchQuads))
        {
            SendBatch();
        }
        if (0 == mBatchQuads)
        {
            mBatchSlot = slot;
        }
        write(&mBatch[mBatchQuads * kVerticesPerQuad]);
        ++mBatchQuads;
    }
    SendBatch();
    mWaiting = 0;
}

// The rings of every live owner get their buffers with each graphics context and lose them with it.
void CreateQuadRingGraphicsContext();
void DestroyQuadRingGraphicsContext();

} // namespace Graphics
} // namespace Galvanor
