#pragma once
// What every analytics vendor implements behind AnalyticsManager. The manager calls these
// only after the consent decision (SetPrivacyStatus comes first, exactly once), in the order
// the reports were made. Ad impressions and clicks and the install source may arrive on
// threads other than the main thread, so implementations must accept calls from any thread.
#include <string>
#include <vector>

#include "Managers/AnalyticsManager/AnalyticsParameter.h"
#include "Managers/Core/GDPRPrivacyModule.h"
#include "Managers/Core/IAPMetadata.h"
#include "Managers/Core/KitEnums.h"
#include "Managers/Core/ManagerModule.h"

namespace Velunor {

class AnalyticsModule : public ManagerModule, public GDPRPrivacyModule {
 public:
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name,
                        const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void LogStartLevel(const std::string& level) = 0;
  // `time`: seconds from the level's start, or 0 when the start was not for this level.
  virtual void LogAchieveLevel(const std::string& level, double time) = 0;
  virtual void LogAdImpression(AdType adType) = 0;
  virtual void LogAdClick(AdType adType) = 0;
  virtual void LogPurchase(const IAPMetadata& iapMetadata) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& property) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetInstallSource(const std::string& installSource) = 0;
};

}  // namespace Velunor
