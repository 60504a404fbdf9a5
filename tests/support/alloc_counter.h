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

class AllocationScope {
public:
    AllocationScope() noexcept : start_(ThreadAllocationCount()) {}
    std::size_t Count() const noexcept { return ThreadAllocationCount() - start_; }

private:
    std::size_t start_;
};

}  // namespace cranzel::test
