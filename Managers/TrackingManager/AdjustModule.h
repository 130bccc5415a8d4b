#pragma once
// The Adjust tracking module: hands the tracking switch and the conversion callback to its
// platform part. Pause, resume and quit need nothing.
#include <memory>

#include "Managers/TrackingManager/AdjustPlugin.h"
#include "Managers/TrackingManager/TrackingModule.h"

namespace Velunor {

class AdjustModule : public TrackingModule {
 public:
  // With the platform's plugin.
  AdjustModule();
  // With a given plugin (other platforms, tests).
  explicit AdjustModule(std::unique_ptr<AdjustPlugin> plugin);

  void SetOnConversion(ConversionCallback onConversion) override;
  void OnInitialize() override;
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool status) override;

 private:
  std::unique_ptr<AdjustPlugin> plugin;
};

}  // namespace Velunor
