#pragma once
// TaskCompletionSource<T>: turns a callback (a tween finished, an ad closed) into something
// a task can await. Complete it once with SetResult or SetException; every task from
// GetTask() then resumes, inline, in the order it started waiting. Tasks asked for after
// completion finish at once. Copies share one completion, so a copy can be captured by the
// callback. Never completing it leaves its awaiters pending until they are destroyed.
#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "engine/task/Task.h"

namespace engine::task {

namespace detail {

template <class V>
class CompletionAwaiter;

// V is the stored value; std::monostate stands for void.
template <class V>
struct CompletionState {
  std::optional<V> value;
  std::exception_ptr error;
  std::vector<CompletionAwaiter<V>*> waiters;

  bool done() const { return value.has_value() || error != nullptr; }
  void resumeWaiters();
};

template <class V>
class CompletionAwaiter {
 public:
  explicit CompletionAwaiter(std::shared_ptr<CompletionState<V>> state)
      : state_(std::move(state)) {}
  ~CompletionAwaiter() {
    if (waiting_) std::erase(state_->waiters, this);
  }
  CompletionAwaiter(const CompletionAwaiter&) = delete;
  CompletionAwaiter& operator=(const CompletionAwaiter&) = delete;

  bool await_ready() const noexcept { return state_->done(); }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    state_->waiters.push_back(this);
    waiting_ = true;
  }
  V await_resume() const {
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

 private:
  friend struct CompletionState<V>;
  std::shared_ptr<CompletionState<V>> state_;
  std::coroutine_handle<> handle_;
  bool waiting_ = false;
};

template <class V>
void CompletionState<V>::resumeWaiters() {
  // One at a time from the front: a resumed task may cancel (withdraw) the others.
  while (!waiters.empty()) {
    CompletionAwaiter<V>* waiter = waiters.front();
    waiters.erase(waiters.begin());
    waiter->waiting_ = false;
    waiter->handle_.resume();
  }
}

template <class V>
class CompletionSourceBase {
 public:
  bool IsCompleted() const { return state_->done(); }

  void SetException(std::exception_ptr error) {
    if (!TrySetException(std::move(error)))
      throw std::logic_error("TaskCompletionSource: already completed");
  }
  bool TrySetException(std::exception_ptr error) {
    if (!error) throw std::invalid_argument("TaskCompletionSource: null exception");
    const auto state = state_;  // a resumed task may drop the last other copy
    if (state->done()) return false;
    state->error = std::move(error);
    state->resumeWaiters();
    return true;
  }

 protected:
  bool complete(V value) {
    const auto state = state_;
    if (state->done()) return false;
    state->value.emplace(std::move(value));
    state->resumeWaiters();
    return true;
  }

  std::shared_ptr<CompletionState<V>> state_ = std::make_shared<CompletionState<V>>();
};

}  // namespace detail

template <class T = void>
class TaskCompletionSource : public detail::CompletionSourceBase<T> {
 public:
  void SetResult(T value) {
    if (!TrySetResult(std::move(value)))
      throw std::logic_error("TaskCompletionSource: already completed");
  }
  bool TrySetResult(T value) { return this->complete(std::move(value)); }

  // A new task that finishes with the result; each call gives an independent awaiter.
  Task<T> GetTask() const { return WaitFor(this->state_); }

 private:
  static Task<T> WaitFor(std::shared_ptr<detail::CompletionState<T>> state) {
    co_return co_await detail::CompletionAwaiter<T>(std::move(state));
  }
};

template <>
class TaskCompletionSource<void> : public detail::CompletionSourceBase<std::monostate> {
 public:
  void SetResult() {
    if (!TrySetResult()) throw std::logic_error("TaskCompletionSource: already completed");
  }
  bool TrySetResult() { return complete(std::monostate{}); }

  Task<> GetTask() const { return WaitFor(state_); }

 private:
  static Task<> WaitFor(std::shared_ptr<detail::CompletionState<std::monostate>> state) {
    co_await detail::CompletionAwaiter<std::monostate>(std::move(state));
  }
};

}  // namespace engine::task
