#pragma once
// Counts heap allocations made through operator new on this thread while a counter is
// alive. Backs the "allocates nothing in steady state" tests. AllocationCounter.cpp
// replaces the global operator new/delete of the test binary (plain malloc/free, counting
// only while a counter is active), so no other file of the test binary may replace them.
//
// Finding where an allocation comes from: with tracing on (TraceFirst(true), or the
// environment variable RAILSKETCH_ALLOC_TRACE set to anything but "0"), a counter records
// the call stack of the first allocation it sees; firstTrace() gives it as text, and under
// the environment variable every counter that saw one prints it to stderr as it ends. A
// stack is captured only when an allocation happens, so code that allocates nothing pays
// nothing for it.
#include <cstddef>
#include <string>

namespace engine::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since construction.
  size_t count() const;
  // The call stack of the first of them, one frame a line (innermost first, the
  // allocator's own frames left out); empty when tracing is off or nothing was allocated.
  std::string firstTrace() const;

  // Turns tracing on or off for the counters of this thread made from now on.
  static void TraceFirst(bool on);

 private:
  bool printTrace_ = false;
};

}  // namespace engine::test
