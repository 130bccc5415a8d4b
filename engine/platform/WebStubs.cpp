// What a browser lacks and code of the program calls anyway: the web build links these in
// place of the system's.
#ifdef __EMSCRIPTEN__
#include <signal.h>

#include <cerrno>

extern "C" {

// No signal stacks (a page gets no fatal signals to handle on one): the crash bundle's
// handler set-up goes on without it.
int sigaltstack(const stack_t* stack, stack_t* previous) {
  (void)stack;
  if (previous != nullptr) *previous = stack_t{};
  errno = ENOSYS;
  return -1;
}

}  // extern "C"
#endif
