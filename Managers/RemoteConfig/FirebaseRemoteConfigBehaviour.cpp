/*
 * Carries actions from other threads to the main thread through a queue that Update empties. The
 * queue lives in a process-wide state apart from the engine object, so actions may be posted
 * before Initialize has created the object and wait there until it updates. The mutex covers the
 * queue alone; the object's handle belongs to the main thread.
 */
#include "Managers/RemoteConfig/FirebaseRemoteConfigBehaviour.h"

#include <mutex>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "Managers/Core/KitReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Velunor {
namespace {

struct BehaviourState {
  std::mutex mutex;  // guards actionList only
  std::vector<std::function<void()>> actionList;
  engine::Handle<FirebaseRemoteConfigBehaviour> instance;  // main thread
};

BehaviourState& state() {
  static BehaviourState* s = [] {
    auto* created = new BehaviourState();
    // The hook drops waiting actions before it destroys the object, so none of them runs after a
    // reset. The state itself stays allocated and can be used again.
    AddKitResetHook([created] {
      {
        std::lock_guard lock(created->mutex);
        created->actionList.clear();
      }
      if (FirebaseRemoteConfigBehaviour* behaviour = created->instance.get())
        engine::GameObject::DestroyImmediate(&behaviour->gameObject());
      created->instance.reset();
    });
    return created;
  }();
  return *s;
}

}  // namespace

void FirebaseRemoteConfigBehaviour::Initialize() {
  BehaviourState& s = state();
  // The handle is tested, not a flag, so an object the engine has destroyed can be replaced by a
  // later call.
  if (s.instance) return;
  // Nothing is created or remembered here, so Initialize has to be called again once an engine
  // exists.
  if (!engine::Runtime::exists()) {
    spdlog::warn("FirebaseRemoteConfigBehaviour: no engine runs; fetch results wait for one");
    return;
  }
  engine::GameObject& go = engine::GameObject::Create(kObjectName);
  // Keeps the object across scene loads; otherwise the queue would lose its drain with the scene.
  engine::GameObject::DontDestroyOnLoad(go);
  s.instance = &go.addComponent<FirebaseRemoteConfigBehaviour>();
}

FirebaseRemoteConfigBehaviour* FirebaseRemoteConfigBehaviour::Instance() {
  return state().instance.get();
}

void FirebaseRemoteConfigBehaviour::RunOnMainThread(std::function<void()> action) {
  if (!action) return;
  // On the main thread the action runs before this returns, ahead of actions still queued, and its
  // exceptions reach the caller. A queued action's exceptions end in Update's log.
  if (engine::IsMainThread()) {
    action();
    return;
  }
  BehaviourState& s = state();
  std::lock_guard lock(s.mutex);
  s.actionList.push_back(std::move(action));
}

size_t FirebaseRemoteConfigBehaviour::PendingActionCount() {
  BehaviourState& s = state();
  std::lock_guard lock(s.mutex);
  return s.actionList.size();
}

void FirebaseRemoteConfigBehaviour::Update() {
  std::vector<std::function<void()>> actions;
  {
    BehaviourState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.actionList.empty()) return;
    // The swap empties the queue under the lock and lets the actions run without it, so an action
    // may call back into this class without deadlock. What other threads post meanwhile waits for
    // the next Update.
    actions.swap(s.actionList);
  }
  for (auto& action : actions) {
    try {
      action();
    } catch (const std::exception& e) {
      spdlog::error("FirebaseRemoteConfigBehaviour: a posted action failed: {}", e.what());
    }
  }
}

}  // namespace Velunor
