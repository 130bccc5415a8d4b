#pragma once
// The platform part behind FirebaseAnalyticsModule: hands events, user properties, the user
// identifier and the collection switch to the Firebase Analytics SDK. LogEvent and
// SetUserProperty may be called from threads other than the main thread.
#include <string>
#include <vector>

#include "Managers/AnalyticsManager/AnalyticsParameter.h"

namespace Velunor {

class FirebaseAnalyticsPlugin {
 public:
  virtual ~FirebaseAnalyticsPlugin() = default;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name,
                        const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& property) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetInstallSource(const std::string& installSource) = 0;
  virtual void OnInitialize() = 0;
  virtual void SetPrivacyStatus(bool status) = 0;
};

}  // namespace Velunor
