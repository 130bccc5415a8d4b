/*
 * Ties the configuration records to their field names in the asset file and keeps the loaded asset
 * in one process-wide cache. AppConfig::Reflect is the root: its members are records with their
 * own Reflect functions, down to the single ad unit. All fields are registered as optional.
 */
#include "Managers/Config/AppConfig.h"

#include "Managers/Config/ConfigCache.h"

namespace Velunor {
namespace {

// Created on the first call; the language lets only one thread run the initialization while others
// wait for it.
ConfigCache<AppConfig>& cache() {
  static auto* const created =
      new ConfigCache<AppConfig>();  // never freed: SDK threads may reach it
  return *created;
}

}  // namespace

// Callers share ownership, so an asset they hold stays alive even after the cache lets go of it.
std::shared_ptr<AppConfig> AppConfig::Instance() { return cache().get(kAssetName); }

void AdjustConfigPlatform::Reflect(engine::content::Fields<AdjustConfigPlatform>& f) {
  f.optional("AppToken", &AdjustConfigPlatform::AppToken);
}

void AdjustConfig::Reflect(engine::content::Fields<AdjustConfig>& f) {
  f.optional("IOS", &AdjustConfig::IOS).optional("Android", &AdjustConfig::Android);
}

// Both times are in seconds; the defaults are 86400 (24 hours) and 300 (5 minutes).
void FirebaseRemoteConfigConfig::Reflect(engine::content::Fields<FirebaseRemoteConfigConfig>& f) {
  f.optional("CacheExpirationSec", &FirebaseRemoteConfigConfig::CacheExpirationSec)
      .optional("CacheExpirationSecDev", &FirebaseRemoteConfigConfig::CacheExpirationSecDev);
}

void AdUnitConfig::Reflect(engine::content::Fields<AdUnitConfig>& f) {
  f.optional("Category", &AdUnitConfig::Category)
      .optional("AdType", &AdUnitConfig::AdType)
      .optional("AdSize", &AdUnitConfig::AdSize)
      .optional("AutoLoad", &AdUnitConfig::AutoLoad);
}

// Lists the four inherited fields again because it does not call AdUnitConfig::Reflect; a field
// added to the base must be added here as well.
void MAXAdsAdUnitConfig::Reflect(engine::content::Fields<MAXAdsAdUnitConfig>& f) {
  f.optional("Category", &MAXAdsAdUnitConfig::Category)
      .optional("AdType", &MAXAdsAdUnitConfig::AdType)
      .optional("AdSize", &MAXAdsAdUnitConfig::AdSize)
      .optional("AutoLoad", &MAXAdsAdUnitConfig::AutoLoad)
      .optional("AdUnitId", &MAXAdsAdUnitConfig::AdUnitId);
}

void MAXAdsConfigPlatform::Reflect(engine::content::Fields<MAXAdsConfigPlatform>& f) {
  f.optional("AdmobAppID", &MAXAdsConfigPlatform::AdmobAppID)
      .optional("AdUnitList", &MAXAdsConfigPlatform::AdUnitList);
}

// Both platform entries are registered, though Current() picks only the Android one.
void MAXAdsConfig::Reflect(engine::content::Fields<MAXAdsConfig>& f) {
  f.optional("IOS", &MAXAdsConfig::IOS)
      .optional("Android", &MAXAdsConfig::Android)
      .optional("AppLovinSdkKey", &MAXAdsConfig::AppLovinSdkKey);
}

void PrivacySettingConfig::Reflect(engine::content::Fields<PrivacySettingConfig>& f) {
  f.optional("GDPREnabled", &PrivacySettingConfig::GDPREnabled)
      .optional("GDPRConsentModuleClass", &PrivacySettingConfig::GDPRConsentModuleClass);
}

void AdManagerConfig::Reflect(engine::content::Fields<AdManagerConfig>& f) {
  f.optional("AudioMute", &AdManagerConfig::AudioMute)
      .optional("InterstitialAdIntervalTimeSec", &AdManagerConfig::InterstitialAdIntervalTimeSec)
      .optional("UpdateIntervalWhenPlayingVideoAd",
                &AdManagerConfig::UpdateIntervalWhenPlayingVideoAd);
}

// A new section needs a member, its own Reflect and a line here; the quoted names are the keys
// used in the file, so changing one means changing the file too.
void AppConfig::Reflect(engine::content::Fields<AppConfig>& f) {
  f.optional("Adjust", &AppConfig::Adjust)
      .optional("FirebaseRemoteConfig", &AppConfig::FirebaseRemoteConfig)
      .optional("MAXAds", &AppConfig::MAXAds)
      .optional("IOSAppID", &AppConfig::IOSAppID)
      .optional("PrivacySetting", &AppConfig::PrivacySetting)
      .optional("AdManager", &AppConfig::AdManager);
}

// Empties the cache but keeps the cache object, so references to it remain valid.
void AppConfig::restoreInitialState() {
  auto& s = cache();
  s.reset();
}

}  // namespace Velunor
