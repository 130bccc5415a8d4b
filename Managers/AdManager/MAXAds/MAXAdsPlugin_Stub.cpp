/*
 * Answers ad requests with debug log lines and, where a caller would wait for an outcome, with an
 * event passed to adListenerInvoker. That call is made before the Load or Show method returns, so
 * a caller must have its own state ready before it asks. Nothing is kept between calls, so no
 * order is required and a show does not depend on an earlier load.
 */
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Stub.h"

#include <spdlog/spdlog.h>

namespace Velunor {

// No ad object is recorded, so the other methods act the same for a category that was never
// initialised.
void MAXAdsPlugin_Stub::InitializeAd(AdCategory category, const MAXAdsAdUnitConfig& adUnitConfig) {
  spdlog::debug("MAXAdsPlugin_Stub: would create the {} ad object of category {}",
                ToString(adUnitConfig.AdType), ToString(category));
}

// The failure event is the load's only outcome; without it, a caller waiting for loaded or failed
// would get no answer.
void MAXAdsPlugin_Stub::LoadBannerAd(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would load the banner of category {}", ToString(category));
  adListenerInvoker(category, AdType::BannerView, CallbackType::AdFailedToLoad);
}

// Raises no event, unlike the full-screen shows below.
void MAXAdsPlugin_Stub::ShowBannerAd(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would show the banner of category {}", ToString(category));
}

void MAXAdsPlugin_Stub::HideBannerAd(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would hide the banner of category {}", ToString(category));
}

void MAXAdsPlugin_Stub::ShowBannerBack(AdCategory category, engine::Color color) {
  spdlog::debug(
      "MAXAdsPlugin_Stub: would show the strip behind the banner of category {} "
      "in ({}, {}, {}, {})",
      ToString(category), color.r, color.g, color.b, color.a);
}

void MAXAdsPlugin_Stub::HideBannerBack(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would hide the strip behind the banner of category {}",
                ToString(category));
}

void MAXAdsPlugin_Stub::SetBannerAdPosition(AdCategory category, BannerAdPosition position) {
  spdlog::debug("MAXAdsPlugin_Stub: would align the banner of category {} at {}",
                ToString(category), ToString(position));
}

void MAXAdsPlugin_Stub::SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) {
  spdlog::debug("MAXAdsPlugin_Stub: would place the banner of category {} at ({}, {}) dp",
                ToString(category), x, y);
}

void MAXAdsPlugin_Stub::LoadInterstitialAd(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would load the interstitial of category {}",
                ToString(category));
  adListenerInvoker(category, AdType::Interstitial, CallbackType::AdFailedToLoad);
}

// Goes straight to closed with no opening event before it, so a caller that resumes on close
// carries on.
void MAXAdsPlugin_Stub::ShowInterstitialAd(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would show the interstitial of category {}",
                ToString(category));
  adListenerInvoker(category, AdType::Interstitial, CallbackType::AdClosed);
}

void MAXAdsPlugin_Stub::LoadRewardBasedVideoAd(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would load the rewarded video of category {}",
                ToString(category));
  adListenerInvoker(category, AdType::RewardBasedVideo, CallbackType::AdFailedToLoad);
}

// Raises closed but no rewarded event, so a video that was not played grants nothing from here.
void MAXAdsPlugin_Stub::ShowRewardBasedVideoAd(AdCategory category) {
  spdlog::debug("MAXAdsPlugin_Stub: would show the rewarded video of category {}",
                ToString(category));
  adListenerInvoker(category, AdType::RewardBasedVideo, CallbackType::AdClosed);
}

void MAXAdsPlugin_Stub::SetPrivacyStatus(bool status) {
  spdlog::debug("MAXAdsPlugin_Stub: would tell the SDK the user has {}consented",
                status ? "" : "not ");
}

}  // namespace Velunor
