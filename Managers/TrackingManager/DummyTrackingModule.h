#pragma once
// The tracking module of builds without an attribution service: every operation does
// nothing, so OnConversion is never raised.
#include "Managers/TrackingManager/TrackingModule.h"

namespace Velunor {

class DummyTrackingModule : public TrackingModule {
 public:
  void SetOnConversion(ConversionCallback) override {}
  void OnInitialize() override {}
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool) override {}
  // Belongs to no interface; kept for callers written against it.
  void OnConversion() {}
};

}  // namespace Velunor
