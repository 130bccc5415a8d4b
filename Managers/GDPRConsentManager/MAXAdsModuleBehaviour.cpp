#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace Velunor {

namespace {
// Routines running at once: the ad retries, one per ad type at most.
constexpr size_t kRoutinesReserved = 4;
}  // namespace

MAXAdsModuleBehaviour::MAXAdsModuleBehaviour() { routines_.reserve(kRoutinesReserved); }

void MAXAdsModuleBehaviour::StartRoutineOnMainThread(Routine routine) {
  if (!routine) return;
  // On the main thread it starts here, as the posted action would, without one to make: a
  // failed ad load is retried this way every few seconds for as long as the game runs.
  if (RunsPostedActionsAtOnce()) {
    startOnMainThread(routine);
    return;
  }
  RunOnMainThread([routine = std::move(routine)] { startOnMainThread(routine); });
}

void MAXAdsModuleBehaviour::startOnMainThread(const Routine& routine) {
  Initialize();
  if (MAXAdsModuleBehaviour* behaviour = Instance()) {
    behaviour->startRoutine(routine);
  } else {
    spdlog::error("MAXAdsModuleBehaviour: no object to run a routine on; it is dropped");
  }
}

void MAXAdsModuleBehaviour::startRoutine(const Routine& routine) {
  try {
    engine::task::Task<> task = routine();
    if (task.IsValid()) routines_.push_back(std::move(task));
  } catch (const std::exception& e) {
    spdlog::error("MAXAdsModuleBehaviour: a routine failed to start: {}", e.what());
  }
  pruneRoutines();
}

void MAXAdsModuleBehaviour::pruneRoutines() {
  auto done = std::remove_if(routines_.begin(), routines_.end(), [](engine::task::Task<>& task) {
    if (!task.IsDone()) return false;
    try {
      task.Result();
    } catch (const std::exception& e) {
      spdlog::error("MAXAdsModuleBehaviour: a routine ended with an error: {}", e.what());
    }
    return true;
  });
  routines_.erase(done, routines_.end());
}

void MAXAdsModuleBehaviour::Update() {
  drainActions();
  pruneRoutines();
}

}  // namespace Velunor
