#include "Managers/AdManager/MAXAds/MAXAdsPlugin.h"

#include "Managers/AdManager/MAXAds/MAXAdsAdUnits.h"

namespace Velunor {

std::optional<MAXAdsAdUnitConfig> MAXAdsPlugin::GetAdUnitConfig(AdCategory adCategory) const {
  return MAXAdsAdUnits::Find(adCategory);
}

std::vector<AdCategory> MAXAdsPlugin::GetAdCategories(AdType adType) const {
  return MAXAdsAdUnits::CategoriesOf(adType);
}

void MAXAdsPlugin::adListenerInvoker(AdCategory adCategory, AdType adType,
                                     CallbackType callbackType) {
  AdListener* listener = nullptr;
  const char* failure = "";
  switch (adType) {
    case AdType::BannerView:
      listener = BannerAdListener.get();
      failure = kBannerLoadFailed;
      break;
    case AdType::Interstitial:
      listener = InterstitialAdListener.get();
      failure = kInterstitialLoadFailed;
      break;
    case AdType::RewardBasedVideo:
      listener = RewardedVideoAdListener.get();
      failure = kRewardedLoadFailed;
      break;
  }
  if (!listener) return;
  switch (callbackType) {
    case CallbackType::AdLoaded:
      listener->InvokeAdLoaded(adCategory);
      break;
    case CallbackType::AdFailedToLoad:
      listener->InvokeAdFailedToLoad(adCategory, failure);
      break;
    case CallbackType::AdOpening:
      listener->InvokeAdOpening(adCategory);
      break;
    case CallbackType::AdClosed:
      listener->InvokeAdClosed(adCategory);
      break;
    case CallbackType::AdLeavingApplication:
      listener->InvokeAdLeavingApplication(adCategory);
      break;
    case CallbackType::AdRewarded:
      if (adType == AdType::RewardBasedVideo) RewardedVideoAdListener->InvokeAdRewarded(adCategory);
      break;
  }
}

}  // namespace Velunor
