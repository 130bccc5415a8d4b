#pragma once
// The hidden engine object "~MAXAdsModuleBehaviour" that brings work from the SDK's
// threads back to the engine's main thread, and owns the MAX module's frame routines.
//
// Guarantees:
// - RunOnMainThread runs the action at once when called on the main thread; from any other
//   thread it queues the action under a lock, and the component runs the queued actions
//   once per frame (in its Update), in posting order, outside the lock;
// - StartRoutineOnMainThread starts the routine on the main thread (at once there, else at
//   the next drain) and keeps it until it finishes; destroying the object cancels it;
// - Initialize creates the object when none is alive; it survives scene changes.
// Actions posted while no object exists wait for the next one.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/task/Task.h"

namespace Velunor {

class MAXAdsModuleBehaviour : public engine::Component {
 public:
  static constexpr const char* kObjectName = "~MAXAdsModuleBehaviour";
  using Routine = std::function<engine::task::Task<>()>;

  static void Initialize();
  // The live component, or nullptr. Main thread.
  static MAXAdsModuleBehaviour* Instance();

  // Any thread.
  static void RunOnMainThread(std::function<void()> action);
  // Any thread. The routine is called (and so starts) on the main thread only.
  static void StartRoutineOnMainThread(Routine routine);
  // Actions waiting for the main thread.
  static size_t PendingActionCount();

  size_t runningRoutineCount() const { return routines_.size(); }

 protected:
  void Update() override;

 private:
  void startRoutine(const Routine& routine);
  void pruneRoutines();

  std::vector<engine::task::Task<>> routines_;
};

}  // namespace Velunor
