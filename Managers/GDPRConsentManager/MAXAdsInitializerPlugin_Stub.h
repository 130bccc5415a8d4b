#pragma once
// The initializer part for builds without the SDK: reports ready at once with EEA status
// None, so waiting work runs at once and the consent decision follows the saved answer.
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin.h"

namespace Velunor {

class MAXAdsInitializerPlugin_Stub : public MAXAdsInitializerPlugin {
 public:
  void Initialize() override;
};

}  // namespace Velunor
