#pragma once
// Counts heap allocations made by the calling thread while a scope is open.
//
// The test executables replace the global operator new family with counting
// versions (alloc_counter.cpp); the count is per thread, so GoogleTest's own
// bookkeeping on other threads never leaks into a measurement.
//
//   AllocationScope scope;
//   RenderBlock(...);
//   EXPECT_EQ(scope.Count(), 0u);

#include <cstddef>

namespace cranzel::test {

std::size_t ThreadAllocationCount() noexcept;  // allocations by this thread so far
void CountOneAllocation() noexcept;            // one more allocation by this thread

// [ui] Makes the allocations inside a loaded module (`library`: the loader's handle)
// count too. On Linux the module's operator new already reaches the executable's
// counting one through the dynamic linker. A Windows DLL carries a C++ runtime of its
// own, whose operator new calls the C runtime's malloc through the module's import
// table: those entries are pointed at counting versions.
void CountAllocationsOf(void* library) noexcept;

class AllocationScope {
public:
    AllocationScope() noexcept : start_(ThreadAllocationCount()) {}
    std::size_t Count() const noexcept { return ThreadAllocationCount() - start_; }

private:
    std::size_t start_;
};

}  // namespace cranzel::test
