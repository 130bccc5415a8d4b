/*
 * The list of objects to notify is kept in process-wide state, apart from the engine component
 * that receives the notifications, so registrations outlast the component. Registering creates the
 * component when an engine is attached and none is live; the component's pause, resume and quit
 * methods then walk a copy of the list. Objects registered while no engine is attached stay in the
 * list and are served once a later registration creates the component.
 */
#include "Managers/Core/ManagersBehaviour.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace Velunor {
namespace {

struct BehaviourState {
  std::vector<CallbackObject*> callbackObjects;
  engine::Handle<ManagersBehaviour> instance;
  // Cleared as the engine tears down (the object's OnDestroy), so it never dangles.
  engine::EngineContext* engine = nullptr;
};

BehaviourState& state() {
  static auto* const created = new BehaviourState();  // never freed: SDK threads may reach it
  return *created;
}

}  // namespace

ManagersBehaviour* ManagersBehaviour::Instance() { return state().instance.get(); }

void ManagersBehaviour::AttachTo(engine::EngineContext& engine) {
  BehaviourState& s = state();
  if (s.engine == &engine && s.instance) return;
  // The old object is destroyed before the engine pointer changes. The registered objects are
  // kept, but no new component exists until the next registration.
  if (ManagersBehaviour* old = s.instance.get())
    engine::GameObject::DestroyImmediate(&old->gameObject());
  s.instance.reset();
  s.engine = &engine;
}

engine::EngineContext* ManagersBehaviour::Engine() { return state().engine; }

void ManagersBehaviour::ensureInstance() {
  BehaviourState& s = state();
  if (s.instance) return;
  if (!s.engine) {
    spdlog::warn(
        "ManagersBehaviour: the kit runs on no engine; pause and quit notifications are not "
        "forwarded");
    return;
  }
  engine::GameObject& go = engine::GameObject::Create(*s.engine, kObjectName);
  engine::GameObject::DontDestroyOnLoad(go);
  s.instance = &go.addComponent<ManagersBehaviour>();
}

void ManagersBehaviour::RegisterCallbackObject(CallbackObject* obj) {
  // Comes before the null check and the duplicate check, so even a repeated registration brings
  // back a destroyed component.
  ensureInstance();
  if (!obj) return;
  auto& list = state().callbackObjects;
  if (std::find(list.begin(), list.end(), obj) == list.end()) list.push_back(obj);
}

void ManagersBehaviour::UnRegisterCallbackObject(CallbackObject* obj) {
  auto& list = state().callbackObjects;
  list.erase(std::remove(list.begin(), list.end(), obj), list.end());
}

const std::vector<CallbackObject*>& ManagersBehaviour::CallbackObjects() {
  return state().callbackObjects;
}

void ManagersBehaviour::OnApplicationPause(bool paused) {
  for (CallbackObject* obj : std::vector<CallbackObject*>(state().callbackObjects))
    spdlog::debug("ManagersBehaviour: {} {}", paused ? "pause" : "resume", obj->ToString());
  // A fresh snapshot: logging may not change the list, but a callback of this pass may.
  const std::vector<CallbackObject*> snapshot = state().callbackObjects;
  // An object unregistered by an earlier callback of this pass is still called, so it must stay
  // alive until the pass ends.
  for (CallbackObject* obj : snapshot) {
    if (paused) {
      obj->OnPause();
    } else {
      obj->OnResume();
    }
  }
}

void ManagersBehaviour::OnApplicationQuit() {
  const std::vector<CallbackObject*> snapshot = state().callbackObjects;
  for (CallbackObject* obj : snapshot) obj->OnQuit();
}

void ManagersBehaviour::OnDestroy() {
  BehaviourState& s = state();
  // Losing only the object keeps the engine, so a new component can be made on it. The address
  // check covers an old engine torn down after AttachTo has moved on: the new engine's pointer
  // stays.
  if (context().runtime().isTearingDown() && s.engine == &context()) s.engine = nullptr;
}

void ManagersBehaviour::restoreInitialState() {
  auto& s = state();
  s.callbackObjects.clear();
  if (ManagersBehaviour* behaviour = s.instance.get())
    engine::GameObject::DestroyImmediate(&behaviour->gameObject());
  s.instance.reset();
  s.engine = nullptr;
}

}  // namespace Velunor
