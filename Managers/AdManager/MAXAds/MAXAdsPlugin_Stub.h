#pragma once
// The MAX part for builds without the SDK: every load fails at once, every show ends at
// once (closed), nothing is ever loaded, banners have no size, all else does nothing. What
// a real part would have asked of the SDK is written to the debug log (by category; ad unit
// ids and keys never).
#include "Managers/AdManager/MAXAds/MAXAdsPlugin.h"

namespace Velunor {

class MAXAdsPlugin_Stub : public MAXAdsPlugin {
 public:
  void Initialize() override {}
  void InitializeAd(AdCategory category, const MAXAdsAdUnitConfig& adUnitConfig) override;
  void LoadBannerAd(AdCategory category) override;
  void ShowBannerAd(AdCategory category) override;
  void HideBannerAd(AdCategory category) override;
  void ShowBannerBack(AdCategory category, engine::Color color) override;
  void HideBannerBack(AdCategory category) override;
  void SetBannerAdPosition(AdCategory category, BannerAdPosition position) override;
  void SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) override;
  void LoadInterstitialAd(AdCategory category) override;
  void ShowInterstitialAd(AdCategory category) override;
  bool IsInterstitialAdLoaded(AdCategory) override { return false; }
  void LoadRewardBasedVideoAd(AdCategory category) override;
  void ShowRewardBasedVideoAd(AdCategory category) override;
  bool IsRewardBasedVideoAdLoaded(AdCategory) override { return false; }
  void SetPrivacyStatus(bool status) override;
  void ShowMediationDebugger() override {}
  BannerViewSize GetBannerViewSize(AdCategory) override { return {}; }
};

}  // namespace Velunor
