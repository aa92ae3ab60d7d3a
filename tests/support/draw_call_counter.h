#pragma once

// Counts the instanced draws the engine makes while the object lives: the GL entry point GLEW hands out
// is swapped for a thin wrapper that records each call and forwards it, so the draws still happen.

#include <cstddef>
#include <vector>

namespace VantorraTest
{

class DrawCallCounter
{
public:
    DrawCallCounter();
    ~DrawCallCounter();
    DrawCallCounter(const DrawCallCounter&) = delete;
    DrawCallCounter& operator=(const DrawCallCounter&) = delete;

    // The instance count of every glDrawElementsInstanced call, in order.
    const std::vector<int>& Instances() const;
    size_t Count() const { return Instances().size(); }
    void Reset();
};

} // namespace VantorraTest
