/*
 * Forwards banner and interstitial requests to the ad manager under fixed categories. The manager
 * has to be set, by constructor or Inject, before any other call, because none of them checks it.
 */
#include "services/AdService.h"

#include "Managers/AdManager/AdManager.h"
#include "engine/di/Container.h"

void AdService::Inject(engine::di::Container& container) {
  _adManager = container.Resolve<Velunor::AdManager>();
}

void AdService::Initialize() {
  using Velunor::AdCategory;
  // Position and backing strip are set before the banner is first requested.
  _adManager->SetBannerAdPosition(AdCategory::Banner, Velunor::BannerAdPosition::Bottom);
  // Opaque light grey (216, 216, 216) behind the banner.
  constexpr float kGrey = 216.0f / 255.0f;
  _adManager->ShowBannerBack(AdCategory::Banner, engine::Color{kGrey, kGrey, kGrey, 1.0f});
  ShowBanner();
}

void AdService::ShowBanner() { _adManager->ShowBannerAd(Velunor::AdCategory::Banner); }

void AdService::HideBanner() { _adManager->HideBannerAd(Velunor::AdCategory::Banner); }

void AdService::ShowInterstitial(std::function<void(bool)> onClose) {
  _adManager->ShowInterstitial(Velunor::AdCategory::Interstitial,
                               [onClose = std::move(onClose)](Velunor::AdCategory, bool result) {
                                 // Callers may pass an empty callback; invoking an empty
                                 // std::function would throw, hence the test.
                                 if (onClose) onClose(result);
                               });
}
