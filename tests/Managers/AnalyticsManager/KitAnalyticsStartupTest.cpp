// The analytics side of the kit as the application starts it: the ad manager with the MAX
// module, then the analytics manager with the Firebase module and the tracking manager with
// the Adjust module, all on their desktop parts, with the consent decision before or after
// them. What the Firebase part would have sent is read from its debug log.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/MAXAds/MAXAdsModule.h"
#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/FirebaseAnalytics/Firebase.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsModule.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/GeneratedScripts/AdCategory.h"
#include "Managers/TrackingManager/AdjustModule.h"
#include "Managers/TrackingManager/TrackingManager.h"
#include "engine/core/Log.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using namespace Velunor;

class KitAnalyticsStartupTest : public ::testing::TestWithParam<bool> {
 protected:
  KitTestEnvironment env;
};

int Count(const engine::LogCapture& log, const std::string& text) {
  int n = 0;
  for (const std::string& line : log.lines()) n += line.find(text) != std::string::npos;
  return n;
}

TEST_P(KitAnalyticsStartupTest, ReportsReachFirebaseOnceConsentIsKnown) {
  const bool consentFirst = GetParam();
  engine::LogCapture log;
  if (consentFirst) GDPRConsentManager::Initialize();
  AdManager* ads = ModuleManagerBase<AdManager, AdModule>::Initialize<MAXAdsModule>();
  AnalyticsManager* analytics =
      MultiModuleManagerBase<AnalyticsManager,
                             AnalyticsModule>::Initialize<FirebaseAnalyticsModule>();
  MultiModuleManagerBase<TrackingManager, TrackingModule>::Initialize<AdjustModule>();
  ASSERT_EQ(AnalyticsManager::Instance(), analytics);
  EXPECT_TRUE(Firebase::IsInitialized());

  analytics->LogStartLevel("001");
  if (!consentFirst) {
    EXPECT_EQ(Count(log, "Firebase analytics (stub): event"), 0) << "held until the decision";
    EXPECT_EQ(Count(log, "Adjust (stub): attribution listener"), 0);
    GDPRConsentManager::Initialize();
  }
  // The SDK reports an interstitial opening on a thread of its own (ads exist only once the
  // ad manager has the decision).
  std::thread sdk([ads] { ads->InterstitialAdListener.InvokeAdOpening(AdCategory::Interstitial); });
  sdk.join();
  env.PassRealTime(2);
  analytics->LogAchieveLevel("001");

  EXPECT_EQ(Count(log, "Firebase analytics (stub): collection enabled"), 1);
  EXPECT_EQ(Count(log, "user property install_version=\"0.1.0\""), 1);
  EXPECT_EQ(Count(log, "user property install_time=\"2024010100\""), 1);
  EXPECT_EQ(Count(log, "event level_start level=\"001\""), 1);
  EXPECT_EQ(Count(log, "event ad_impression ad_type=\"Interstitial\""), 1);
  EXPECT_EQ(Count(log, "event ad_impression_inter"), 1);
  EXPECT_EQ(Count(log, "event level_end level=\"001\", time=2"), 1);
  EXPECT_EQ(Count(log, "Adjust (stub): tracking enabled"), 1);
  EXPECT_EQ(Count(log, "Adjust (stub): attribution listener registered"), 1);
}

INSTANTIATE_TEST_SUITE_P(ConsentOrder, KitAnalyticsStartupTest, ::testing::Bool(),
                         [](const auto& info) {
                           return info.param ? "ConsentFirst" : "ConsentLast";
                         });

}  // namespace
