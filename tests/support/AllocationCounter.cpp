#include "tests/support/AllocationCounter.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local size_t t_allocations = 0;

// Tracing: the first allocation's return addresses, captured into fixed storage (the
// capture itself must not go through operator new).
constexpr int kMaxFrames = 48;
thread_local bool t_environmentRead = false;
thread_local bool t_printing = false;  // the environment variable: counters print as they end
thread_local bool t_tracing = false;
thread_local bool t_capturing = false;
thread_local void* t_frames[kMaxFrames];
thread_local int t_frameCount = 0;

void StartTracing(bool on) {
  t_tracing = on;
  // The first capture loads the unwinder, which allocates: done here, uncounted.
  if (on) t_frameCount = backtrace(t_frames, kMaxFrames);
}

void ReadEnvironment() {
  if (t_environmentRead) return;
  t_environmentRead = true;
  const char* value = std::getenv("RAILSKETCH_ALLOC_TRACE");
  t_printing = value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  if (t_printing) StartTracing(true);
}

// Out of line, so that its frame and the allocator's are the innermost two of a capture.
__attribute__((noinline)) void Count() {
  if (!t_counting) return;
  if (++t_allocations == 1 && t_tracing && !t_capturing) {
    t_capturing = true;
    t_frameCount = backtrace(t_frames, kMaxFrames);
    t_capturing = false;
  }
}

__attribute__((noinline)) void* Allocate(std::size_t size) {
  Count();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

// The sanitizer runtime's symboliser (dev and ci builds): function, file and line from the
// debug information. Absent from other builds.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* out,
                                         std::size_t size) __attribute__((weak));

// "binary(mangled+0x12) [0x...]" -> "demangled+0x12 (binary) [0x...]" where a name is known.
std::string Readable(const char* line) {
  const char* open = std::strchr(line, '(');
  const char* plus = open ? std::strchr(open, '+') : nullptr;
  if (!open || !plus || plus == open + 1) return line;
  const std::string mangled(open + 1, plus);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : mangled;
  std::free(name);
  const char* close = std::strchr(plus, ')');
  out.append(plus, close ? close : plus + std::strlen(plus));
  out += " (" + std::string(line, open) + ")";
  if (close) out += close + 1;
  return out;
}
// One frame a line; operator new itself (the caller of the allocating function) left out.
void Append(std::string& out, const std::string& frame) {
  if (out.empty() && frame.find("operator new") != std::string::npos) return;
  out += "  " + frame + "\n";
}
}  // namespace

// Every non-aligned form, so that no block crosses between this allocator and the
// sanitizer's (the aligned forms stay the runtime's, on both sides).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace engine::test {

AllocationCounter::AllocationCounter() {
  ReadEnvironment();
  printTrace_ = t_printing;
  t_frameCount = 0;
  t_allocations = 0;
  t_counting = true;
}

AllocationCounter::~AllocationCounter() {
  t_counting = false;
  if (printTrace_ && t_allocations > 0) {
    const std::string trace = firstTrace();
    std::fprintf(stderr, "AllocationCounter: %zu allocation(s), the first from:\n%s",
                 t_allocations, trace.c_str());
  }
}

size_t AllocationCounter::count() const { return t_allocations; }

std::string AllocationCounter::firstTrace() const {
  if (t_frameCount <= 0) return {};
  // What follows allocates: uncounted, and the count is left as it was.
  const bool counting = t_counting;
  t_counting = false;
  std::string out;
  // Frames 0 and 1 are the counting and the allocating function.
  constexpr int kOwnFrames = 2;
  if (__sanitizer_symbolize_pc != nullptr) {
    char line[1024];
    for (int i = kOwnFrames; i < t_frameCount; ++i) {
      // A return address: the call is the instruction before it.
      __sanitizer_symbolize_pc(static_cast<char*>(t_frames[i]) - 1, "%F %L", line, sizeof line);
      Append(out, line);
    }
  } else if (char** lines = backtrace_symbols(t_frames, t_frameCount)) {
    for (int i = kOwnFrames; i < t_frameCount; ++i) Append(out, Readable(lines[i]));
    std::free(lines);
  }
  t_counting = counting;
  return out;
}

void AllocationCounter::TraceFirst(bool on) {
  ReadEnvironment();
  // The environment variable keeps tracing on.
  StartTracing(on || t_printing);
}

}  // namespace engine::test
