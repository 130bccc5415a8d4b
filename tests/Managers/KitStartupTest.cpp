// The kit started as the application starts it: the ad manager with the MAX module, then
// analytics and tracking, with the consent manager's start-up before or after them.
//
// The analytics and tracking managers are written elsewhere; until they are part of this
// build, stand-ins with the same bases and the same consent hand-over (initialise at once,
// then register for the decision) take their place.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/MAXAds/MAXAdsModule.h"
#include "Managers/AdManager/MAXAds/MAXAdsModuleBehaviour.h"
#include "Managers/Core/GDPRPrivacyModule.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/Core/MultiModuleManagerBase.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/Managers/KitTestDoubles.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::AdCategory;
using Velunor::GDPRConsentManager;

class StandInModule : public Velunor::ManagerModule, public Velunor::GDPRPrivacyModule {
 public:
  void OnInitialize() override { initialized = true; }
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool status) override { consent.push_back(status); }
  bool initialized = false;
  std::vector<bool> consent;
};
class StandInAnalyticsModule : public StandInModule {};
class StandInTrackingModule : public StandInModule {};

template <class T, class M>
class ConsentQueueingManager : public Velunor::MultiModuleManagerBase<T, M> {
 protected:
  void init() override {
    Velunor::MultiModuleManagerBase<T, M>::init();
    GDPRConsentManager::RegisterConsentedCallback([this](bool consented) {
      for (M* module : this->Modules) module->SetPrivacyStatus(consented);
    });
  }
};
class StandInAnalyticsManager
    : public ConsentQueueingManager<StandInAnalyticsManager, StandInAnalyticsModule> {};
class StandInTrackingManager
    : public ConsentQueueingManager<StandInTrackingManager, StandInTrackingModule> {};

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

TEST_P(KitStartupTest, BannersAreReplayedOnceInterstitialsFailAtOnceAndLoadsAreRetried) {
  const bool consentFirst = GetParam();
  engine::LogCapture log;

  if (consentFirst) GDPRConsentManager::Initialize();
  Velunor::AdManager* ads =
      Velunor::ModuleManagerBase<Velunor::AdManager,
                                 Velunor::AdModule>::Initialize<Velunor::MAXAdsModule>();
  StandInAnalyticsManager::Initialize<StandInAnalyticsModule>();
  StandInTrackingManager::Initialize<StandInTrackingModule>();
  ASSERT_EQ(ads, Velunor::AdManager::Instance());
  RecordingStubPlugin* plugin = RecordingStubPlugin::last;
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(ads->IsInitialized(), consentFirst);
  // The analytics side starts at once, whatever the consent state.
  EXPECT_TRUE(StandInAnalyticsManager::Instance()->Modules[0]->initialized);

  // What the game's ad service does first: a bottom banner over a light grey strip.
  ads->SetBannerAdPosition(AdCategory::Banner, Velunor::BannerAdPosition::Bottom);
  ads->ShowBannerBack(AdCategory::Banner, {0.9f, 0.9f, 0.9f, 1});
  ads->ShowBannerAd(AdCategory::Banner);
  if (!consentFirst) {
    EXPECT_TRUE(plugin->calls.empty());  // nothing reaches the SDK before consent
    GDPRConsentManager::Initialize();
  }

  ASSERT_TRUE(ads->IsInitialized());
  for (const char* call :
       {"Initialize()", "InitializeAd(Banner)", "InitializeAd(Interstitial)",
        "LoadBannerAd(Banner)", "SetBannerAdPosition(Banner, Bottom)", "ShowBannerBack(Banner)",
        "ShowBannerAd(Banner)", "SetPrivacyStatus(true)", "LoadInterstitialAd(Interstitial)"})
    EXPECT_EQ(plugin->Count(call), 1) << call;
  EXPECT_EQ(StandInAnalyticsManager::Instance()->Modules[0]->consent, std::vector<bool>{true});
  EXPECT_EQ(StandInTrackingManager::Instance()->Modules[0]->consent, std::vector<bool>{true});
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
