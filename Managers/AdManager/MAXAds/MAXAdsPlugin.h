#pragma once
// The platform part of the MAX ads module: the SDK-specific work (Android through the Java
// bridge; a stub elsewhere). The module creates the three listeners and subscribes to them;
// the part raises the SDK's ad events on them through adListenerInvoker, from whatever
// thread the SDK uses.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Managers/AdManager/AdListener.h"
#include "Managers/AdManager/AdModule.h"
#include "Managers/AdManager/VideoAdListener.h"
#include "Managers/Config/AppConfig.h"
#include "Managers/GeneratedScripts/AdCategory.h"
#include "engine/core/Math.h"

namespace Velunor {

class MAXAdsModule;

class MAXAdsPlugin {
 public:
  enum class CallbackType : int32_t {
    AdLoaded = 0,
    AdFailedToLoad = 1,
    AdOpening = 2,
    AdClosed = 3,
    AdLeavingApplication = 4,
    AdRewarded = 5
  };

  // The failure messages the listeners receive.
  static constexpr const char* kBannerLoadFailed = "Failed to load banner ad.";
  static constexpr const char* kInterstitialLoadFailed = "Failed to load interstitial ad.";
  static constexpr const char* kRewardedLoadFailed = "Failed to load rewarded video ad";

  virtual ~MAXAdsPlugin() = default;

  MAXAdsModule* Module = nullptr;
  std::unique_ptr<AdListener> BannerAdListener;
  std::unique_ptr<AdListener> InterstitialAdListener;
  std::unique_ptr<VideoAdListener> RewardedVideoAdListener;

  virtual void Initialize() = 0;
  virtual void InitializeAd(AdCategory category, const MAXAdsAdUnitConfig& adUnitConfig) = 0;
  virtual void LoadBannerAd(AdCategory category) = 0;
  virtual void ShowBannerAd(AdCategory category) = 0;
  virtual void HideBannerAd(AdCategory category) = 0;
  virtual void ShowBannerBack(AdCategory category, engine::Color color) = 0;
  virtual void HideBannerBack(AdCategory category) = 0;
  virtual void SetBannerAdPosition(AdCategory category, BannerAdPosition position) = 0;
  virtual void SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) = 0;
  virtual void LoadInterstitialAd(AdCategory category) = 0;
  virtual void ShowInterstitialAd(AdCategory category) = 0;
  virtual bool IsInterstitialAdLoaded(AdCategory category) = 0;
  virtual void LoadRewardBasedVideoAd(AdCategory category) = 0;
  virtual void ShowRewardBasedVideoAd(AdCategory category) = 0;
  virtual bool IsRewardBasedVideoAdLoaded(AdCategory category) = 0;
  virtual void SetPrivacyStatus(bool status) = 0;
  virtual void ShowMediationDebugger() = 0;
  virtual BannerViewSize GetBannerViewSize(AdCategory category) = 0;

  std::optional<MAXAdsAdUnitConfig> GetAdUnitConfig(AdCategory adCategory) const;
  std::vector<AdCategory> GetAdCategories(AdType adType) const;

 protected:
  // Raises one event on the listener of `adType`; AdRewarded only for rewarded videos.
  void adListenerInvoker(AdCategory adCategory, AdType adType, CallbackType callbackType);
};

}  // namespace Velunor
