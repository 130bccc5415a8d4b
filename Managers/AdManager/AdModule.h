#pragma once
// The advertising service a vendor module implements behind AdManager. Load and show
// results come through callbacks (any may be empty); show callbacks come on the main
// thread, load results and listener events possibly on the SDK's thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Managers/Config/AppConfig.h"
#include "Managers/Core/GDPRPrivacyModule.h"
#include "Managers/Core/KitEnums.h"
#include "Managers/Core/ManagerModule.h"
#include "Managers/GeneratedScripts/AdCategory.h"
#include "engine/core/Math.h"

namespace Velunor {

class AdListener;
class VideoAdListener;

// (category, success)
using AdLoadCallback = std::function<void(AdCategory, bool)>;
// (category, success): the interstitial has been closed (true) or could not be shown.
using InterstitialAdCallback = std::function<void(AdCategory, bool)>;
// (category, success, rewarded)
using RewardedAdCallback = std::function<void(AdCategory, bool, bool)>;

// A banner's size in density-independent pixels.
struct BannerViewSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const BannerViewSize&, const BannerViewSize&) = default;
};

class AdModule : public ManagerModule, public GDPRPrivacyModule {
 public:
  virtual void LoadBannerAd(AdCategory category, AdLoadCallback callback) = 0;
  virtual void ShowBannerAd(AdCategory category) = 0;
  virtual void HideBannerAd(AdCategory category) = 0;
  virtual void ShowBannerBack(AdCategory category, engine::Color color) = 0;
  virtual void HideBannerBack(AdCategory category) = 0;
  virtual void SetBannerAdListener(AdListener* adListener) = 0;
  virtual void SetBannerAdPosition(AdCategory category, BannerAdPosition position) = 0;
  virtual void SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) = 0;
  virtual void LoadInterstitialAd(AdCategory category, AdLoadCallback callback) = 0;
  virtual void ShowInterstitialAd(AdCategory category, InterstitialAdCallback callback) = 0;
  virtual void SetInterstitialAdListener(AdListener* adListener) = 0;
  virtual bool IsInterstitialAdLoaded(AdCategory category) = 0;
  virtual void LoadRewardBasedVideoAd(AdCategory category, AdLoadCallback callback) = 0;
  virtual void ShowRewardBasedVideoAd(AdCategory category, RewardedAdCallback callback) = 0;
  virtual void SetRewardBasedVideoAdListener(VideoAdListener* adListener) = 0;
  virtual bool IsRewardBasedVideoAdLoaded(AdCategory category) = 0;
  virtual BannerViewSize GetBannerViewSize(AdCategory category) = 0;
  // The configured ad unit of the category; nothing when none is configured.
  virtual std::optional<AdUnitConfig> GetAdUnitConfig(AdCategory adCategory) = 0;
  virtual std::vector<AdCategory> GetAdCategories(AdType adType) = 0;
};

}  // namespace Velunor
