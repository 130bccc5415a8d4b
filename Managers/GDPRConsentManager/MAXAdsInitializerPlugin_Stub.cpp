/*
 * Logs, then reports ready within the same Initialize call, so nothing waits on an SDK.
 */
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Stub.h"

#include <spdlog/spdlog.h>

namespace Velunor {

void MAXAdsInitializerPlugin_Stub::Initialize() {
  spdlog::debug("MAXAdsInitializerPlugin_Stub: would start the AppLovin SDK");
  OnInitialized(EEAStatus::None);
}

}  // namespace Velunor
