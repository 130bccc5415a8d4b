#pragma once
// Task<T>: a C++20 coroutine driven by the frame loop. Main thread only.
//
// Tasks are eager: calling a coroutine runs it up to its first suspension before the call
// returns. `co_await task` hands the task's result, or its exception, to the awaiter.
// The Task object owns the coroutine frame:
//   - destroying a task that is neither finished nor detached cancels it: its frame is
//     destroyed at the point where it is suspended (locals, and tasks it is awaiting, go
//     with it) and every wait it registered withdraws itself, so it never resumes;
//   - Forget(context) detaches it: it runs to completion on its own and frees itself; an
//     exception escaping it ends it and goes to the error boundary's log
//     (engine/core/ErrorBoundary.h). Detached tasks still pending when the context's
//     engine shuts down are destroyed without being resumed.
// A task can be awaited by one awaiter at a time. When an awaited task is destroyed by
// someone else (it was awaited as an lvalue), its awaiter stays pending until it is itself
// destroyed. Never destroy a task from inside its own body.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace engine {
class EngineContext;
}

namespace engine::task {

class Scheduler;
template <class T = void>
class Task;

namespace detail {

class TaskAwaiterBase;

// Coroutine frames come from per-thread pools of a few block sizes: a finished task's
// block goes back to its pool and the next task of that size takes it, so tasks started
// during play (waits, retries, effects) allocate nothing once the pools hold a block.
// Blocks freed on another thread join that thread's pool.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
// Fills this thread's pools to at least `blocks` free blocks of each pooled size.
void ReserveFrames(std::size_t blocks);
// Free blocks in this thread's pools (for tests).
std::size_t PooledFrameCount();

// The part of a task's promise that does not depend on the result type.
class PromiseBase {
 public:
  static void* operator new(std::size_t size) { return AllocateFrame(size); }
  static void operator delete(void* frame, std::size_t size) noexcept { FreeFrame(frame, size); }

  PromiseBase() = default;
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;
  ~PromiseBase();

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
      return self.promise().finished(self);
    }
    void await_resume() const noexcept {}
  };

  std::suspend_never initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { exception_ = std::current_exception(); }

  void rethrowIfFailed() const {
    if (exception_) std::rethrow_exception(exception_);
  }
  // Runs at the final suspension: what to resume next. A detached task frees itself here.
  std::coroutine_handle<> finished(std::coroutine_handle<> self) noexcept;
  // Task::Forget: frees a finished task (logging its failure) or hands a running one to
  // `context`'s scheduler, which frees it at shutdown.
  void detach(std::coroutine_handle<> self, const EngineContext& context);

 protected:
  std::coroutine_handle<> self_;  // set by get_return_object

 private:
  friend class TaskAwaiterBase;
  friend class engine::task::Scheduler;

  std::exception_ptr exception_;
  std::coroutine_handle<> continuation_;  // the coroutine awaiting this one
  TaskAwaiterBase* awaiter_ = nullptr;    // its awaiter; cleared by whichever goes first
  bool detached_ = false;
  // Membership in the scheduler's list of detached tasks, which it frees at shutdown.
  Scheduler* detachedIn_ = nullptr;
  PromiseBase* prevDetached_ = nullptr;
  PromiseBase* nextDetached_ = nullptr;
};

template <class T>
class Promise final : public PromiseBase {
 public:
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& value) {
    value_.emplace(std::forward<U>(value));
  }
  std::optional<T> value_;
};

template <>
class Promise<void> final : public PromiseBase {
 public:
  Task<void> get_return_object();
  void return_void() const noexcept {}
};

// Links an awaiting coroutine to the awaited task's promise. Both sides clear the link
// when they go, so neither ever touches the other after it is gone.
class TaskAwaiterBase {
 public:
  TaskAwaiterBase(PromiseBase& child, std::coroutine_handle<> childHandle)
      : child_(&child), childHandle_(childHandle) {}
  TaskAwaiterBase(const TaskAwaiterBase&) = delete;
  TaskAwaiterBase& operator=(const TaskAwaiterBase&) = delete;
  ~TaskAwaiterBase();

  bool await_ready() const noexcept { return childHandle_.done(); }
  void await_suspend(std::coroutine_handle<> awaiting);

 protected:
  friend class PromiseBase;
  PromiseBase* child_;
  std::coroutine_handle<> childHandle_;
};

template <class T, bool kMoveResult>
class TaskAwaiter final : public TaskAwaiterBase {
 public:
  using TaskAwaiterBase::TaskAwaiterBase;
  decltype(auto) await_resume() const {
    child_->rethrowIfFailed();
    if constexpr (!std::is_void_v<T>) {
      auto& value = *static_cast<Promise<T>*>(child_)->value_;
      if constexpr (kMoveResult) {
        return T(std::move(value));
      } else {
        return static_cast<const T&>(value);
      }
    }
  }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;

  // An empty task: not running, nothing to await.
  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  // Holds a coroutine (not empty, not forgotten).
  bool IsValid() const { return static_cast<bool>(handle_); }
  bool IsDone() const { return handle_ && handle_.done(); }

  // The result of a finished task, or its exception rethrown. std::logic_error when the
  // task is empty or still running.
  decltype(auto) Result() const {
    if (!IsDone()) throw std::logic_error("Task::Result: the task has not finished");
    handle_.promise().rethrowIfFailed();
    if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*handle_.promise().value_);
  }

  // Detaches the task: it finishes on its own, or is destroyed when the engine of
  // `context` shuts down; this object becomes empty.
  void Forget(const EngineContext& context) {
    if (!handle_) return;
    const auto handle = std::exchange(handle_, {});
    handle.promise().detach(handle, context);
  }

  // Destroys the coroutine now (see the header comment); the task becomes empty.
  void reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }

  // `co_await task` copies the result; `co_await std::move(task)` or awaiting a
  // temporary moves it out.
  detail::TaskAwaiter<T, false> operator co_await() & {
    return detail::TaskAwaiter<T, false>(checked(), handle_);
  }
  detail::TaskAwaiter<T, true> operator co_await() && {
    return detail::TaskAwaiter<T, true>(checked(), handle_);
  }

 private:
  friend class detail::Promise<T>;
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

  promise_type& checked() const {
    if (!handle_) throw std::logic_error("co_await on an empty or forgotten Task");
    return handle_.promise();
  }

  std::coroutine_handle<promise_type> handle_;
};

namespace detail {

template <class T>
Task<T> Promise<T>::get_return_object() {
  const auto handle = std::coroutine_handle<Promise<T>>::from_promise(*this);
  self_ = handle;
  return Task<T>(handle);
}

inline Task<void> Promise<void>::get_return_object() {
  const auto handle = std::coroutine_handle<Promise<void>>::from_promise(*this);
  self_ = handle;
  return Task<void>(handle);
}

}  // namespace detail

}  // namespace engine::task
