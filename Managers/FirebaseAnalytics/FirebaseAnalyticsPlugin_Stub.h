#pragma once
// Desktop stand-in for the Firebase Analytics SDK: sends nothing, and writes what it would
// have sent to the debug log.
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin.h"

namespace Velunor {

class FirebaseAnalyticsPlugin_Stub : public FirebaseAnalyticsPlugin {
 public:
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;
  void SetUserProperty(const std::string& name, const std::string& property) override;
  void SetUserId(const std::string& userId) override;
  void SetInstallSource(const std::string& installSource) override;
  void OnInitialize() override {}
  void SetPrivacyStatus(bool status) override;
};

}  // namespace Velunor
