/*
 * Answers None before ShowConsentDialog returns, with no dialog; the first-start flow in
 * GDPRConsentManager takes that as no consent.
 */
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Stub.h"

#include <spdlog/spdlog.h>

namespace Velunor {

void GDPRConsentMAXAdsPlugin_Stub::ShowConsentDialog(
    std::function<void(PrivacyStatus)> onComplete) {
  spdlog::debug("GDPRConsentMAXAdsPlugin_Stub: would show the AppLovin consent dialog");
  if (onComplete) onComplete(PrivacyStatus::None);
}

}  // namespace Velunor
