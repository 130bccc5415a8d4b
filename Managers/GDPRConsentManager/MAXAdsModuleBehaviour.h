#pragma once
// The hidden engine object "~MAXAdsModuleBehaviour" that brings work from the SDK's
// threads back to the engine's main thread (see MainThreadBehaviour), and owns the MAX
// module's frame routines:
// - StartRoutineOnMainThread starts the routine on the main thread (at once there, else at
//   the next drain) and keeps it until it finishes; destroying the object cancels it;
#include <functional>
#include <vector>

#include "Managers/Core/MainThreadBehaviour.h"
#include "engine/task/Task.h"

namespace Velunor {

class MAXAdsModuleBehaviour : public MainThreadBehaviour<MAXAdsModuleBehaviour> {
 public:
  static constexpr const char* kObjectName = "~MAXAdsModuleBehaviour";
  using Routine = std::function<engine::task::Task<>()>;

  // Any thread. The routine is called (and so starts) on the main thread only.
  static void StartRoutineOnMainThread(Routine routine);

  MAXAdsModuleBehaviour();

  size_t runningRoutineCount() const { return routines_.size(); }

 protected:
  void Update() override;

 private:
  // Main thread: starts it on the live object, or logs that there is none.
  static void startOnMainThread(const Routine& routine);
  void startRoutine(const Routine& routine);
  void pruneRoutines();

  std::vector<engine::task::Task<>> routines_;
};

}  // namespace Velunor
