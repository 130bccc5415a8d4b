#pragma once
// The platform part behind AdjustModule: the Adjust SDK's tracking switch and its
// attribution notifications (the SDK itself is started by the platform, not here).
#include "Managers/TrackingManager/TrackingModule.h"

namespace Velunor {

class AdjustPlugin {
 public:
  virtual ~AdjustPlugin() = default;
  virtual void OnInitialize() = 0;
  virtual void SetOnConversion(TrackingModule::ConversionCallback onConversion) = 0;
  virtual void SetPrivacyStatus(bool status) = 0;
};

}  // namespace Velunor
