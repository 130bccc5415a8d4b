/*
 * Reports are forwarded to a Java SDK object. OnInitialize fetches that object and stores it;
 * events, user properties and the user id use the stored handle and are dropped with a warning
 * while it is null. The collection switch does not depend on the handle and fetches the object on
 * each call.
 */
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin_Android.h"

#include <spdlog/spdlog.h>

#include "Managers/Platform/AndroidPlayer.h"

namespace Velunor {

using engine::android::JavaClass;
using engine::android::JavaObject;

namespace {

// The SDK's getInstance needs an Android context, and the current activity serves as one.
JavaObject SdkInstance() {
  return JavaClass(FirebaseAnalyticsPlugin_Android::kSdkClass)
      .CallStatic<JavaObject>("getInstance", AndroidPlayer::CurrentActivity());
}

}  // namespace

void FirebaseAnalyticsPlugin_Android::OnInitialize() {
  firebaseAnalytics = SdkInstance();
  // A null result is logged once here and not retried; each later report then logs its own
  // warning.
  if (firebaseAnalytics.IsNull())
    spdlog::error("Firebase analytics (Android): {}.getInstance gave no object; nothing is sent",
                  kSdkClass);
}

// The empty list still produces a Bundle, so the SDK gets an empty one and not null.
void FirebaseAnalyticsPlugin_Android::LogEvent(const std::string& name) { LogEvent(name, {}); }

void FirebaseAnalyticsPlugin_Android::LogEvent(const std::string& name,
                                               const std::vector<AnalyticsParameter>& parameters) {
  if (firebaseAnalytics.IsNull()) {
    spdlog::warn("Firebase analytics (Android): event {} before the SDK object; dropped", name);
    return;
  }
  const JavaObject bundle("android.os.Bundle");
  for (const AnalyticsParameter& p : parameters) {
    // A Bundle keeps the Java type of each value, so the put method must match the kind: a double
    // time of 12.5 goes through putDouble, a level text through putString. A repeated name
    // replaces the earlier value.
    switch (p.Type()) {
      case AnalyticsParameter::ValueType::Int:
        bundle.Call("putInt", p.Name(), p.IntValue());
        break;
      case AnalyticsParameter::ValueType::Long:
        bundle.Call("putLong", p.Name(), p.LongValue());
        break;
      case AnalyticsParameter::ValueType::Double:
        bundle.Call("putDouble", p.Name(), p.DoubleValue());
        break;
      case AnalyticsParameter::ValueType::String:
        bundle.Call("putString", p.Name(), p.StringValue());
        break;
    }
  }
  firebaseAnalytics.Call("logEvent", name, bundle);
}

void FirebaseAnalyticsPlugin_Android::SetUserProperty(const std::string& name,
                                                      const std::string& property) {
  if (firebaseAnalytics.IsNull()) {
    spdlog::warn("Firebase analytics (Android): user property {} before the SDK object; dropped",
                 name);
    return;
  }
  firebaseAnalytics.Call("setUserProperty", name, property);
}

void FirebaseAnalyticsPlugin_Android::SetUserId(const std::string& userId) {
  if (firebaseAnalytics.IsNull()) {
    spdlog::warn("Firebase analytics (Android): user id before the SDK object; dropped");
    return;
  }
  firebaseAnalytics.Call("setUserId", userId);
}

// Sent as an ordinary user property, so it shares that method's null check and is dropped under
// the name "install_source".
void FirebaseAnalyticsPlugin_Android::SetInstallSource(const std::string& installSource) {
  SetUserProperty("install_source", installSource);
}

void FirebaseAnalyticsPlugin_Android::SetPrivacyStatus(bool status) {
  // Asked afresh, not the stored handle: the switch must reach the SDK even if initialisation
  // had found no object.
  SdkInstance().Call("setAnalyticsCollectionEnabled", status);
}

}  // namespace Velunor
