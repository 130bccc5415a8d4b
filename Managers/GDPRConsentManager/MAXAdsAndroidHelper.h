#pragma once
// Ways into the AppLovin SDK through the Java bridge, shared by the Android parts of the ads,
// consent and remote configuration code. Every value is looked up at each call (the SDK
// instance is the SDK's own singleton), so nothing here caches Java state. Any thread.
#include <cstdint>

#include "engine/android/Java.h"

namespace Velunor {

class MAXAdsAndroidHelper {
 public:
  // The activity the engine's Android player runs in (AndroidPlayer).
  static engine::android::JavaObject GetCurrentActivity();
  // com.applovin.sdk.AppLovinSdk.getInstance(activity).
  static engine::android::JavaObject GetApplovinSdk();
  static engine::android::JavaObject GetApplovinVariableService();

  // Ordinals of com.applovin.sdk.AppLovinSdkConfiguration$ConsentDialogState's constants.
  static int32_t ConsentDialogState_UNKNOWN();
  static int32_t ConsentDialogState_APPLIES();
  static int32_t ConsentDialogState_DOES_NOT_APPLY();
};

}  // namespace Velunor
