#pragma once
// An ad module without any SDK: every load and show fails at once, nothing is ever
// loaded, banners have no size, and no ad unit is configured beyond the defaults.
#include "Managers/AdManager/AdModule.h"

namespace Velunor {

class DummyAdModule : public AdModule {
 public:
  void OnInitialize() override {}
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool) override {}

  void LoadBannerAd(AdCategory category, AdLoadCallback callback) override;
  void ShowBannerAd(AdCategory) override {}
  void HideBannerAd(AdCategory) override {}
  void ShowBannerBack(AdCategory, engine::Color) override {}
  void HideBannerBack(AdCategory) override {}
  void SetBannerAdListener(AdListener*) override {}
  void SetBannerAdPosition(AdCategory, BannerAdPosition) override {}
  void SetBannerAdPosition(AdCategory, int32_t, int32_t) override {}
  void LoadInterstitialAd(AdCategory category, AdLoadCallback callback) override;
  void ShowInterstitialAd(AdCategory category, InterstitialAdCallback callback) override;
  void SetInterstitialAdListener(AdListener*) override {}
  bool IsInterstitialAdLoaded(AdCategory) override { return false; }
  void LoadRewardBasedVideoAd(AdCategory category, AdLoadCallback callback) override;
  void ShowRewardBasedVideoAd(AdCategory category, RewardedAdCallback callback) override;
  void SetRewardBasedVideoAdListener(VideoAdListener*) override {}
  bool IsRewardBasedVideoAdLoaded(AdCategory) override { return false; }
  BannerViewSize GetBannerViewSize(AdCategory) override { return {}; }
  // A new AdUnitConfig with the asset defaults (empty category, BannerView, Size_Banner,
  // auto-load on).
  std::optional<AdUnitConfig> GetAdUnitConfig(AdCategory) override { return AdUnitConfig{}; }
  std::vector<AdCategory> GetAdCategories(AdType) override { return {}; }
};

}  // namespace Velunor
