#include "engine/loop/FrameLoop.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

EngineContext& FrameLoop::context() const { return runtime_.context(); }

FrameLoop::HookId FrameLoop::addHook(Phase phase, std::function<void()> hook) {
  const HookId id = nextId_++;
  hooks_[static_cast<int>(phase)].push_back(std::make_unique<Hook>(Hook{id, std::move(hook)}));
  return id;
}

void FrameLoop::removeHook(HookId id) {
  for (auto& list : hooks_) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [id](const std::unique_ptr<Hook>& h) { return h->id == id; });
    if (it == list.end()) continue;
    if (passes_ > 0) {
      // It may be the hook that is running: marked now, it is not called again and goes
      // when the pass ends.
      (*it)->removed = true;
      removedPending_ = true;
    } else {
      list.erase(it);
    }
    return;
  }
}

void FrameLoop::runHooks(Phase phase) {
  // Index loop over a list that a hook may extend; the hooks themselves never move.
  auto& list = hooks_[static_cast<int>(phase)];
  // Ends the pass also when a hook throws (the frame is then abandoned).
  struct Pass {
    explicit Pass(FrameLoop& loop) : loop(loop) { ++loop.passes_; }
    ~Pass() {
      if (--loop.passes_ == 0 && loop.removedPending_) loop.sweepRemoved();
    }
    FrameLoop& loop;
  } pass(*this);
  for (size_t i = 0; i < list.size(); ++i) {
    Hook& hook = *list[i];
    if (!hook.removed) hook.fn();
  }
}

void FrameLoop::sweepRemoved() {
  removedPending_ = false;
  // Taken out first: destroying a function runs the destructors of what it captured,
  // which may add or remove hooks.
  std::vector<std::unique_ptr<Hook>> gone;
  for (auto& list : hooks_) {
    for (auto& hook : list)
      if (hook->removed) gone.push_back(std::move(hook));
    std::erase_if(list, [](const std::unique_ptr<Hook>& h) { return !h; });
  }
}

void FrameLoop::runFrame(double realDelta) {
  Time& time = runtime_.time();
  const int steps = time.beginFrame(realDelta);
  runHooks(Phase::Input);
  for (int i = 0; i < steps; ++i) {
    time.beginFixedStep();
    runtime_.runStarts();
    runtime_.runFixedUpdate();
    runHooks(Phase::FixedUpdate);
    runHooks(Phase::PhysicsStep);
    time.endFixedStep();
  }
  runtime_.scenes().processPending();
  runtime_.runStarts();
  runtime_.runUpdate();
  runHooks(Phase::Update);
  runHooks(Phase::Tasks);
  runHooks(Phase::Tweens);
  runtime_.runLateUpdate();
  runHooks(Phase::LateUpdate);
  runHooks(Phase::Render);
  runHooks(Phase::PostRender);
  runHooks(Phase::EndOfFrame);
  runtime_.runEndOfFrame();
}

}  // namespace engine
