/*
 * Counts buffer and vertex array calls by replacing GLEW's function pointers with wrappers that
 * add to a shared tally and forward to the saved originals. The constructor clears the tally and
 * installs the wrappers, and the destructor puts the originals back. GLEW has to be initialised
 * before that, because its initialisation fills in these same pointers.
 */
#include "support/buffer_call_counter.h"

#include <GL/glew.h>

namespace VantorraTest
{
namespace
{

// File-wide because the wrappers are plain GL callbacks without an object to reach. The totals
// outlive a counter until the next one is constructed.
BufferCalls sCalls;
PFNGLGENBUFFERSPROC sGenBuffers = nullptr;
PFNGLGENVERTEXARRAYSPROC sGenVertexArrays = nullptr;
PFNGLDELETEBUFFERSPROC sDeleteBuffers = nullptr;
PFNGLDELETEVERTEXARRAYSPROC sDeleteVertexArrays = nullptr;
PFNGLBUFFERDATAPROC sBufferData = nullptr;
PFNGLBUFFERSUBDATAPROC sBufferSubData = nullptr;
PFNGLMAPBUFFERPROC sMapBuffer = nullptr;
PFNGLMAPBUFFERRANGEPROC sMapBufferRange = nullptr;

void GLAPIENTRY CountingGenBuffers(GLsizei count, GLuint* names)
{
    // One call can make several names, so glGenBuffers(3, names) adds 3, not 1.
    sCalls.created += count;
    sGenBuffers(count, names);
}

void GLAPIENTRY CountingGenVertexArrays(GLsizei count, GLuint* names)
{
    sCalls.created += count;
    sGenVertexArrays(count, names);
}

void GLAPIENTRY CountingDeleteBuffers(GLsizei count, const GLuint* names)
{
    sCalls.deleted += count;
    sDeleteBuffers(count, names);
}

void GLAPIENTRY CountingDeleteVertexArrays(GLsizei count, const GLuint* names)
{
    sCalls.deleted += count;
    sDeleteVertexArrays(count, names);
}

void GLAPIENTRY CountingBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    ++sCalls.specified;
    sBufferData(target, size, data, usage);
}

void GLAPIENTRY CountingBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    ++sCalls.written;
    // Only sub-data writes add bytes; data passed to glBufferData or written through a mapping
    // does not.
    sCalls.writtenBytes += static_cast<long>(size);
    sBufferSubData(target, offset, size, data);
}

void* GLAPIENTRY CountingMapBuffer(GLenum target, GLenum access)
{
    ++sCalls.mapped;
    return sMapBuffer(target, access);
}

void* GLAPIENTRY CountingMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    ++sCalls.mapped;
    return sMapBufferRange(target, offset, length, access);
}

// The original is saved before the entry is overwritten. With a second counter alive, the entry
// would already be the wrapper, which would be saved as the original and then call itself without
// end.
template <typename Function> void Swap(Function& entry, Function& saved, Function counting)
{
    saved = entry;
    entry = counting;
}

} // namespace

BufferCallCounter::BufferCallCounter()
{
    sCalls = BufferCalls();
    Swap(__glewGenBuffers, sGenBuffers, CountingGenBuffers);
    Swap(__glewGenVertexArrays, sGenVertexArrays, CountingGenVertexArrays);
    Swap(__glewDeleteBuffers, sDeleteBuffers, CountingDeleteBuffers);
    Swap(__glewDeleteVertexArrays, sDeleteVertexArrays, CountingDeleteVertexArrays);
    Swap(__glewBufferData, sBufferData, CountingBufferData);
    Swap(__glewBufferSubData, sBufferSubData, CountingBufferSubData);
    Swap(__glewMapBuffer, sMapBuffer, CountingMapBuffer);
    Swap(__glewMapBufferRange, sMapBufferRange, CountingMapBufferRange);
}

BufferCallCounter::~BufferCallCounter()
{
    __glewGenBuffers = sGenBuffers;
    __glewGenVertexArrays = sGenVertexArrays;
    __glewDeleteBuffers = sDeleteBuffers;
    __glewDeleteVertexArrays = sDeleteVertexArrays;
    __glewBufferData = sBufferData;
    __glewBufferSubData = sBufferSubData;
    __glewMapBuffer = sMapBuffer;
    __glewMapBufferRange = sMapBufferRange;
}

// The reference shows the running tally, so copy it to compare the counts before and after some
// work.
const BufferCalls& BufferCallCounter::Calls() const
{
    return sCalls;
}

void BufferCallCounter::Reset()
{
    // Clears the counts alone; the wrappers stay installed and go on counting.
    sCalls = BufferCalls();
}

} // namespace VantorraTest
