#pragma once
// The Adjust SDK on Android, through the Java bridge. The SDK itself is started by the kit's
// Android activity class, not here. SetPrivacyStatus is Adjust's tracking switch
// ("setEnabled"); SetOnConversion registers a listener with the kit's AdjustActivity, which
// calls it with the network of each attribution, on a thread of the Android side's choosing:
// the conversion callback runs on that thread. Each registered listener stays alive as long
// as the plugin.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Managers/TrackingManager/AdjustPlugin.h"
#include "engine/android/Java.h"

namespace Velunor {

class AdjustPlugin_Android : public AdjustPlugin {
 public:
  // The kit's Android package for Adjust: the activity that starts the SDK and reports
  // attributions, and the listener interface it reports to.
  static constexpr const char* kActivityClass = "com.velunor.kit.adjust.AdjustActivity";
  static constexpr const char* kListenerInterface =
      "com.velunor.kit.adjust.AdjustAttributionChangedListener";
  static constexpr const char* kSdkClass = "com.adjust.sdk.Adjust";

  // The bridge object handed to AdjustActivity.
  class AdjustAttributionChangedListener final : public engine::android::JavaProxy {
   public:
    explicit AdjustAttributionChangedListener(TrackingModule::ConversionCallback action);
    // "onAttributionChanged"(network): the action with the network, if there is one.
    engine::android::JavaObject Invoke(
        const std::string& method, const std::vector<engine::android::JavaObject>& args) override;

   private:
    const TrackingModule::ConversionCallback onAttributionChangedAction;
  };

  void OnInitialize() override {}
  void SetOnConversion(TrackingModule::ConversionCallback onConversion) override;
  void SetPrivacyStatus(bool status) override;

 private:
  // Not a field of the Adjust contract: the Java side keeps calling the listeners, so their
  // C++ halves must outlive the registration.
  std::mutex mutex;
  std::vector<std::unique_ptr<AdjustAttributionChangedListener>> listeners;
};

}  // namespace Velunor
