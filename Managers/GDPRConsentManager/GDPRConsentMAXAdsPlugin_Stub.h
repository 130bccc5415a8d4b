#pragma once
// Consent dialog part for builds without the SDK: answers None at once.
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin.h"

namespace Velunor {

class GDPRConsentMAXAdsPlugin_Stub : public GDPRConsentMAXAdsPlugin {
 public:
  void ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete) override;
};

}  // namespace Velunor
