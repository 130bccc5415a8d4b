#pragma once
// `co_await tween` inside an engine::task::Task: resumes when the tween completes (inline,
// in the Tweens phase) or when it is killed before completing, so a waiting task never
// hangs on a tween that is gone. A tween that is already inactive or complete does not
// suspend at all. The result is the tween's handle. Cancelling the waiting task withdraws
// the wait from the tween.
#include <coroutine>

#include "engine/tween/Tween.h"

namespace engine::tween {

class TweenAwaiter {
 public:
  explicit TweenAwaiter(Tween tween) : tween_(tween) {}
  ~TweenAwaiter();
  TweenAwaiter(const TweenAwaiter&) = delete;
  TweenAwaiter& operator=(const TweenAwaiter&) = delete;

  bool await_ready() const { return !tween_.IsActive() || tween_.IsComplete(); }
  void await_suspend(std::coroutine_handle<> handle);
  Tween await_resume() const { return tween_; }

 private:
  Tween tween_;
  std::coroutine_handle<> handle_;
  CallbackId id_ = 0;
};

inline TweenAwaiter operator co_await(Tween tween) { return TweenAwaiter(tween); }

}  // namespace engine::tween
