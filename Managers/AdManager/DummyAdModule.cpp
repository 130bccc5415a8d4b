/*
 * Answers load and show requests with failure inside the call itself, so callers waiting for a
 * result are not left hanging. An empty callback is skipped.
 */
#include "Managers/AdManager/DummyAdModule.h"

namespace Velunor {

void DummyAdModule::LoadBannerAd(AdCategory category, AdLoadCallback callback) {
  if (callback) callback(category, false);
}

void DummyAdModule::LoadInterstitialAd(AdCategory category, AdLoadCallback callback) {
  if (callback) callback(category, false);
}

void DummyAdModule::ShowInterstitialAd(AdCategory category, InterstitialAdCallback callback) {
  if (callback) callback(category, false);
}

void DummyAdModule::LoadRewardBasedVideoAd(AdCategory category, AdLoadCallback callback) {
  if (callback) callback(category, false);
}

// Both flags are false: the video was not shown and no reward is due.
void DummyAdModule::ShowRewardBasedVideoAd(AdCategory category, RewardedAdCallback callback) {
  if (callback) callback(category, false, false);
}

}  // namespace Velunor
