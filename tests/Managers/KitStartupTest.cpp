// The kit started as the application starts it: the ad manager with the MAX module, the
// analytics manager with the Firebase module and the tracking manager with the Adjust
// module, with the consent manager's start-up before or after them. What the desktop parts
// would have sent is read from their debug log.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/MAXAds/MAXAdsModule.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"
#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/Core/MultiModuleManagerBase.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsModule.h"
#include "Managers/TrackingManager/AdjustModule.h"
#include "Managers/TrackingManager/TrackingManager.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/Managers/KitTestDoubles.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::AdCategory;
using Velunor::GDPRConsentManager;

bool HasRootNamed(engine::Engine& engine, const std::string& name) {
  for (engine::GameObject* go : engine.scenes().persistentScene().rootObjects())
    if (go->name() == name) return true;
  return false;
}

class KitStartupTest : public ::testing::TestWithParam<bool> {
 protected:
  KitStartupTest() {
    Velunor::OverridePlatformPartsForTests(
        {.maxAdsPlugin = [] { return std::make_unique<RecordingStubPlugin>(); }});
  }
  KitTestEnvironment env;
};

TEST_P(KitStartupTest, BannersReplayOnceInterstitialsFailAtOnceLevelReportsWaitInOrder) {
  const bool consentFirst = GetParam();
  engine::LogCapture log;

  if (consentFirst) GDPRConsentManager::Initialize();
  Velunor::AdManager* ads =
      Velunor::ModuleManagerBase<Velunor::AdManager,
                                 Velunor::AdModule>::Initialize<Velunor::MAXAdsModule>();
  Velunor::AnalyticsManager* analytics =
      Velunor::MultiModuleManagerBase<Velunor::AnalyticsManager, Velunor::AnalyticsModule>::Initialize<
          Velunor::FirebaseAnalyticsModule>();
  Velunor::MultiModuleManagerBase<Velunor::TrackingManager, Velunor::TrackingModule>::Initialize<
      Velunor::AdjustModule>();
  ASSERT_EQ(ads, Velunor::AdManager::Instance());
  RecordingStubPlugin* plugin = RecordingStubPlugin::last;
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(ads->IsInitialized(), consentFirst);
  ASSERT_EQ(analytics, Velunor::AnalyticsManager::Instance());

  // What the game's ad service does first: a bottom banner over a light grey strip.
  ads->SetBannerAdPosition(AdCategory::Banner, Velunor::BannerAdPosition::Bottom);
  ads->ShowBannerBack(AdCategory::Banner, {0.9f, 0.9f, 0.9f, 1});
  ads->ShowBannerAd(AdCategory::Banner);
  // What the game's analytics service reports around a stage. Made before the decision when
  // consent comes last, the reports wait and reach the module afterwards, in order, with the
  // level time measured when the completion was reported, not when it was delivered.
  auto reportStage = [&] {
    analytics->LogStartLevel("001");
    env.PassRealTime(2);
    analytics->LogAchieveLevel("001");
    analytics->LogStartLevel("002");
  };
  if (!consentFirst) {
    reportStage();
    EXPECT_TRUE(plugin->calls.empty());  // nothing reaches the SDK before consent
    EXPECT_FALSE(log.contains("Firebase analytics (stub): event"));
    env.PassRealTime(5);
    GDPRConsentManager::Initialize();
  }
  ASSERT_TRUE(ads->IsInitialized());
  for (const char* call :
       {"Initialize()", "InitializeAd(Banner)", "InitializeAd(Interstitial)",
        "LoadBannerAd(Banner)", "SetBannerAdPosition(Banner, Bottom)", "ShowBannerBack(Banner)",
        "ShowBannerAd(Banner)", "SetPrivacyStatus(true)", "LoadInterstitialAd(Interstitial)"})
    EXPECT_EQ(plugin->Count(call), 1) << call;
  EXPECT_TRUE(HasRootNamed(env.engine(), "~ManagersBehavior"));
  EXPECT_TRUE(HasRootNamed(env.engine(), "~MAXAdsModuleBehaviour"));

  // The desktop part never has an interstitial: the answer is false, at once.
  std::vector<bool> answers;
  ads->ShowInterstitial(AdCategory::Interstitial,
                        [&](AdCategory, bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{false});

  // Its loads fail, and the auto-loaded interstitial is asked for again every 3 s.
  env.engine().runFrames(300);  // frames alone: the fake real-time clock stands still
  EXPECT_EQ(plugin->Count("LoadInterstitialAd(Interstitial)"), 1);
  env.PassRealTime(2.9);
  EXPECT_EQ(plugin->Count("LoadInterstitialAd(Interstitial)"), 1);
  env.PassRealTime(0.1);
  EXPECT_EQ(plugin->Count("LoadInterstitialAd(Interstitial)"), 2);
  for (int i = 0; i < 5; ++i) env.PassRealTime(3);
  EXPECT_EQ(plugin->Count("LoadInterstitialAd(Interstitial)"), 7);
  EXPECT_EQ(plugin->Count("LoadBannerAd(Banner)"), 1);  // banners are not retried

  if (consentFirst) reportStage();  // after the retry checks: it lets real time pass
  const std::vector<std::string> levelEvents = [&] {
    std::vector<std::string> events;
    for (const std::string& line : log.lines())
      if (line.find("Firebase analytics (stub): event level_") != std::string::npos) events.push_back(line);
    return events;
  }();
  ASSERT_EQ(levelEvents.size(), 3u);
  EXPECT_NE(levelEvents[0].find("level_start level=\"001\""), std::string::npos);
  EXPECT_NE(levelEvents[1].find("level_end level=\"001\", time=2"), std::string::npos);
  EXPECT_NE(levelEvents[2].find("level_start level=\"002\""), std::string::npos);
  EXPECT_TRUE(log.contains("Firebase analytics (stub): collection enabled"));
  EXPECT_TRUE(log.contains("Adjust (stub): tracking enabled"));


  // Pausing reaches the managers and their modules.
  env.engine().runtime().sendApplicationPause(true);
  EXPECT_TRUE(log.contains("pause Velunor::AdManager"));
  EXPECT_TRUE(log.contains("pause Velunor::MAXAdsModule"));

  // What the stub would have sent is in the debug log; the configured secrets never are.
  EXPECT_TRUE(log.contains("would load the interstitial of category Interstitial"));
  const std::shared_ptr<Velunor::AppConfig> config = Velunor::AppConfig::Instance();
  for (const std::string& secret :
       {config->MAXAds.AppLovinSdkKey, config->MAXAds.Android.AdUnitList[0].AdUnitId,
        config->MAXAds.Android.AdUnitList[1].AdUnitId, config->Adjust.Android.AppToken})
    EXPECT_FALSE(log.contains(secret)) << secret;
}

INSTANTIATE_TEST_SUITE_P(ConsentOrder, KitStartupTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? "ConsentBeforeManagers" : "ConsentAfterManagers";
});

}  // namespace
