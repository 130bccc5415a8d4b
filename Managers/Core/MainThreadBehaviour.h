#pragma once
// A hidden engine object that brings work from other threads (SDK callbacks) back to the
// engine's main thread. One per kind: `Derived` names its object with `kObjectName`.
//
// Guarantees:
// - RunOnMainThread runs the action at once when called on the main thread; from any other
//   thread it queues the action under a lock, and the component runs the queued actions
//   once per frame (in its Update), in posting order, each exactly once, outside the lock;
// - Initialize creates the object when none is alive; it survives scene changes;
// - actions posted while no object exists wait for the next one.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "Managers/Core/KitReset.h"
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
    if (!engine::Runtime::exists()) {
      spdlog::warn("{}: no engine runs; posted work waits for one", Derived::kObjectName);
      return;
    }
    engine::GameObject& go = engine::GameObject::Create(Derived::kObjectName);
    engine::GameObject::DontDestroyOnLoad(go);
    s.instance = &go.addComponent<Derived>();
  }

  // The live component, or nullptr. Main thread.
  static Derived* Instance() { return state().instance.get(); }

  // Any thread.
  static void RunOnMainThread(std::function<void()> action) {
    if (!action) return;
    if (engine::IsMainThread()) {
      action();
      return;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.actionList.push_back(std::move(action));
  }

  // Actions waiting for the main thread.
  static size_t PendingActionCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.actionList.size();
  }

 protected:
  void Update() override { drainActions(); }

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
  struct State {
    std::mutex mutex;  // guards actionList only
    std::vector<std::function<void()>> actionList;
    engine::Handle<Derived> instance;  // main thread
  };

  static State& state() {
    return KitStatic<State>([](auto& state) {
      {
        std::lock_guard lock(state.mutex);
        state.actionList.clear();
      }
      if (Derived* behaviour = state.instance.get())
        engine::GameObject::DestroyImmediate(&behaviour->gameObject());
      state.instance.reset();
    });
  }
};

}  // namespace Velunor
