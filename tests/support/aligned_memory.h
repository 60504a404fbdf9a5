#pragma once
// Over-aligned blocks from the C runtime, for the counting allocation functions: the
// runtimes differ (Windows' has no aligned_alloc, and its aligned blocks need a free
// of their own).

#include <cstddef>

namespace cranzel::test {

// [any thread] `size` bytes (a multiple of `alignment`) aligned to `alignment`, or null.
void* AlignedAllocate(std::size_t alignment, std::size_t size) noexcept;
// [any thread] Gives back a block of AlignedAllocate; null does nothing.
void AlignedFree(void* block) noexcept;

}  // namespace cranzel::test
