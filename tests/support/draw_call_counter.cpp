/*
 * Swaps GLEW's pointer for instanced element draws on construction and puts it back on
 * destruction. A GL entry point carries no user data, so the saved pointer and record are
 * file-level: counters must not overlap, or the wrapper would save and call itself.
 */
#include "support/draw_call_counter.h"

#include <GL/glew.h>

namespace VantorraTest
{
namespace
{

PFNGLDRAWELEMENTSINSTANCEDPROC sCountedDraw = nullptr;
std::vector<int>* sInstances = nullptr;

void GLAPIENTRY CountingDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                              GLsizei instances)
{
    sInstances->push_back(instances);
    sCountedDraw(mode, count, type, indices, instances);
}

} // namespace

DrawCallCounter::DrawCallCounter()
{
    sInstances = new std::vector<int>();
    // Read after GLEW has loaded its entry points; before that the pointer is null and forwarding
    // would crash.
    sCountedDraw = __glewDrawElementsInstanced;
    __glewDrawElementsInstanced = CountingDrawElementsInstanced;
}

DrawCallCounter::~DrawCallCounter()
{
    __glewDrawElementsInstanced = sCountedDraw;
    delete sInstances;
    sInstances = nullptr;
}

const std::vector<int>& DrawCallCounter::Instances() const
{
    return *sInstances;
}

void DrawCallCounter::Reset()
{
    sInstances->clear();
}

} // namespace VantorraTest
