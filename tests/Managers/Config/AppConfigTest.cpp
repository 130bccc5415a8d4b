// The configuration assets: the shipped values the kit relies on, and the cache.
#include <algorithm>
#include <cctype>
#include <set>

#include <gtest/gtest.h>

#include "Managers/Config/AppConfig.h"
#include "Managers/Config/AudioConfig.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::AdType;
using Velunor::AppConfig;

TEST(AppConfigTest, TheShippedConfigurationHasWhatTheKitNeeds) {
  KitTestEnvironment env;
  const std::shared_ptr<AppConfig> config = AppConfig::Instance();
  ASSERT_NE(config, nullptr);

  // Checks only the length and character set of the key, so another key of the same form also
  // passes.
  const std::string& key = config->MAXAds.AppLovinSdkKey;
  EXPECT_EQ(key.size(), 86u);
  // Takes an unsigned char because std::isalnum is undefined for negative values.
  EXPECT_TRUE(std::all_of(key.begin(), key.end(),
                          [](unsigned char c) { return std::isalnum(c) || c == '-'; }));

  // Both platforms must list the banner first and the interstitial second, each under its own unit
  // id.
  for (const auto* platform : {&config->MAXAds.IOS, &config->MAXAds.Android}) {
    // Stops the test before the two indexed reads below if the list has another length.
    ASSERT_EQ(platform->AdUnitList.size(), 2u);
    const auto& banner = platform->AdUnitList[0];
    const auto& interstitial = platform->AdUnitList[1];
    EXPECT_EQ(banner.Category, "Banner");
    EXPECT_EQ(banner.AdType, AdType::BannerView);
    EXPECT_EQ(interstitial.Category, "Interstitial");
    EXPECT_EQ(interstitial.AdType, AdType::Interstitial);
    EXPECT_TRUE(banner.AutoLoad && interstitial.AutoLoad);
    EXPECT_FALSE(banner.AdUnitId.empty());
    EXPECT_NE(banner.AdUnitId, interstitial.AdUnitId);
  }
  EXPECT_TRUE(config->PrivacySetting.GDPREnabled);
  EXPECT_EQ(config->PrivacySetting.GDPRConsentModuleClass, "Velunor.GDPRConsentMAXAdsModule");
  EXPECT_TRUE(config->AdManager.AudioMute);
  EXPECT_EQ(config->AdManager.InterstitialAdIntervalTimeSec, 0);
  // Compares addresses: on the desktop Current() refers to the Android section itself, not to an
  // equal copy.
  EXPECT_EQ(&config->MAXAds.Current(), &config->MAXAds.Android);
  EXPECT_EQ(&config->Adjust.Current(), &config->Adjust.Android);

  const std::shared_ptr<Velunor::AudioConfig> audio = Velunor::AudioConfig::Instance();
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->CreateAudioListener);
  EXPECT_TRUE(audio->BGM.AudioList.empty());
  EXPECT_TRUE(audio->SE.AudioList.empty());
}

TEST(AppConfigTest, MissingFieldsKeepTheDefaultsOfANewAsset) {
  KitTestEnvironment env;
  // The empty object still creates one ad unit, so the defaults of a list element are tested along
  // with those of the sections that are absent.
  env.WriteAppConfig(R"({"type": "AppConfig", "MAXAds": {"Android": {"AdUnitList": [{}]}}})");
  const std::shared_ptr<AppConfig> config = AppConfig::Instance();
  const Velunor::MAXAdsAdUnitConfig& unit = config->MAXAds.Android.AdUnitList.at(0);
  EXPECT_EQ(unit.Category, "");
  EXPECT_EQ(unit.AdType, AdType::BannerView);
  EXPECT_EQ(unit.AdSize, Velunor::BannerAdSize::Size_Banner);
  EXPECT_TRUE(unit.AutoLoad);
  // In seconds: one day, and five minutes for the Dev value.
  EXPECT_EQ(config->FirebaseRemoteConfig.CacheExpirationSec, 86400);
  EXPECT_EQ(config->FirebaseRemoteConfig.CacheExpirationSecDev, 300);
  EXPECT_TRUE(config->PrivacySetting.GDPREnabled);
  EXPECT_EQ(config->PrivacySetting.GDPRConsentModuleClass, "Velunor.GDPRConsentMAXAdsModule");
  EXPECT_TRUE(config->AdManager.AudioMute);
  EXPECT_TRUE(config->AdManager.UpdateIntervalWhenPlayingVideoAd);
}

TEST(AppConfigTest, InstanceLoadsOnceAndAgainOnlyAfterTheEngineDroppedTheAsset) {
  KitTestEnvironment env;
  const std::shared_ptr<AppConfig> first = AppConfig::Instance();
  // Makes sure the shipped value is not 30, so that reading 30 later proves the changed file was
  // loaded.
  EXPECT_FALSE(first->AdManager.InterstitialAdIntervalTimeSec == 30);

  // A changed file is not read again while the asset stays loaded...
  env.WriteAppConfig(
      R"({"type": "AppConfig", "AdManager": {"InterstitialAdIntervalTimeSec": 30}})");
  // The same pointer means no new load took place.
  EXPECT_EQ(AppConfig::Instance(), first);
  EXPECT_EQ(env.engine().resources().UnloadUnusedAssets(), 0);  // the cache keeps it in use
  EXPECT_EQ(AppConfig::Instance(), first);

  // ...but is once the engine has unloaded it.
  env.engine().resources().Unload(typeid(AppConfig), "AppConfig");
  const std::shared_ptr<AppConfig> second = AppConfig::Instance();
  // The test still holds the first asset, so its memory cannot be reused and different pointers
  // really mean different objects.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->AdManager.InterstitialAdIntervalTimeSec, 30);
  EXPECT_EQ(AppConfig::Instance(), second);
}

// Covers a value of the wrong type, an unknown enum name, an unknown section and JSON that is cut
// off. The last has no field to name, so only the file name is expected.
TEST(AppConfigTest, ABrokenFileIsReportedWithFileAndFieldAndTheDefaultsAreUsed) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {R"({"type": "AppConfig", "AdManager": {"AudioMute": "yes"}})", "AudioMute"},
      {R"({"type": "AppConfig", "MAXAds": {"Android": {"AdUnitList": [{"AdType": "Video"}]}}})",
       "AdType"},
      {R"({"type": "AppConfig", "PrivacySettings": {}})", "PrivacySettings"},
      {R"({"type": "AppConfig", )", "AppConfig.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new environment for each case, so that the configuration cached by the previous one is not
    // returned.
    KitTestEnvironment env;
    env.WriteAppConfig(c.text);
    // Created after the environment, so messages from its setup do not count towards the single
    // expected line.
    engine::LogCapture log;
    const std::shared_ptr<AppConfig> config = AppConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->AdManager.AudioMute);
    // In the ad unit case the list was partly readable, yet none of it is kept: one bad field
    // discards the whole file.
    EXPECT_TRUE(config->MAXAds.Android.AdUnitList.empty());
    // Exactly one message, checked first because the lines below read the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("AppConfig.json")) << log.lines()[0];
    EXPECT_TRUE(log.contains(c.field)) << log.lines()[0];
    AppConfig::Instance();  // reported once, not at every use
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

}  // namespace
