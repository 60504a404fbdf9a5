/*
 * Aligned blocks come from the C library and go back through plain free, while the per-library
 * counting hook does nothing here.
 */
#include <cstdlib>

#include "aligned_memory.h"
#include "alloc_counter.h"

namespace cranzel::test {

void* AlignedAllocate(std::size_t alignment, std::size_t size) noexcept { return std::aligned_alloc(alignment, size); }

void AlignedFree(void* block) noexcept { std::free(block); }

void CountAllocationsOf(void*) noexcept {}

}  // namespace cranzel::test
