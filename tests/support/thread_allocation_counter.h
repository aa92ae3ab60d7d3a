#pragma once

// Counts the heap allocations that operator new makes on the thread that counts, between Start() and
// Stop(). It replaces the program's global allocation functions, so include it in exactly one file of a
// test or benchmark program.

#include "support/replaced_operator_new.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace VantorraTest
{
namespace ThreadAllocationCounter
{

inline thread_local bool tCounting = false;
inline std::size_t sAllocations = 0;

inline void Start()
{
    sAllocations = 0;
    tCounting = true;
}

// The allocations since Start().
inline std::size_t Stop()
{
    tCounting = false;
    return sAllocations;
}

} // namespace ThreadAllocationCounter
} // namespace VantorraTest

void* WatchedAllocation(std::size_t size)
{
    if (VantorraTest::ThreadAllocationCounter::tCounting)
    {
        ++VantorraTest::ThreadAllocationCounter::sAllocations;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}
