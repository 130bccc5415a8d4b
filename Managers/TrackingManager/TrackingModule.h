#pragma once
// What an install-attribution vendor implements behind TrackingManager. SetPrivacyStatus
// switches its tracking on or off; SetOnConversion hands it the callback to call with the
// network name of each attribution the vendor reports, possibly on another thread.
#include <functional>
#include <string>

#include "Managers/Core/GDPRPrivacyModule.h"
#include "Managers/Core/ManagerModule.h"

namespace Velunor {

class TrackingModule : public ManagerModule, public GDPRPrivacyModule {
 public:
  using ConversionCallback = std::function<void(const std::string& network)>;
  virtual void SetOnConversion(ConversionCallback onConversion) = 0;
};

}  // namespace Velunor
