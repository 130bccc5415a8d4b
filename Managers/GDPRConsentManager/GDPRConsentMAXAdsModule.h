#pragma once
// The consent module backed by the AppLovin SDK: starting it starts the SDK (through
// MAXAdsInitializer), the EEA status is the one the SDK reported once ready, and the dialog
// is the SDK's (through the platform part).
#include <memory>

#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin.h"
#include "Managers/GDPRConsentManager/GDPRConsentModule.h"

namespace Velunor {

class GDPRConsentMAXAdsModule : public GDPRConsentModule {
 public:
  GDPRConsentMAXAdsModule();
  ~GDPRConsentMAXAdsModule() override;

  void Initialize() override;
  void GetEEAStatus(std::function<void(EEAStatus)> callback) override;
  void ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete) override;

 private:
  std::unique_ptr<GDPRConsentMAXAdsPlugin> plugin;
};

}  // namespace Velunor
