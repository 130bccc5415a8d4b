#include "Managers/AdManager/MAXAds/MAXAdsPlugin.h"

#include <string>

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
  // Made once: a failed load is retried every few seconds for as long as the game runs,
  // and the listeners take the message as a string.
  static const std::string kBanner = kBannerLoadFailed;
  static const std::string kInterstitial = kInterstitialLoadFailed;
  static const std::string kRewarded = kRewardedLoadFailed;
  AdListener* listener = nullptr;
  const std::string* failure = nullptr;
  switch (adType) {
    case AdType::BannerView:
      listener = BannerAdListener.get();
      failure = &kBanner;
      break;
    case AdType::Interstitial:
      listener = InterstitialAdListener.get();
      failure = &kInterstitial;
      break;
    case AdType::RewardBasedVideo:
      listener = RewardedVideoAdListener.get();
      failure = &kRewarded;
      break;
  }
  if (!listener) return;
  switch (callbackType) {
    case CallbackType::AdLoaded:
      listener->InvokeAdLoaded(adCategory);
      break;
    case CallbackType::AdFailedToLoad:
      // By reference: a conditional with a temporary here would copy the message.
      if (failure) listener->InvokeAdFailedToLoad(adCategory, *failure);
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
