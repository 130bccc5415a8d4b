#pragma once
// The per-run waiting list of tasks, owned by engine::Engine and reached through its
// context (EngineContext::scheduler()). In the frame loop's Tasks phase it resumes, in
// registration order, every task whose wait is over. Waits registered while it is resuming
// (a resumed task awaiting again) are first checked in the next frame. The list lives in one
// vector whose storage is reused, so waiting costs no allocation per frame.
//
// It also keeps the detached (forgotten) tasks that are still running. When the engine is
// destroyed they are destroyed without being resumed; tasks that still have an owner are
// never resumed again and are freed by that owner.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/loop/FrameLoop.h"

namespace engine {
class EngineContext;
class Time;
}

namespace engine::task {

class Scheduler;

namespace detail {

class PromiseBase;

// Base of the awaitables that the scheduler polls (delays, next frame, predicates, scene
// operations). It lives in the suspended coroutine's frame; destroying it (the frame
// being destroyed) withdraws the wait.
class Wait {
 public:
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;
  virtual ~Wait();

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  void await_resume() const {
    if (error_) std::rethrow_exception(error_);
  }

 protected:
  // Registers with `context`'s scheduler when awaited (std::logic_error if it has none).
  explicit Wait(const EngineContext& context);
  // Whether the wait is over; called in Tasks phases only. An exception thrown here is
  // rethrown in the waiting task.
  virtual bool isReady(const Time& time) = 0;

  int64_t startFrame_;  // frame count when the awaitable was made

 private:
  friend class engine::task::Scheduler;
  bool poll(const Time& time) noexcept;

  const EngineContext* context_;
  Scheduler* scheduler_ = nullptr;
  size_t index_ = 0;
  std::coroutine_handle<> handle_;
  std::exception_ptr error_;
};

}  // namespace detail

class Scheduler {
 public:
  explicit Scheduler(FrameLoop& loop);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Registered waits not yet over or withdrawn.
  size_t waitingCount() const { return waits_.size() - holes_; }
  // Forgotten tasks that have not finished.
  size_t detachedCount() const { return detachedCount_; }

 private:
  friend class detail::Wait;
  friend class detail::PromiseBase;

  void resumeReady();
  void add(detail::Wait& wait);
  void withdraw(detail::Wait& wait);
  void compact();
  void adoptDetached(detail::PromiseBase& promise);
  void releaseDetached(detail::PromiseBase& promise);

  FrameLoop& loop_;
  FrameLoop::HookId hook_ = 0;
  std::vector<detail::Wait*> waits_;  // nullptr where a wait ended or was withdrawn
  size_t holes_ = 0;
  bool resuming_ = false;
  detail::PromiseBase* detachedHead_ = nullptr;
  size_t detachedCount_ = 0;
};

}  // namespace engine::task
