#include "engine/loop/FrameLoop.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

FrameLoop::HookId FrameLoop::addHook(Phase phase, std::function<void()> hook) {
  const HookId id = nextId_++;
  hooks_[static_cast<int>(phase)].push_back({id, std::move(hook)});
  return id;
}

void FrameLoop::removeHook(HookId id) {
  for (auto& list : hooks_)
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Hook& h) { return h.id == id; }),
               list.end());
}

void FrameLoop::runHooks(Phase phase) {
  // Index loop over a list that a hook may extend; removal during a pass is not supported
  // (facilities remove their hooks only when they are torn down).
  auto& list = hooks_[static_cast<int>(phase)];
  for (size_t i = 0; i < list.size(); ++i) list[i].fn();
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
