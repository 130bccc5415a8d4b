#pragma once
// The hidden engine object "~ManagersBehavior" that hands the application's pause, resume
// and quit notifications to every registered manager and module.
//
// The application attaches the kit to its engine when it starts (AttachTo), before its
// managers register: the object, and every hidden object of the kit's managers, lives in
// that engine, and Engine() is what the kit reaches of it (its clock, scheduler and
// preferences). When that engine tears down the kit is detached again until the next
// AttachTo.
//
// Guarantees:
// - the object is created by the first registration (and again by the next registration
//   after it has been destroyed) and survives scene changes;
// - objects are notified in registration order, each once however often it registered;
// - each pass works on a snapshot, so registrations and removals made during a pass take
//   effect from the next pass;
// - before a pause or resume pass, each object's text form is written to the debug log.
// Main thread only.
#include <vector>

#include "Managers/Core/CallbackObject.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Velunor {

class ManagersBehaviour : public engine::Component {
 public:
  static constexpr const char* kObjectName = "~ManagersBehavior";

  // Attaches the kit to `engine`, which from now on holds the kit's hidden objects.
  static void AttachTo(engine::EngineContext& engine);
  // The engine the kit is attached to, or nullptr (before AttachTo, after its teardown).
  static engine::EngineContext* Engine();

  // The live component, or nullptr when none exists.
  static ManagersBehaviour* Instance();

  static void RegisterCallbackObject(CallbackObject* obj);
  static void UnRegisterCallbackObject(CallbackObject* obj);
  // The registered objects in registration order.
  static const std::vector<CallbackObject*>& CallbackObjects();

 protected:
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static void ensureInstance();
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
