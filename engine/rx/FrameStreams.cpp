#include "engine/rx/FrameStreams.h"

#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"

namespace engine::rx {
namespace {

FrameStreams* g_current = nullptr;

// Looks the streams up at subscribe time, so an observable made before the engine (or
// kept across engines in tests) still reaches the running one.
Observable<int64_t> Deferred(Observable<int64_t> (FrameStreams::*stream)() const) {
  return Observable<int64_t>(
      [stream](Observable<int64_t>::NextFn next, Observable<int64_t>::CompletedFn done) {
        return (FrameStreams::current().*stream)().Subscribe(std::move(next), std::move(done));
      });
}

}  // namespace

FrameStreams::FrameStreams(FrameLoop& loop) : loop_(loop) {
  if (g_current) throw std::logic_error("FrameStreams already exist for this run");
  hooks_[0] = loop_.addHook(FrameLoop::Phase::Update,
                            [this] { update_.OnNext(loop_.context().time().frameCount()); });
  hooks_[1] = loop_.addHook(FrameLoop::Phase::FixedUpdate,
                            [this] { fixedUpdate_.OnNext(loop_.context().time().fixedStepCount()); });
  g_current = this;
}

FrameStreams::~FrameStreams() {
  for (const FrameLoop::HookId id : hooks_) loop_.removeHook(id);
  if (g_current == this) g_current = nullptr;
}

FrameStreams& FrameStreams::current() {
  if (!g_current) throw std::logic_error("frame streams need a running engine::Engine");
  return *g_current;
}

Observable<int64_t> EveryUpdate() { return Deferred(&FrameStreams::updates); }
Observable<int64_t> EveryFixedUpdate() { return Deferred(&FrameStreams::fixedUpdates); }

}  // namespace engine::rx
