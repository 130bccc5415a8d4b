#include "engine/platform/FrameDriver.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::platform {

#ifdef __EMSCRIPTEN__

namespace {

struct Driven {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void CallFrame(void* argument) {
  auto* driven = static_cast<Driven*>(argument);
  if (driven->frame()) return;
  emscripten_cancel_main_loop();
  const int code = driven->finish();
  delete driven;
  emscripten_force_exit(code);
}

}  // namespace

bool HostPacesFrames() { return true; }

int DriveFrames(std::function<bool()> frame, std::function<int()> finish) {
  // Not the simulated endless loop: it unwinds the caller's stack by a JavaScript exception,
  // which runs the destructors of everything the caller holds.
  emscripten_set_main_loop_arg(CallFrame, new Driven{std::move(frame), std::move(finish)},
                               /*fps: the browser's animation frames*/ 0,
                               /*simulate_infinite_loop*/ 0);
  return 0;
}

#else

bool HostPacesFrames() { return false; }

int DriveFrames(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

#endif

}  // namespace engine::platform
