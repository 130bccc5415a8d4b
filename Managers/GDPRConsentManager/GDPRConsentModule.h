#pragma once
// What the consent manager needs from a vendor: start it, learn whether the user is in the
// European Economic Area, and show the vendor's consent dialog. Callbacks run on the main
// thread.
#include <functional>

#include "Managers/Core/KitEnums.h"

namespace Velunor {

class GDPRConsentModule {
 public:
  virtual ~GDPRConsentModule() = default;

  virtual void Initialize() = 0;
  virtual void GetEEAStatus(std::function<void(EEAStatus)> callback) = 0;
  virtual void ShowConsentDialog(std::function<void(PrivacyStatus)> onComplete) = 0;
};

}  // namespace Velunor
