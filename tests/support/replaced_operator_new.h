#pragma once

// The global allocation functions, replaced so that a test or benchmark can watch what operator new
// allocates. Include this header in exactly one file of a program and define there
//   void* WatchedAllocation(std::size_t size);
// which returns memory from std::malloc (or throws std::bad_alloc). The nothrow and aligned forms
// are not watched; every form frees with std::free.

#include <cstddef>
#include <cstdlib>
#include <new>

void* WatchedAllocation(std::size_t size);

void* operator new(std::size_t size) { return WatchedAllocation(size); }
void* operator new[](std::size_t size) { return WatchedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    const std::size_t step = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(step, (size + step - 1) / step * step);
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
