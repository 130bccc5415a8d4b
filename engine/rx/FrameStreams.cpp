/*
 * Turns the frame loop's Update and FixedUpdate phases into streams. A hook on each phase pushes
 * the current counter into a subject, which passes it to the observers. The free functions return
 * observables that hold the context's address and the accessor to call, so the context must
 * outlive any later subscription to them.
 */
#include "engine/rx/FrameStreams.h"

#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"

namespace engine::rx {
namespace {

// Looks the streams up at subscribe time, so an observable made before the engine filled
// its context in still reaches the streams.
Observable<int64_t> Deferred(const EngineContext& context,
                             Observable<int64_t> (FrameStreams::*stream)() const) {
  return Observable<int64_t>([context = &context, stream](Observable<int64_t>::NextFn next,
                                                          Observable<int64_t>::CompletedFn done) {
    if (!context->hasFrameStreams())
      throw std::logic_error("frame streams need a running engine::Engine");
    return (context->frameStreams().*stream)().Subscribe(std::move(next), std::move(done));
  });
}

}  // namespace

FrameStreams::FrameStreams(FrameLoop& loop) : loop_(loop) {
  hooks_[0] = loop_.addHook(FrameLoop::Phase::Update,
                            [this] { update_.OnNext(loop_.context().time().frameCount()); });
  hooks_[1] = loop_.addHook(FrameLoop::Phase::FixedUpdate,
                            [this] { fixedUpdate_.OnNext(loop_.context().time().fixedStepCount()); });
}

FrameStreams::~FrameStreams() {
  // The hooks capture `this`, so they must leave the loop before the subjects they push into are
  // destroyed.
  for (const FrameLoop::HookId id : hooks_) loop_.removeHook(id);
}

Observable<int64_t> EveryUpdate(const EngineContext& context) {
  return Deferred(context, &FrameStreams::updates);
}
Observable<int64_t> EveryFixedUpdate(const EngineContext& context) {
  return Deferred(context, &FrameStreams::fixedUpdates);
}

}  // namespace engine::rx
