#pragma once
// The kit's single entry point for advertising. It applies the kit's rules before every
// request and forwards what passes to its module:
// - ad types and categories can be switched off (DisableAds) for the life of the process;
//   switched-off banner loads, shows and strips are ignored, switched-off full-screen
//   requests fail at once (callback false);
// - until the consent decision is known the manager is not initialised: banner requests
//   are remembered per category and only the latest state is replayed once, in the order
//   load, show, strip, position; full-screen requests fail at once;
// - interstitials are at least AppConfig.AdManager.InterstitialAdIntervalTimeSec apart,
//   counted from initialisation and from the end of each interstitial (and of each
//   rewarded video when UpdateIntervalWhenPlayingVideoAd);
// - while a full-screen ad plays the background music is paused (AudioMute, and only when
//   an audio manager runs); impressions and clicks are reported to analytics when an
//   analytics manager runs.
// Public operations run on the main thread. The three listeners may raise their events on
// the SDK's thread.
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Managers/AdManager/AdListener.h"
#include "Managers/AdManager/AdModule.h"
#include "Managers/AdManager/VideoAdListener.h"
#include "Managers/AdManager/WaitingBannerStatus.h"
#include "Managers/Core/ModuleManagerBase.h"
#include "engine/rx/Subscription.h"

namespace Velunor {

class AdManager : public ModuleManagerBase<AdManager, AdModule> {
 public:
  AdManager() = default;
  ~AdManager() override;

  AdListener BannerAdListener;
  AdListener InterstitialAdListener;
  VideoAdListener RewardBasedVideoAdListener;

  // Nothing before initialisation.
  std::optional<AdUnitConfig> GetAdUnitConfig(AdCategory adCategory);
  void LoadBannerAd(AdCategory category, AdLoadCallback callback = nullptr);
  void ShowBannerAd(AdCategory category);
  void HideBannerAd(AdCategory category);
  void SetBannerAdPosition(AdCategory category, BannerAdPosition position);
  void SetBannerAdPosition(AdCategory category, int32_t x, int32_t y);
  void ShowBannerBack(AdCategory category, engine::Color color);
  // With the colour last given to ShowBannerBack (white at first).
  void ShowBannerBack(AdCategory category);
  void HideBannerBack(AdCategory category);
  void LoadInterstitialAd(AdCategory category, AdLoadCallback callback = nullptr);
  void ShowInterstitial(AdCategory category, InterstitialAdCallback callback = nullptr);
  // The interstitial interval starts now.
  void UpdateInterstitialIntervalTime();
  bool IsInterstitialAdLoaded(AdCategory category);
  void LoadRewardBasedVideoAd(AdCategory category, AdLoadCallback callback = nullptr);
  void ShowRewardBasedVideoAd(AdCategory category, RewardedAdCallback callback = nullptr);
  bool IsRewardBasedVideoAdLoaded(AdCategory category);
  // Switching banners off hides them at once; switching back on shows nothing again.
  void DisableAds(const std::vector<AdType>& adTypes);
  void DisableAds(const std::vector<AdCategory>& adCategories);
  void EnableAds(const std::vector<AdType>& adTypes);
  void EnableAds(const std::vector<AdCategory>& adCategories);
  BannerViewSize GetBannerViewSize(AdCategory category);

  void OnInitialize() override;

  bool IsInitialized() const { return initialized; }
  // Start of the current interstitial interval, in Clock ticks.
  int64_t PrevAdShowTime() const { return prevAdShowTime; }

 protected:
  // Waits for the consent decision, then initialises (module, OnInitialize, pause/resume
  // registration) and tells the module the decision.
  void init() override;

 private:
  bool isSwitchedOff(AdType adType, AdCategory category) const;
  bool canShowInterstitialAd(AdCategory category) const;
  bool canShowRewardedVideolAd(AdCategory category) const;
  WaitingBannerStatus& remember(AdCategory category);
  void subscribeAnalytics(AdListener& listener, AdType adType);

  bool initialized = false;
  std::set<AdType> disableAdTypes;
  std::set<AdCategory> disableAdCategories;
  int64_t prevAdShowTime = 0;
  engine::Color bannerBackColor{1, 1, 1, 1};
  // In insertion order.
  std::vector<std::pair<AdCategory, WaitingBannerStatus>> waitingBannerStatusDict;
  std::vector<engine::rx::Subscription> analyticsSubscriptions;
};

}  // namespace Velunor
