/*
 * Each report becomes a debug log line instead of a call to an SDK, and the methods here use no
 * member data. Plain events and the install source go through the more general methods, so their
 * lines have the same form.
 */
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin_Stub.h"

#include <spdlog/spdlog.h>

namespace Velunor {

void FirebaseAnalyticsPlugin_Stub::LogEvent(const std::string& name) { LogEvent(name, {}); }

void FirebaseAnalyticsPlugin_Stub::LogEvent(const std::string& name,
                                            const std::vector<AnalyticsParameter>& parameters) {
  // Leaves before the text is built, so events cost no string work when debug logging is off.
  if (!spdlog::should_log(spdlog::level::debug)) return;
  std::string text;
  for (const AnalyticsParameter& p : parameters) {
    // The text is empty only before the first parameter: parameters printed as a and b give " a,
    // b", which follows the event name directly.
    text += text.empty() ? " " : ", ";
    text += p.ToString();
  }
  spdlog::debug("Firebase analytics (stub): event {}{}", name, text);
}

void FirebaseAnalyticsPlugin_Stub::SetUserProperty(const std::string& name,
                                                   const std::string& property) {
  spdlog::debug("Firebase analytics (stub): user property {}=\"{}\"", name, property);
}

void FirebaseAnalyticsPlugin_Stub::SetUserId(const std::string& userId) {
  spdlog::debug("Firebase analytics (stub): user id \"{}\"", userId);
}

void FirebaseAnalyticsPlugin_Stub::SetInstallSource(const std::string& installSource) {
  SetUserProperty("install_source", installSource);
}

void FirebaseAnalyticsPlugin_Stub::SetPrivacyStatus(bool status) {
  spdlog::debug("Firebase analytics (stub): collection {}", status ? "enabled" : "disabled");
}

}  // namespace Velunor
