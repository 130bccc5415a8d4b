#pragma once
// Per-frame and per-fixed-step streams for one run, owned by engine::Engine.
//
// EveryUpdate() emits the frame count once per frame, in the frame loop's Update phase
// (after the components' own Update);
// EveryFixedUpdate() emits the fixed step count once per fixed step, in the FixedUpdate
// phase. They are subjects underneath, so an observer subscribed from inside a frame
// callback starts with the next firing. The free functions find the given engine's
// streams when they are subscribed to, not when they are called.
#include <cstdint>

#include "engine/loop/FrameLoop.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"

namespace engine {
class EngineContext;
}

namespace engine::rx {

class FrameStreams {
 public:
  explicit FrameStreams(FrameLoop& loop);
  ~FrameStreams();
  FrameStreams(const FrameStreams&) = delete;
  FrameStreams& operator=(const FrameStreams&) = delete;

  Observable<int64_t> updates() const { return update_.AsObservable(); }
  Observable<int64_t> fixedUpdates() const { return fixedUpdate_.AsObservable(); }

 private:
  FrameLoop& loop_;
  Subject<int64_t> update_;
  Subject<int64_t> fixedUpdate_;
  FrameLoop::HookId hooks_[2] = {};
};

// Subscribing throws std::logic_error when `context` has no frame streams (an engine
// assembled without them, or torn down).
Observable<int64_t> EveryUpdate(const EngineContext& context);
Observable<int64_t> EveryFixedUpdate(const EngineContext& context);

}  // namespace engine::rx
