#pragma once
// The ad module backed by AppLovin MAX. One SDK ad object per configured category; the
// categories marked AutoLoad load as soon as the SDK is ready; interstitials and rewarded
// videos reload after each showing, and a failed load of an auto-loaded one is retried
// every 3 s of real time, without limit. Banner operations wait until the SDK is ready
// (in order); full-screen loads and shows go to the platform part at once.
//
// Load and show callbacks are kept per category until the matching event; a second
// request for a category replaces the first callback, which is then never called. The
// callback maps are shared with the SDK's thread under one lock; callbacks run outside it.
// Requests come on the main thread; events may come on any thread.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Managers/AdManager/AdModule.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin.h"
#include "engine/rx/Subscription.h"
#include "engine/task/Task.h"

namespace Velunor {

class MAXAdsModule : public AdModule {
 public:
  static constexpr double kRetryWaitSeconds = 3.0;

  MAXAdsModule();
  ~MAXAdsModule() override;

  void OnInitialize() override;
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool status) override;

  void LoadBannerAd(AdCategory category, AdLoadCallback callback) override;
  void ShowBannerAd(AdCategory category) override;
  void HideBannerAd(AdCategory category) override;
  void ShowBannerBack(AdCategory category, engine::Color color) override;
  void HideBannerBack(AdCategory category) override;
  void SetBannerAdListener(AdListener* adListener) override;
  void SetBannerAdPosition(AdCategory category, BannerAdPosition position) override;
  void SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) override;
  void LoadInterstitialAd(AdCategory category, AdLoadCallback callback) override;
  void ShowInterstitialAd(AdCategory category, InterstitialAdCallback callback) override;
  void SetInterstitialAdListener(AdListener* adListener) override;
  bool IsInterstitialAdLoaded(AdCategory category) override;
  void LoadRewardBasedVideoAd(AdCategory category, AdLoadCallback callback) override;
  void ShowRewardBasedVideoAd(AdCategory category, RewardedAdCallback callback) override;
  void SetRewardBasedVideoAdListener(VideoAdListener* adListener) override;
  bool IsRewardBasedVideoAdLoaded(AdCategory category) override;
  BannerViewSize GetBannerViewSize(AdCategory category) override;
  std::optional<AdUnitConfig> GetAdUnitConfig(AdCategory adCategory) override;
  std::vector<AdCategory> GetAdCategories(AdType adType) override;

  void ShowMediationDebugger();

  MAXAdsPlugin& Plugin() { return *plugin; }

 private:
  void subscribeHandlers();
  void onLoaded(AdListener* parent, AdCategory category);
  void onFailedToLoad(AdListener* parent, AdType adType, AdCategory category,
                      const std::string& message);
  void onInterstitialClosed(AdCategory category);
  void onRewardedClosed(AdCategory category);
  void onRewarded(AdCategory category);
  // Removes and calls the category's pending load callback, if any.
  void takeLoadCallback(AdCategory category, bool success);
  bool isAutoLoad(AdCategory category);
  engine::task::Task<> loadInterstitialAdWithWait(AdCategory category, double waitTime);
  engine::task::Task<> loadRewardBasedVideoAdWithWait(AdCategory category, double waitTime);

  std::unique_ptr<MAXAdsPlugin> plugin;
  std::atomic<AdListener*> parentBannerAdListener{nullptr};
  std::atomic<AdListener*> parentInterstitialAdListener{nullptr};
  std::atomic<VideoAdListener*> parentRewardedVideoAdListener{nullptr};

  std::mutex lock_;  // guards the four maps below
  std::map<AdCategory, AdLoadCallback> onLoadedCallbackDict;
  std::map<AdCategory, InterstitialAdCallback> onClosedCallbackDict;
  std::map<AdCategory, RewardedAdCallback> onVideoClosedCallbackDict;
  std::map<AdCategory, bool> videoRewardedDict;

  std::vector<engine::rx::Subscription> pluginSubscriptions;
};

}  // namespace Velunor
