#include "engine/task/Task.h"

#include "engine/core/EngineContext.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/task/Scheduler.h"

namespace engine::task::detail {
namespace {

// Nobody awaits a detached task: its failure goes to the error boundary's log.
void LogDetachedFailure(const std::exception_ptr& error) noexcept {
  ReportCallbackError("a detached task", error);
}

}  // namespace

PromiseBase::~PromiseBase() {
  if (awaiter_) awaiter_->child_ = nullptr;
  if (detachedIn_) detachedIn_->releaseDetached(*this);
}

std::coroutine_handle<> PromiseBase::finished(std::coroutine_handle<> self) noexcept {
  if (detached_) {
    if (exception_) LogDetachedFailure(exception_);
    self.destroy();
    return std::noop_coroutine();
  }
  if (continuation_) return std::exchange(continuation_, {});
  return std::noop_coroutine();
}

void PromiseBase::detach(std::coroutine_handle<> self, const EngineContext& context) {
  if (self.done()) {
    if (exception_) LogDetachedFailure(exception_);
    self.destroy();
    return;
  }
  detached_ = true;
  // Without a scheduler there is nobody to free it at shutdown; it still frees itself
  // when it finishes.
  if (context.hasScheduler()) context.scheduler().adoptDetached(*this);
}

TaskAwaiterBase::~TaskAwaiterBase() {
  if (child_ && child_->awaiter_ == this) {
    child_->continuation_ = {};
    child_->awaiter_ = nullptr;
  }
}

void TaskAwaiterBase::await_suspend(std::coroutine_handle<> awaiting) {
  if (child_->continuation_) throw std::logic_error("a Task is already being awaited");
  child_->continuation_ = awaiting;
  child_->awaiter_ = this;
}

}  // namespace engine::task::detail
