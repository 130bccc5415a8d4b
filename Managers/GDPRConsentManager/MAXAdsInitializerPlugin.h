#pragma once
// The platform part that starts the AppLovin SDK, and the queue of work that waits for it.
//
// OnInitialized may be called on any thread (the SDK's): it sets `initialized` and
// `eeaStatus` (both atomic) and posts the run of the waiting actions to the main thread.
// InvokeAfterInitialize is called on the main thread only: once `initialized` is set it runs
// the action at once, before any actions still waiting for the posted run; until then it
// queues the action. Waiting actions run in submission order, once.
#include <atomic>
#include <functional>
#include <vector>

#include "Managers/Core/KitEnums.h"

namespace Velunor {

class MAXAdsInitializerPlugin {
 public:
  virtual ~MAXAdsInitializerPlugin() = default;

  // Starts the SDK; the base does nothing.
  virtual void Initialize() {}

  EEAStatus GetEEAStatus() const { return eeaStatus.load(); }
  bool IsInitialized() const { return initialized.load(); }
  void InvokeAfterInitialize(std::function<void()> action);

 protected:
  // For subclasses, when the SDK reports ready.
  void OnInitialized(EEAStatus status);

 private:
  void runWaitingActions();

  std::atomic<bool> initialized{false};
  std::vector<std::function<void()>> onInitializedActionList;  // main thread only
  std::atomic<EEAStatus> eeaStatus{EEAStatus::None};
};

}  // namespace Velunor
