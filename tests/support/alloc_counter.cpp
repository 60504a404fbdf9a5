/*
 * Replaces global allocation operators so that each replaced new adds one to the calling thread's
 * counter before it asks for memory. Plain forms pair malloc with free, aligned forms pair
 * AlignedAllocate with AlignedFree, and a block must go back through its own family. Deletes leave
 * the counter alone, so the difference of two readings counts requests, not live blocks.
 */
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

#include "aligned_memory.h"

namespace {
thread_local std::size_t tAllocations = 0;

void* CountedAlloc(std::size_t size) {
    ++tAllocations;
    // new must give a non-null pointer even for size 0, where malloc may return null, so one byte
    // is requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    ++tAllocations;
    const auto a = static_cast<std::size_t>(align);
    // Rounds up to the multiple of the alignment that AlignedAllocate requires: 20 bytes at 16
    // become 32, and 0 become 16.
    const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;
    if (void* p = cranzel::test::AlignedAllocate(a, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace cranzel::test {
std::size_t ThreadAllocationCount() noexcept { return tAllocations; }
void CountOneAllocation() noexcept { ++tAllocations; }
}  // namespace cranzel::test

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        // The failed request stays counted.
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return CountedAlignedAlloc(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAlignedAlloc(size, a); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { cranzel::test::AlignedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { cranzel::test::AlignedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { cranzel::test::AlignedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { cranzel::test::AlignedFree(p); }
