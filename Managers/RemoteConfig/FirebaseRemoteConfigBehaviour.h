#pragma once
// The hidden engine object "~FirebaseRemoteConfigBehaviour" that brings the Firebase SDK's
// fetch results from its threads to the engine's main thread.
//
// Guarantees:
// - RunOnMainThread runs the action at once when called on the main thread; from any other
//   thread it appends it to a list under a lock, and the component runs the listed actions
//   once per frame (in its Update), in posting order, each exactly once, outside the lock;
// - an action that throws is logged and does not stop the ones after it;
// - Initialize creates the object when none is alive; it survives scene changes. Actions
//   posted while no object exists wait for the next one.
#include <cstddef>
#include <functional>

#include "engine/core/Component.h"

namespace Velunor {

class FirebaseRemoteConfigBehaviour : public engine::Component {
 public:
  static constexpr const char* kObjectName = "~FirebaseRemoteConfigBehaviour";

  // Main thread.
  static void Initialize();
  // The live component, or nullptr. Main thread.
  static FirebaseRemoteConfigBehaviour* Instance();

  // Any thread.
  static void RunOnMainThread(std::function<void()> action);
  // Actions waiting for the main thread. Any thread.
  static size_t PendingActionCount();

 protected:
  void Update() override;
};

}  // namespace Velunor
