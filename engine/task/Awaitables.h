#pragma once
// What a task can wait for. Each function returns an awaitable to `co_await` at once; it
// lives in the waiting coroutine's frame, so cancelling the task withdraws the wait.
//
// Each takes the engine context whose clock and scheduler it waits on.
//   Delay(seconds, kind)  resumes in the Tasks phase of the first frame in which the chosen
//                         clock has advanced by at least `seconds` since the call; never
//                         inside the call, so `seconds <= 0` means the next frame. The
//                         scaled clock stops at time scale 0; unscaled and real time do not.
//   NextFrame()           resumes in the next frame's Tasks phase.
//   WaitUntil(pred)       checks `pred` in every Tasks phase from the next one on (never
//                         inside the call); an exception from `pred` is rethrown in the task.
//   FirstValue(stream)    resumes at the stream's first value, inline from within that
//                         emission, after its own subscription has been disposed; throws
//                         std::runtime_error if the stream completes without a value.
//   Await(operation)      resumes in the Tasks phase once the scene operation is done;
//                         throws std::runtime_error(op->error) when it failed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/rx/Observable.h"
#include "engine/task/Scheduler.h"

namespace engine::task {

enum class TimeKind { Scaled, Unscaled, Realtime };

class DelayAwaiter final : public detail::Wait {
 public:
  DelayAwaiter(const EngineContext& context, double seconds, TimeKind kind);

 private:
  bool isReady(const Time& time) override;
  double clock(const Time& time) const;

  double seconds_;
  TimeKind kind_;
  double start_;
};

class NextFrameAwaiter final : public detail::Wait {
 public:
  explicit NextFrameAwaiter(const EngineContext& context) : Wait(context) {}

 private:
  bool isReady(const Time& time) override;
};

class WaitUntilAwaiter final : public detail::Wait {
 public:
  WaitUntilAwaiter(const EngineContext& context, std::function<bool()> predicate)
      : Wait(context), predicate_(std::move(predicate)) {}

 private:
  bool isReady(const Time& time) override;
  std::function<bool()> predicate_;
};

class SceneOperationAwaiter final : public detail::Wait {
 public:
  SceneOperationAwaiter(const EngineContext& context, std::shared_ptr<SceneOperation> operation);
  void await_resume() const;

 private:
  bool isReady(const Time& time) override;
  std::shared_ptr<SceneOperation> operation_;
};

template <class T>
class FirstValueAwaiter {
 public:
  explicit FirstValueAwaiter(rx::Observable<T> source) : source_(std::move(source)) {}
  ~FirstValueAwaiter() { subscription_.Dispose(); }
  FirstValueAwaiter(const FirstValueAwaiter&) = delete;
  FirstValueAwaiter& operator=(const FirstValueAwaiter&) = delete;

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    subscribing_ = true;
    rx::Subscription subscription = source_.Subscribe(
        [this](const T& value) {
          if (finished_) return;
          value_.emplace(value);
          finish();
        },
        [this] {
          if (finished_) return;
          error_ = std::make_exception_ptr(
              std::runtime_error("FirstValue: the stream completed without a value"));
          finish();
        });
    subscribing_ = false;
    if (finished_) {
      // Emitted while subscribing: carry on without suspending.
      subscription.Dispose();
      return false;
    }
    subscription_ = std::move(subscription);
    return true;
  }
  T await_resume() {
    if (error_) std::rethrow_exception(error_);
    return std::move(*value_);
  }

 private:
  void finish() {
    finished_ = true;
    if (subscribing_) return;
    std::exchange(subscription_, {}).Dispose();
    // Last statement: the resumed task may destroy this awaiter before resume() returns.
    handle_.resume();
  }

  rx::Observable<T> source_;
  rx::Subscription subscription_;
  std::coroutine_handle<> handle_;
  std::optional<T> value_;
  std::exception_ptr error_;
  bool subscribing_ = false;
  bool finished_ = false;
};

DelayAwaiter Delay(const EngineContext& context, double seconds,
                   TimeKind kind = TimeKind::Scaled);
NextFrameAwaiter NextFrame(const EngineContext& context);
WaitUntilAwaiter WaitUntil(const EngineContext& context, std::function<bool()> predicate);
// Throws std::invalid_argument for a null operation.
SceneOperationAwaiter Await(const EngineContext& context,
                            std::shared_ptr<SceneOperation> operation);

template <class T>
FirstValueAwaiter<T> FirstValue(rx::Observable<T> source) {
  return FirstValueAwaiter<T>(std::move(source));
}

}  // namespace engine::task
