#pragma once
// The Firebase Analytics SDK on Android, through the Java bridge. Events go to "logEvent"
// with an "android.os.Bundle" filled in parameter order by the put call of each value's
// kind; user properties, the user id and the collection switch go to the SDK's shared
// "com.google.firebase.analytics.FirebaseAnalytics" object. LogEvent and SetUserProperty
// may be called from any thread once OnInitialize (main thread) has run.
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin.h"
#include "engine/android/Java.h"

namespace Velunor {

class FirebaseAnalyticsPlugin_Android : public FirebaseAnalyticsPlugin {
 public:
  static constexpr const char* kSdkClass = "com.google.firebase.analytics.FirebaseAnalytics";

  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;
  void SetUserProperty(const std::string& name, const std::string& property) override;
  void SetUserId(const std::string& userId) override;
  void SetInstallSource(const std::string& installSource) override;
  void OnInitialize() override;
  void SetPrivacyStatus(bool status) override;

 private:
  // The SDK object; written once by OnInitialize, before any other call reaches the plugin.
  engine::android::JavaObject firebaseAnalytics;
};

}  // namespace Velunor
