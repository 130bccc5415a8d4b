// Preloaded into a program the start benchmark times (LD_PRELOAD): the program's first
// SDL_GL_SwapWindow is passed on to SDL, then one byte goes to the descriptor named by
// RAILSKETCH_FIRST_FRAME_FD, which is closed. Any SDL program can be timed this way,
// unchanged, the game as built today and as built before alike; later swaps cost one test.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

struct SDL_Window;

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const Swap real = reinterpret_cast<Swap>(::dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static std::atomic<bool> reported{false};
  if (real != nullptr) real(window);
  if (reported.exchange(true)) return;
  if (const char* fd = std::getenv("RAILSKETCH_FIRST_FRAME_FD")) {
    const int descriptor = std::atoi(fd);
    if (descriptor > 2) {
      [[maybe_unused]] const ssize_t written = ::write(descriptor, "F", 1);
      ::close(descriptor);
    }
  }
}
