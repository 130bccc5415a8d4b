#include "engine/tween/TweenAwaiter.h"

#include <utility>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

TweenAwaiter::~TweenAwaiter() {
  // Still registered: the waiting task is being destroyed before the tween ended.
  if (id_ != 0) tween_.RemoveOnComplete(id_);
}

void TweenAwaiter::await_suspend(std::coroutine_handle<> handle) {
  handle_ = handle;
  // Not ready, so the tween and its manager are alive.
  TweenManager& manager = *tween_.manager();
  detail::TweenCore* core = manager.find(tween_.slot_, tween_.serial_);
  id_ = manager.addListener(
      *core,
      [this] {
        // Unregister first: the resumed task may destroy this awaiter at once.
        tween_.RemoveOnComplete(std::exchange(id_, 0));
        handle_.resume();
      },
      true);
}

}  // namespace engine::tween
