/*
 * Starts the SDK and turns its ready call into the base class's OnInitialized. Initialize hands a
 * listener to the SDK; the SDK later calls Invoke, which reduces the configuration to an
 * EEAStatus. The base class stores that status and releases the queued work.
 */
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Android.h"

#include <spdlog/spdlog.h>

#include "Managers/GDPRConsentManager/MAXAdsAndroidHelper.h"

namespace Velunor {

using engine::android::JavaClass;
using engine::android::JavaObject;

MAXAdsInitializerPlugin_Android::ApppLovinSdkInitializationListener::
    ApppLovinSdkInitializationListener(MAXAdsInitializerPlugin_Android& initializer)
    : JavaProxy("com.applovin.sdk.AppLovinSdk$SdkInitializationListener"),
      initializer(initializer) {}

JavaObject MAXAdsInitializerPlugin_Android::ApppLovinSdkInitializationListener::Invoke(
    const std::string& method, const std::vector<JavaObject>& args) {
  if (method == "onSdkInitialized") {
    // The Java configuration is read here, during the SDK's call, so only a plain enum value
    // passes between threads. A call without arguments gives Unknown.
    const EEAStatus status = args.empty() ? EEAStatus::Unknown : EEAStatusOf(args[0]);
    initializer.OnInitialized(status);
  }
  return {};
}

void MAXAdsInitializerPlugin_Android::Initialize() {
  const JavaObject sdk = MAXAdsAndroidHelper::GetApplovinSdk();
  if (sdk.IsNull()) {
    spdlog::error("MAXAdsInitializerPlugin_Android: no AppLovin SDK instance; ads stay off");
    return;
  }
  const std::string provider =
      JavaClass("com.applovin.sdk.AppLovinMediationProvider").GetStatic<std::string>("MAX");
  sdk.Call<void>("setMediationProvider", provider);
  // Stored before initializeSdk is called, so the listener already has an owner if the SDK reports
  // straight away.
  listener_ = std::make_unique<ApppLovinSdkInitializationListener>(*this);
  sdk.Call<void>("initializeSdk", listener_->Object());
}

EEAStatus MAXAdsInitializerPlugin_Android::EEAStatusOf(const JavaObject& configuration) {
  const JavaObject dialogState = configuration.Call<JavaObject>("getConsentDialogState");
  if (dialogState.IsNull()) return EEAStatus::Unknown;
  const int32_t state = dialogState.Call<int32_t>("ordinal");
  // Compared with ordinals looked up at run time: if APPLIES has ordinal 1 in the loaded SDK, a
  // state of 1 gives InEEA. UNKNOWN matches neither test and falls through to the last return.
  if (state == MAXAdsAndroidHelper::ConsentDialogState_APPLIES()) return EEAStatus::InEEA;
  if (state == MAXAdsAndroidHelper::ConsentDialogState_DOES_NOT_APPLY()) {
    return EEAStatus::OutsideEEA;
  }
  return EEAStatus::Unknown;
}

}  // namespace Velunor
