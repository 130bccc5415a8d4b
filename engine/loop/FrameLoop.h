#pragma once
// One frame, in this order:
//   Input        poll the platform's events and the pointer
//   fixed steps  0..n of them, each: Starts, FixedUpdate, FixedUpdate hooks (per-step
//                streams), PhysicsStep hooks (simulation, then trigger-enter dispatch)
//   Scenes       queued scene loads and unloads
//   Update       Starts, Update, Update hooks (per-frame streams)
//   Tasks        resume coroutines whose wait is over
//   Tweens       advance tweens in scaled time
//   LateUpdate   LateUpdate, LateUpdate hooks
//   Render       draw cameras; PostRender hooks (full-screen passes); present
//   EndOfFrame   deferred destruction
// The same loop runs headless; facilities that are absent simply register no hooks.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Runtime;

class FrameLoop {
 public:
  enum class Phase {
    Input,
    FixedUpdate,
    PhysicsStep,
    Update,
    Tasks,
    Tweens,
    LateUpdate,
    Render,
    PostRender,
    EndOfFrame,
    Count
  };
  using HookId = uint64_t;

  explicit FrameLoop(Runtime& runtime) : runtime_(runtime) {}

  HookId addHook(Phase phase, std::function<void()> hook);
  void removeHook(HookId id);

  // Runs one frame that covers `realDelta` seconds of wall-clock time.
  void runFrame(double realDelta);

 private:
  void runHooks(Phase phase);

  struct Hook {
    HookId id;
    std::function<void()> fn;
  };
  Runtime& runtime_;
  std::vector<Hook> hooks_[static_cast<int>(Phase::Count)];
  HookId nextId_ = 1;
};

}  // namespace engine
