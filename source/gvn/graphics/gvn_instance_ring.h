#pragma once

// Per-instance data (transforms, particle and billboard records) for instanced draws that read it from a
// uniform block. The records of one draw are gathered on the processor and copied into one uniform buffer
// right after the data of the draw before it, and the block is bound at that place: no buffer is mapped
// (a map waits for a threaded driver to catch up) and none re-specified per draw. Only when the ring is
// full does it take fresh storage (orphaning), which the draws still reading the old keep. The owner makes
// and drops the buffer with its graphics context; its storage is taken at the first draw. Main thread only.

#include "moravel/core/mv_types.h"

#include <vector>

namespace Galvanor
{
namespace Graphics
{

class InstanceRing
{
public:
    // blockBytes: the size of the uniform block one draw reads; ringBytes: the buffer's size.
    InstanceRing(Moravel::Core::uint32 blockBytes, Moravel::Core::uint32 ringBytes);
    InstanceRing(const InstanceRing&) = delete;
    InstanceRing& operator=(const InstanceRing&) = delete;

    void CreateGraphicsContext();
    // Without a context the buffer died with it and is only forgotten.
    void DestroyGraphicsContext();
    bool HasBuffer() const { return 0 != mBuffer; }
    // Whether the buffer has its storage yet (taken by the first Submit in a context).
    bool HasStorage() const { return mHasStorage; }
    unsigned GetBuffer() const { return mBuffer; }

    // Room for one block's records, kept from draw to draw (the steady frame allocates nothing).
    float* Records() { return mRecords.data(); }
    Moravel::Core::uint32 GetBlockBytes() const { return mBlockBytes; }

    // Copies the first bytes of Records into the ring and binds the block there at the binding point.
    void Submit(Moravel::Core::uint32 bytes, unsigned bindingPoint);
    // Unbinds the binding point and the buffer.
    void Unbind(unsigned bindingPoint) const;

    // Times the storage was taken afresh, for tests.
    unsigned long GetOrphanCount() const { return mOrphans; }
    Moravel::Core::uint32 GetOffset() const { return mOffset; }

private:
    Moravel::Core::uint32 mBlockBytes;
    Moravel::Core::uint32 mRingBytes;
    Moravel::Core::uint32 mAlignment = 256;
    Moravel::Core::uint32 mOffset = 0;
    unsigned mBuffer = 0;
    bool mHasStorage = false;
    unsigned long mOrphans = 0;
    std::vector<float> mRecords;
};

} // namespace Graphics
} // namespace Galvanor
