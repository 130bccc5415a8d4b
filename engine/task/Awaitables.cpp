/*
 * Implements the readiness tests that the scheduler polls, and the functions that build the
 * awaitables. The start frame and clock reading are taken at construction, so a wait is measured
 * from the call, not from co_await.
 */
#include "engine/task/Awaitables.h"

#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"

namespace engine::task {
namespace {
// Sums of 1/60 s frames miss round numbers by a few ulps; a delay of 0.4 s must still end
// on frame 24, not 25.
constexpr double kClockTolerance = 1e-9;
}  // namespace

// clock() reads kind_, so kind_ must stay declared before start_ in the class.
DelayAwaiter::DelayAwaiter(const EngineContext& context, double seconds, TimeKind kind)
    : Wait(context), seconds_(seconds), kind_(kind), start_(clock(context.time())) {}

double DelayAwaiter::clock(const Time& time) const {
  switch (kind_) {
    case TimeKind::Scaled:
      return time.time();
    case TimeKind::Unscaled:
      return time.unscaledTime();
    case TimeKind::Realtime:
      return time.realtimeSinceStartup();
  }
  return time.time();
}

bool DelayAwaiter::isReady(const Time& time) {
  // A zero delay made on frame 10 passes the clock test at once, but the frame test holds it until
  // frame 11.
  return time.frameCount() > startFrame_ && clock(time) - start_ + kClockTolerance >= seconds_;
}

bool NextFrameAwaiter::isReady(const Time& time) { return time.frameCount() > startFrame_; }

// Without a frame test, a wait registered before this frame's Tasks phase can already end in it.
bool WaitUntilAwaiter::isReady(const Time& /*time*/) { return predicate_(); }

SceneOperationAwaiter::SceneOperationAwaiter(const EngineContext& context,
                                             std::shared_ptr<SceneOperation> operation)
    : Wait(context), operation_(std::move(operation)) {}

bool SceneOperationAwaiter::isReady(const Time& /*time*/) { return operation_->done; }

// Hides the non-virtual base version, so it must call it to keep rethrowing errors caught while
// polling.
void SceneOperationAwaiter::await_resume() const {
  Wait::await_resume();
  if (!operation_->error.empty()) throw std::runtime_error(operation_->error);
}

DelayAwaiter Delay(const EngineContext& context, double seconds, TimeKind kind) {
  return DelayAwaiter(context, seconds, kind);
}

NextFrameAwaiter NextFrame(const EngineContext& context) { return NextFrameAwaiter(context); }

WaitUntilAwaiter WaitUntil(const EngineContext& context, std::function<bool()> predicate) {
  return WaitUntilAwaiter(context, std::move(predicate));
}

SceneOperationAwaiter Await(const EngineContext& context,
                            std::shared_ptr<SceneOperation> operation) {
  // Rejected here because isReady dereferences the operation unchecked.
  if (!operation) throw std::invalid_argument("Await: the scene operation is null");
  return SceneOperationAwaiter(context, std::move(operation));
}

}  // namespace engine::task
