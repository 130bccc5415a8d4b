/*
 * Defers the work on the modules to the consent callback, which sets their privacy status before
 * linking them to conversions.
 */
#include "Managers/TrackingManager/TrackingManager.h"

#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"

namespace Velunor {

void TrackingManager::init() {
  MultiModuleManagerBase::init();
  GDPRConsentManager::RegisterConsentedCallback([this](bool status) { onConsent(status); });
}

void TrackingManager::onConsent(bool status) {
  for (TrackingModule* module : Modules) module->SetPrivacyStatus(status);
  // Subscribed here, so it runs after whoever subscribed before the decision.
  OnConversion.Subscribe([](const std::string& network) {
    // Looked up at each attribution, so an absent manager only skips the record.
    if (AnalyticsManager* analytics = AnalyticsManager::Instance())
      analytics->SetInstallSource(network);
  });
  // Follows the subscription above so that the snapshot includes it.
  for (TrackingModule* module : Modules) module->SetOnConversion(OnConversion.Snapshot());
}

}  // namespace Velunor
