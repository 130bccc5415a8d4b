/*
 * Fetches AppLovin's Java objects and enum ordinals through the bridge. The getters build on one
 * another: the variable service comes from the SDK instance, which is obtained with the current
 * activity.
 */
#include "Managers/GDPRConsentManager/MAXAdsAndroidHelper.h"

#include "Managers/Platform/AndroidPlayer.h"

namespace Velunor {
namespace {

using engine::android::JavaClass;
using engine::android::JavaObject;

// Looks the constant up by name and asks the loaded enum for its ordinal, which in Java is its
// position in the declaration. Callers therefore depend on the names and not on fixed numbers.
int32_t consentDialogStateOrdinal(const char* constant) {
  const JavaClass states("com.applovin.sdk.AppLovinSdkConfiguration$ConsentDialogState");
  return states.GetStatic<JavaObject>(constant).Call<int32_t>("ordinal");
}

}  // namespace

JavaObject MAXAdsAndroidHelper::GetCurrentActivity() { return AndroidPlayer::CurrentActivity(); }

JavaObject MAXAdsAndroidHelper::GetApplovinSdk() {
  return JavaClass("com.applovin.sdk.AppLovinSdk")
      .CallStatic<JavaObject>("getInstance", GetCurrentActivity());
}

JavaObject MAXAdsAndroidHelper::GetApplovinVariableService() {
  return GetApplovinSdk().Call<JavaObject>("getVariableService");
}

int32_t MAXAdsAndroidHelper::ConsentDialogState_UNKNOWN() {
  return consentDialogStateOrdinal("UNKNOWN");
}

int32_t MAXAdsAndroidHelper::ConsentDialogState_APPLIES() {
  return consentDialogStateOrdinal("APPLIES");
}

int32_t MAXAdsAndroidHelper::ConsentDialogState_DOES_NOT_APPLY() {
  return consentDialogStateOrdinal("DOES_NOT_APPLY");
}

}  // namespace Velunor
