#pragma once
// The kit's configuration asset "AppConfig" (content/resources/AppConfig.json) and the
// records it is made of. Member defaults are those of a newly made asset; the shipped
// values are set in the file. The asset carries vendor keys and ad unit ids: settings that
// are never written to the log. Its asset type is registered as secret, so an error in the
// file names the file and the field but never shows a value.
//
// AppConfig::Instance() loads the asset once and keeps it; it loads it again only when the
// engine has dropped it (Resources::Unload, a cleared cache, a new content root) or it has
// been destroyed. A file that cannot be read is reported once (naming the file and the
// field) and the defaults are used: the kit never fails its callers. The game checks the file
// at start-up and does not start with a broken one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Managers/Core/KitEnums.h"
#include "engine/content/Asset.h"
#include "engine/content/Registry.h"

namespace Velunor {

class AdjustConfigPlatform {
 public:
  std::string AppToken;

  static void Reflect(engine::content::Fields<AdjustConfigPlatform>& f);
};

class AdjustConfig {
 public:
  AdjustConfigPlatform IOS;
  AdjustConfigPlatform Android;

  // The entry of the running platform; this system ships for Android.
  const AdjustConfigPlatform& Current() const { return Android; }
  static void Reflect(engine::content::Fields<AdjustConfig>& f);
};

class FirebaseRemoteConfigConfig {
 public:
  int64_t CacheExpirationSec = 86400;
  int64_t CacheExpirationSecDev = 300;

  static void Reflect(engine::content::Fields<FirebaseRemoteConfigConfig>& f);
};

class AdUnitConfig {
 public:
  // The name of an AdCategory value.
  std::string Category;
  Velunor::AdType AdType = Velunor::AdType::BannerView;
  BannerAdSize AdSize = BannerAdSize::Size_Banner;
  bool AutoLoad = true;

  static void Reflect(engine::content::Fields<AdUnitConfig>& f);
};

class MAXAdsAdUnitConfig : public AdUnitConfig {
 public:
  std::string AdUnitId;

  static void Reflect(engine::content::Fields<MAXAdsAdUnitConfig>& f);
};

class MAXAdsConfigPlatform {
 public:
  std::string AdmobAppID;
  std::vector<MAXAdsAdUnitConfig> AdUnitList;

  static void Reflect(engine::content::Fields<MAXAdsConfigPlatform>& f);
};

class MAXAdsConfig {
 public:
  MAXAdsConfigPlatform IOS;
  MAXAdsConfigPlatform Android;
  std::string AppLovinSdkKey;

  const MAXAdsConfigPlatform& Current() const { return Android; }
  static void Reflect(engine::content::Fields<MAXAdsConfig>& f);
};

class PrivacySettingConfig {
 public:
  bool GDPREnabled = true;
  std::string GDPRConsentModuleClass = "Velunor.GDPRConsentMAXAdsModule";

  static void Reflect(engine::content::Fields<PrivacySettingConfig>& f);
};

class AdManagerConfig {
 public:
  bool AudioMute = true;
  int32_t InterstitialAdIntervalTimeSec = 0;
  bool UpdateIntervalWhenPlayingVideoAd = true;

  static void Reflect(engine::content::Fields<AdManagerConfig>& f);
};

class AppConfig : public engine::Asset {
 public:
  static constexpr const char* kAssetName = "AppConfig";

  AdjustConfig Adjust;
  FirebaseRemoteConfigConfig FirebaseRemoteConfig;
  MAXAdsConfig MAXAds;
  std::string IOSAppID;
  PrivacySettingConfig PrivacySetting;
  AdManagerConfig AdManager;

  static std::shared_ptr<AppConfig> Instance();
  static void Reflect(engine::content::Fields<AppConfig>& f);

 private:
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
