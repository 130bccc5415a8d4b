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
//
// Hooks run in the order they were added within their phase. A hook added during a pass
// runs in that pass if its phase is still to come or is the one running; a hook removed
// during a pass does not run again, even later in that pass, and its function is destroyed
// once no pass is running, never while it (or a hook that removed it) may still be running.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Runtime;
class EngineContext;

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

  // The engine the loop runs: the facilities hooked into it reach the others through this.
  EngineContext& context() const;

  HookId addHook(Phase phase, std::function<void()> hook);
  void removeHook(HookId id);

  // Runs one frame that covers `realDelta` seconds of wall-clock time.
  void runFrame(double realDelta);

 private:
  void runHooks(Phase phase);

  void sweepRemoved();

  struct Hook {
    HookId id;
    std::function<void()> fn;
    bool removed = false;
  };
  Runtime& runtime_;
  // Each hook on the heap: a list growing during a pass never moves a running function.
  std::vector<std::unique_ptr<Hook>> hooks_[static_cast<int>(Phase::Count)];
  HookId nextId_ = 1;
  int passes_ = 0;               // hook passes running (a hook may run a nested frame)
  bool removedPending_ = false;  // hooks removed during a pass, still in their lists
};

}  // namespace engine
