#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin.h"

#include <utility>

#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"

namespace Velunor {

void MAXAdsInitializerPlugin::InvokeAfterInitialize(std::function<void()> action) {
  if (!action) return;
  if (initialized.load()) {
    action();
  } else {
    onInitializedActionList.push_back(std::move(action));
  }
}

void MAXAdsInitializerPlugin::OnInitialized(EEAStatus status) {
  eeaStatus.store(status);
  initialized.store(true);
  MAXAdsModuleBehaviour::RunOnMainThread([this] { runWaitingActions(); });
}

void MAXAdsInitializerPlugin::runWaitingActions() {
  // Taken out first: an action may itself submit work, which then runs at once.
  std::vector<std::function<void()>> actions = std::move(onInitializedActionList);
  onInitializedActionList.clear();
  for (auto& action : actions) action();
}

}  // namespace Velunor
