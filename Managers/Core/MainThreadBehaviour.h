#pragma once
// A hidden engine object that brings work from other threads (SDK callbacks) back to the
// engine's main thread. One per kind: `Derived` names its object with `kObjectName`.
//
// Guarantees:
// - RunOnMainThread runs the action at once when called on the main thread; from any other
//   thread it queues the action under a lock, and the component runs the queued actions
//   once per frame (in its Update), in posting order, each exactly once, outside the lock;
// - Initialize creates the object, in the engine the kit is attached to
//   (ManagersBehaviour::AttachTo), when none is alive; it survives scene changes;
// - actions posted before the first object exists wait for it;
// - an object destroyed while the engine runs leaves the queue open: actions wait for the
//   next object;
// - once the object goes with the engine's teardown, the queue is closed until the next
//   Initialize: what was waiting and whatever any thread posts from then on is dropped,
//   never run on an engine that is gone. The queue state lives for the process, so
//   posting during or after the teardown is always safe.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "Managers/Core/ManagersBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace Velunor {

template <class Derived>
class MainThreadBehaviour : public engine::Component {
 public:
  static void Initialize() {
    State& s = state();
    if (s.instance) return;
    engine::EngineContext* engine = ManagersBehaviour::Engine();
    if (!engine) {
      spdlog::warn("{}: the kit runs on no engine; posted work waits for one",
                   Derived::kObjectName);
      return;
    }
    engine::GameObject& go = engine::GameObject::Create(*engine, Derived::kObjectName);
    engine::GameObject::DontDestroyOnLoad(go);
    s.instance = &go.addComponent<Derived>();
    std::lock_guard lock(s.mutex);
    s.closed = false;
  }

  // The live component, or nullptr. Main thread.
  static Derived* Instance() { return state().instance.get(); }

  // Any thread.
  static void RunOnMainThread(std::function<void()> action) {
    if (!action) return;
    State& s = state();
    {
      std::lock_guard lock(s.mutex);
      if (s.closed) {
        ++s.droppedCount;
        return;
      }
      if (!engine::IsMainThread()) {
        s.actionList.push_back(std::move(action));
        return;
      }
    }
    action();
  }

  // Actions dropped because the queue was closed, since the process (or the kit) started.
  static size_t DroppedActionCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.droppedCount;
  }

  // Whether an action posted now from this thread would run at once (this is the main
  // thread and the queue is open); a caller may then run it itself, without making an
  // action of it.
  static bool RunsPostedActionsAtOnce() {
    if (!engine::IsMainThread()) return false;
    State& s = state();
    std::lock_guard lock(s.mutex);
    return !s.closed;
  }

  // Actions waiting for the main thread.
  static size_t PendingActionCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.actionList.size();
  }

 protected:
  void Update() override { drainActions(); }

  void OnDestroy() override {
    if (context().runtime().isTearingDown()) closeQueue();
  }

  void drainActions() {
    std::vector<std::function<void()>> actions;
    {
      State& s = state();
      std::lock_guard lock(s.mutex);
      if (s.actionList.empty()) return;
      actions.swap(s.actionList);
    }
    for (auto& action : actions) {
      try {
        action();
      } catch (const std::exception& e) {
        spdlog::error("{}: a posted action failed: {}", Derived::kObjectName, e.what());
      }
    }
  }

 private:
  // Main thread, as the object goes. The actions are destroyed outside the lock: what they
  // captured may post again from its destructor.
  static void closeQueue() {
    State& s = state();
    std::vector<std::function<void()>> dropped;
    {
      std::lock_guard lock(s.mutex);
      s.closed = true;
      s.droppedCount += s.actionList.size();
      dropped.swap(s.actionList);
    }
    if (!dropped.empty())
      spdlog::debug("{}: dropped {} actions posted for an engine that has stopped",
                    Derived::kObjectName, dropped.size());
  }

  struct State {
    std::mutex mutex;  // guards actionList, closed and droppedCount
    std::vector<std::function<void()>> actionList;
    bool closed = false;
    size_t droppedCount = 0;
    engine::Handle<Derived> instance;  // main thread
  };

  static State& state() {
    static auto* const created = new State();  // never freed: SDK threads may post until exit
    return *created;
  }

  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState() {
    State& s = state();
    if (Derived* behaviour = s.instance.get())
      engine::GameObject::DestroyImmediate(&behaviour->gameObject());
    s.instance.reset();
    std::lock_guard lock(s.mutex);
    s.actionList.clear();
    s.closed = false;
    s.droppedCount = 0;
  }
};

}  // namespace Velunor
