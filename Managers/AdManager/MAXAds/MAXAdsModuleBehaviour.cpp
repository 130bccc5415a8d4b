/*
 * Collects actions posted from other threads in a locked list and runs them from a component's
 * Update on the main thread. The list lives outside the component, so it exists before the
 * component does and survives its destruction. Routines are started by the same path, but their
 * tasks belong to the component, which drops finished ones each frame.
 */
#include "Managers/AdManager/MAXAds/MAXAdsModuleBehaviour.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/Core/KitReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace Velunor {
namespace {

struct BehaviourState {
  std::mutex mutex;  // guards actionList only
  std::vector<std::function<void()>> actionList;
  engine::Handle<MAXAdsModuleBehaviour> instance;  // main thread
};

BehaviourState& state() {
  // Allocated and not deleted, so a thread that posts during program exit still finds a valid
  // mutex and list.
  static BehaviourState* s = [] {
    auto* created = new BehaviourState();
    AddKitResetHook([created] {
      {
        std::lock_guard lock(created->mutex);
        created->actionList.clear();
      }
      // Destroyed outside the lock, since the object's teardown also destroys its routines and
      // whatever they hold.
      if (MAXAdsModuleBehaviour* behaviour = created->instance.get())
        engine::GameObject::DestroyImmediate(&behaviour->gameObject());
      created->instance.reset();
    });
    return created;
  }();
  return *s;
}

}  // namespace

void MAXAdsModuleBehaviour::Initialize() {
  BehaviourState& s = state();
  // The handle tests false once the object is destroyed, so a later call creates a new one.
  if (s.instance) return;
  if (!engine::Runtime::exists()) {
    spdlog::warn("MAXAdsModuleBehaviour: no engine runs; SDK callbacks wait for one");
    return;
  }
  engine::GameObject& go = engine::GameObject::Create(kObjectName);
  engine::GameObject::DontDestroyOnLoad(go);
  s.instance = &go.addComponent<MAXAdsModuleBehaviour>();
}

MAXAdsModuleBehaviour* MAXAdsModuleBehaviour::Instance() { return state().instance.get(); }

void MAXAdsModuleBehaviour::RunOnMainThread(std::function<void()> action) {
  if (!action) return;
  if (engine::IsMainThread()) {
    action();
    return;
  }
  BehaviourState& s = state();
  std::lock_guard lock(s.mutex);
  s.actionList.push_back(std::move(action));
}

void MAXAdsModuleBehaviour::StartRoutineOnMainThread(Routine routine) {
  if (!routine) return;
  RunOnMainThread([routine = std::move(routine)] {
    // Repeated here because a routine may be requested before anything else has created the
    // object.
    Initialize();
    if (MAXAdsModuleBehaviour* behaviour = Instance()) {
      behaviour->startRoutine(routine);
    } else {
      spdlog::error("MAXAdsModuleBehaviour: no object to run a routine on; it is dropped");
    }
  });
}

size_t MAXAdsModuleBehaviour::PendingActionCount() {
  BehaviourState& s = state();
  std::lock_guard lock(s.mutex);
  return s.actionList.size();
}

void MAXAdsModuleBehaviour::startRoutine(const Routine& routine) {
  try {
    engine::task::Task<> task = routine();
    if (task.IsValid()) routines_.push_back(std::move(task));
  } catch (const std::exception& e) {
    spdlog::error("MAXAdsModuleBehaviour: a routine failed to start: {}", e.what());
  }
  // A routine that finished without suspending is removed now instead of at the next Update.
  pruneRoutines();
}

void MAXAdsModuleBehaviour::pruneRoutines() {
  auto done = std::remove_if(routines_.begin(), routines_.end(), [](engine::task::Task<>& task) {
    if (!task.IsDone()) return false;
    try {
      // Called for its exception: Result rethrows what the routine threw, so the error is logged
      // and the task removed.
      task.Result();
    } catch (const std::exception& e) {
      spdlog::error("MAXAdsModuleBehaviour: a routine ended with an error: {}", e.what());
    }
    return true;
  });
  routines_.erase(done, routines_.end());
}

void MAXAdsModuleBehaviour::Update() {
  std::vector<std::function<void()>> actions;
  {
    BehaviourState& s = state();
    std::lock_guard lock(s.mutex);
    // The swap empties the list in one step. An action that posts from another thread while these
    // run is queued for the next frame.
    actions.swap(s.actionList);
  }
  for (auto& action : actions) {
    try {
      action();
    } catch (const std::exception& e) {
      spdlog::error("MAXAdsModuleBehaviour: a posted action failed: {}", e.what());
    }
  }
  pruneRoutines();
}

}  // namespace Velunor
