#include "engine/task/Scheduler.h"

#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"
#include "engine/task/Task.h"

namespace engine::task {
namespace detail {

Wait::Wait(const EngineContext& context)
    : startFrame_(context.time().frameCount()), context_(&context) {}

Wait::~Wait() {
  if (scheduler_) scheduler_->withdraw(*this);
}

void Wait::await_suspend(std::coroutine_handle<> handle) {
  handle_ = handle;
  if (!context_->hasScheduler())
    throw std::logic_error("tasks need a running engine::Engine (no scheduler)");
  context_->scheduler().add(*this);
}

bool Wait::poll(const Time& time) noexcept {
  try {
    return isReady(time);
  } catch (...) {
    error_ = std::current_exception();
    return true;
  }
}

}  // namespace detail

namespace {
constexpr std::size_t kReservedFrames = 4;
}  // namespace

Scheduler::Scheduler(FrameLoop& loop) : loop_(loop) {
  // A few frame blocks of each size up front: a task first started during play (a retry
  // timer, an effect's wait) then finds one.
  detail::ReserveFrames(kReservedFrames);
  hook_ = loop_.addHook(FrameLoop::Phase::Tasks, [this] { resumeReady(); });
}

Scheduler::~Scheduler() {
  loop_.removeHook(hook_);
  // Nobody else can end detached tasks. Destroying one unlinks it; a destructor that
  // forgets yet another task appends it, and the loop takes that one too.
  while (detachedHead_) detachedHead_->self_.destroy();
  // The remaining waits belong to tasks with an owner, who frees them later: make their
  // withdrawal a no-op.
  for (detail::Wait* wait : waits_)
    if (wait) wait->scheduler_ = nullptr;
  waits_.clear();
}

void Scheduler::resumeReady() {
  const Time& time = loop_.context().time();
  resuming_ = true;
  // Waits added by resumed tasks land beyond `count` and wait for the next frame. A
  // resumed task may withdraw others (by destroying their tasks): they turn into holes.
  const size_t count = waits_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::Wait* wait = waits_[i];
    if (!wait || !wait->poll(time)) continue;
    waits_[i] = nullptr;
    ++holes_;
    wait->scheduler_ = nullptr;
    wait->handle_.resume();
  }
  resuming_ = false;
  if (holes_ > 0) compact();
}

void Scheduler::add(detail::Wait& wait) {
  if (!resuming_ && holes_ > 32 && holes_ * 2 > waits_.size()) compact();
  wait.scheduler_ = this;
  wait.index_ = waits_.size();
  waits_.push_back(&wait);
}

void Scheduler::withdraw(detail::Wait& wait) {
  waits_[wait.index_] = nullptr;
  ++holes_;
  wait.scheduler_ = nullptr;
}

void Scheduler::compact() {
  size_t out = 0;
  for (detail::Wait* wait : waits_) {
    if (!wait) continue;
    wait->index_ = out;
    waits_[out++] = wait;
  }
  waits_.resize(out);
  holes_ = 0;
}

void Scheduler::adoptDetached(detail::PromiseBase& promise) {
  promise.detachedIn_ = this;
  promise.prevDetached_ = nullptr;
  promise.nextDetached_ = detachedHead_;
  if (detachedHead_) detachedHead_->prevDetached_ = &promise;
  detachedHead_ = &promise;
  ++detachedCount_;
}

void Scheduler::releaseDetached(detail::PromiseBase& promise) {
  if (promise.prevDetached_) {
    promise.prevDetached_->nextDetached_ = promise.nextDetached_;
  } else {
    detachedHead_ = promise.nextDetached_;
  }
  if (promise.nextDetached_) promise.nextDetached_->prevDetached_ = promise.prevDetached_;
  promise.prevDetached_ = promise.nextDetached_ = nullptr;
  promise.detachedIn_ = nullptr;
  --detachedCount_;
}

}  // namespace engine::task
