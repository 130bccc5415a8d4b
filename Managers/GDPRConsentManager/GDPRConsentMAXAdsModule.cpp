/*
 * Sends consent requests to two places: starting and the EEA status go to the process-wide
 * MAXAdsInitializer, and the dialog goes to the platform part this object owns.
 */
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsModule.h"

#include <utility>

#include "Managers/GDPRConsentManager/GDPRConsentPlatformParts.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"

namespace Velunor {

GDPRConsentMAXAdsModule::GDPRConsentMAXAdsModule() : plugin(CreateGDPRConsentMAXAdsPlugin()) {}
GDPRConsentMAXAdsModule::~GDPRConsentMAXAdsModule() = default;

void GDPRConsentMAXAdsModule::Initialize() { MAXAdsInitializer::Initialize(); }

void GDPRConsentMAXAdsModule::GetEEAStatus(std::function<void(EEAStatus)> callback) {
  MAXAdsInitializer::InvokeAfterInitialize([callback = std::move(callback)] {
    // The status is read when the action runs, not when it is queued, so it is the one stored by
    // OnInitialized.
    if (callback) callback(MAXAdsInitializer::GetEEAStatus());
  });
}

void GDPRConsentMAXAdsModule::ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete) {
  plugin->ShowConsentDialog(std::move(onComplete));
}

}  // namespace Velunor
