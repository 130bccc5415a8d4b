#pragma once
// Desktop stand-in for the Adjust SDK: no tracking and no attribution, so the conversion
// callback is never called. Writes what it is told to the debug log.
#include "Managers/TrackingManager/AdjustPlugin.h"

namespace Velunor {

class AdjustPlugin_Stub : public AdjustPlugin {
 public:
  void OnInitialize() override {}
  void SetOnConversion(TrackingModule::ConversionCallback onConversion) override;
  void SetPrivacyStatus(bool status) override;
};

}  // namespace Velunor
