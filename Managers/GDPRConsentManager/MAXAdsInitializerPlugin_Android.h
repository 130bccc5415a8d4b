#pragma once
// The initializer part on Android: sets the "MAX" mediation provider on the AppLovin SDK,
// then starts it with a listener. When the SDK reports (on its own thread), the EEA status
// is derived from the configuration's consent dialog state (APPLIES: InEEA, DOES_NOT_APPLY:
// OutsideEEA, anything else: Unknown) and the waiting work is moved to the main thread.
#include <memory>

#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin.h"
#include "engine/android/Java.h"

namespace Velunor {

class MAXAdsInitializerPlugin_Android : public MAXAdsInitializerPlugin {
 public:
  // Implements com.applovin.sdk.AppLovinSdk$SdkInitializationListener.
  class ApppLovinSdkInitializationListener : public engine::android::JavaProxy {
   public:
    explicit ApppLovinSdkInitializationListener(MAXAdsInitializerPlugin_Android& initializer);
    engine::android::JavaObject Invoke(
        const std::string& method, const std::vector<engine::android::JavaObject>& args) override;

   private:
    MAXAdsInitializerPlugin_Android& initializer;
  };

  void Initialize() override;

  // The EEA status of an SDK configuration object.
  static EEAStatus EEAStatusOf(const engine::android::JavaObject& configuration);

 private:
  // Lives as long as the part: the SDK keeps the Java side.
  std::unique_ptr<ApppLovinSdkInitializationListener> listener_;
};

}  // namespace Velunor
