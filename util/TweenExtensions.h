#pragma once
// Makes a running tween awaitable from a task: `co_await TweenExtensions::GetAwaiter(t)`.
// A one-shot completion source is made, a completion callback is appended after the
// tween's existing ones, and the source's task is returned. When the tween completes the
// callback first removes itself from the tween's callbacks, then completes the task with
// the tween as its result. A tween killed before it completes leaves the task pending
// until the task is destroyed (engine::tween's own `co_await tween` resumes on a kill too).
#include <memory>

#include "engine/task/Task.h"
#include "engine/task/TaskCompletionSource.h"
#include "engine/tween/Tween.h"

namespace TweenExtensions {

inline engine::task::Task<engine::tween::Tween> GetAwaiter(engine::tween::Tween tween) {
  engine::task::TaskCompletionSource<engine::tween::Tween> source;
  // The callback needs its own id to remove itself; the id exists only once it is added.
  auto id = std::make_shared<engine::tween::CallbackId>(0);
  *id = tween.AddOnComplete([tween, source, id]() mutable {
    tween.RemoveOnComplete(*id);
    source.TrySetResult(tween);
  });
  return source.GetTask();
}

}  // namespace TweenExtensions
