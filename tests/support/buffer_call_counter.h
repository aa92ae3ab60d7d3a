#pragma once

// Counts the buffer calls the engine makes while the object lives: buffers and vertex arrays made or
// deleted, buffers (re)specified, written with sub-data or mapped. The GL entry points GLEW hands out are
// swapped for thin wrappers that count each call and forward it, so the calls still happen. One at a time.

namespace VantorraTest
{

struct BufferCalls
{
    int created = 0;   // glGenBuffers, glGenVertexArrays (one per name)
    int deleted = 0;   // glDeleteBuffers, glDeleteVertexArrays (one per name)
    int specified = 0; // glBufferData
    int written = 0;   // glBufferSubData
    int mapped = 0;    // glMapBuffer, glMapBufferRange
    long writtenBytes = 0;
};

class BufferCallCounter
{
public:
    BufferCallCounter();
    ~BufferCallCounter();
    BufferCallCounter(const BufferCallCounter&) = delete;
    BufferCallCounter& operator=(const BufferCallCounter&) = delete;

    const BufferCalls& Calls() const;
    void Reset();
};

} // namespace VantorraTest
