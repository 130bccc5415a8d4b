#pragma once
// The platform part that shows AppLovin's consent dialog. onComplete runs on the main
// thread with the user's answer.
#include <functional>

#include "Managers/Core/KitEnums.h"

namespace Velunor {

class GDPRConsentMAXAdsPlugin {
 public:
  virtual ~GDPRConsentMAXAdsPlugin() = default;
  virtual void ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete) = 0;
};

}  // namespace Velunor
