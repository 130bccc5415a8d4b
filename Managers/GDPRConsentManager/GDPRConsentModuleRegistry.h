#pragma once
// The consent-module classes that configuration may name in
// PrivacySetting.GDPRConsentModuleClass, by their qualified class names. The registry holds
// one entry, "Velunor.GDPRConsentMAXAdsModule".
#include <memory>
#include <string_view>

#include "Managers/GDPRConsentManager/GDPRConsentModule.h"

namespace Velunor {

class GDPRConsentModuleRegistry {
 public:
  // A new instance of the named class, or nullptr when the registry does not hold the name.
  static std::unique_ptr<GDPRConsentModule> Create(std::string_view className);
  static bool Contains(std::string_view className);
};

}  // namespace Velunor
