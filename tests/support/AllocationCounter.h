#pragma once
// Counts heap allocations made through operator new on this thread while a counter is
// alive. Backs the "allocates nothing in steady state" tests. AllocationCounter.cpp
// replaces the global operator new/delete of the test binary (plain malloc/free, counting
// only while a counter is active), so no other file of the test binary may replace them.
#include <cstddef>

namespace engine::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since construction.
  size_t count() const;
};

}  // namespace engine::test
