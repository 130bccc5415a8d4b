#pragma once
// The Firebase analytics module: turns the kit's analytics reports into Firebase events with
// fixed names and parameters and hands them, with user properties, the user identifier and
// the collection switch, to its platform part.
//
// Events: "level_start" {level}; "level_end" {level, time}; "ad_impression" / "ad_click"
// {ad_type}, each followed by a per-type event without parameters ("..._banner", "..._inter",
// "..._reward"; none for an unknown type); "purchase" {content_id, content_type = "inapp",
// price, quantity = 1, currency}. A refused consent switches collection off in the SDK, but
// reports are still handed on. Keeps no state of its own, so any thread may report.
#include <memory>
#include <string>
#include <vector>

#include "Managers/AnalyticsManager/AnalyticsModule.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin.h"

namespace Velunor {

class FirebaseAnalyticsModule : public AnalyticsModule {
 public:
  // With the platform's plugin.
  FirebaseAnalyticsModule();
  // With a given plugin (other platforms, tests).
  explicit FirebaseAnalyticsModule(std::unique_ptr<FirebaseAnalyticsPlugin> plugin);

  // The "ad_type" text: the AdType value's name, or its decimal digits when it has none.
  static std::string AdTypeName(AdType adType);

  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;
  void LogStartLevel(const std::string& level) override;
  void LogAchieveLevel(const std::string& level, double time) override;
  void LogAdImpression(AdType adType) override;
  void LogAdClick(AdType adType) override;
  void LogPurchase(const IAPMetadata& iapMetadata) override;
  void SetUserProperty(const std::string& name, const std::string& property) override;
  void SetUserId(const std::string& userId) override;
  void SetInstallSource(const std::string& installSource) override;
  void OnInitialize() override;
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool status) override;

 private:
  std::unique_ptr<FirebaseAnalyticsPlugin> plugin;
};

}  // namespace Velunor
