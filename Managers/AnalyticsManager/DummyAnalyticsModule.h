/*
 * Fills the analytics module's place with empty bodies, so AnalyticsManager can deliver to it as
 * to any other module, with no special case for a missing service.
 */
#pragma once
// The analytics module of builds without an analytics service: every operation does nothing.
#include "Managers/AnalyticsManager/AnalyticsModule.h"

namespace Velunor {

// A pure virtual function added to AnalyticsModule needs an empty override here too, or this class
// becomes abstract and cannot be created.
class DummyAnalyticsModule : public AnalyticsModule {
 public:
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
  void LogStartLevel(const std::string&) override {}
  void LogAchieveLevel(const std::string&, double) override {}
  void LogAdImpression(AdType) override {}
  void LogAdClick(AdType) override {}
  void LogPurchase(const IAPMetadata&) override {}
  void SetUserProperty(const std::string&, const std::string&) override {}
  void SetUserId(const std::string&) override {}
  void SetInstallSource(const std::string&) override {}
  void OnInitialize() override {}
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  // The consent decision is ignored, as there is no collection to turn on or off.
  void SetPrivacyStatus(bool) override {}
};

}  // namespace Velunor
