/*
 * Blocks from _aligned_malloc must go back through _aligned_free, not free; the runtime takes the
 * size before the alignment.
 */
#include <malloc.h>

#include "aligned_memory.h"

namespace cranzel::test {

void* AlignedAllocate(std::size_t alignment, std::size_t size) noexcept { return _aligned_malloc(size, alignment); }

void AlignedFree(void* block) noexcept { _aligned_free(block); }

}  // namespace cranzel::test
