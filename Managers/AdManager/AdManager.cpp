/*
 * Applies switch-off, initialisation and interval checks to ad requests, then passes them to
 * Module. Consent drives the start: init waits for the decision, the base class initialises, and
 * OnInitialize connects the listeners and replays remembered banner requests. Before that, the
 * initialized flag sends banner calls into waitingBannerStatusDict and makes full-screen calls
 * fail. Full-screen shows wrap the caller's callback so that music resumes and the interval
 * restarts when the module reports the end.
 */
#include "Managers/AdManager/AdManager.h"

#include <algorithm>

#include "Managers/AdManager/AnalyticsHooks.h"
#include "Managers/AdManager/AudioHooks.h"
#include "Managers/Config/AppConfig.h"
#include "Managers/Core/Clock.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"

namespace Velunor {
namespace {

// Reads the settings afresh on each call and returns a copy, so a caller can keep them after the
// config object is gone. Without an AppConfig the defaults of AdManagerConfig apply.
AdManagerConfig Settings() {
  const std::shared_ptr<AppConfig> config = AppConfig::Instance();
  return config ? config->AdManager : AdManagerConfig{};
}

}  // namespace

// The analytics handlers capture only the ad type, not the manager, so one still finishing on
// another thread during disposal touches no member of it.
AdManager::~AdManager() {
  for (auto& subscription : analyticsSubscriptions) subscription.Dispose();
}

// A refusal initialises the manager too; only the value passed to the module differs. Until the
// callback runs, initialized stays false.
void AdManager::init() {
  GDPRConsentManager::RegisterConsentedCallback([this](bool consented) {
    ModuleManagerBase<AdManager, AdModule>::init();
    if (Module) Module->SetPrivacyStatus(consented);
  });
}

void AdManager::OnInitialize() {
  // The listeners are connected before any replayed request, so events raised by a replayed load
  // already reach their subscribers. The module receives pointers to members of this manager.
  Module->SetBannerAdListener(&BannerAdListener);
  Module->SetInterstitialAdListener(&InterstitialAdListener);
  Module->SetRewardBasedVideoAdListener(&RewardBasedVideoAdListener);
  initialized = true;
  subscribeAnalytics(BannerAdListener, AdType::BannerView);
  subscribeAnalytics(InterstitialAdListener, AdType::Interstitial);
  subscribeAnalytics(RewardBasedVideoAdListener, AdType::RewardBasedVideo);
  // Without this start value prevAdShowTime would still be 0 and the first interstitial would not
  // have to wait for the interval.
  UpdateInterstitialIntervalTime();

  // Taken out first: a replayed callback may make new requests, which now go straight on.
  auto waiting = std::move(waitingBannerStatusDict);
  waitingBannerStatusDict.clear();
  // Categories are replayed in the order of their first request. Load, show and then hide before
  // initialisation leaves IsLoad true and IsShow false, so only the load is replayed.
  for (auto& [category, status] : waiting) {
    if (status.IsLoad) Module->LoadBannerAd(category, status.LoadCallback);
    if (status.IsShow) Module->ShowBannerAd(category);
    if (status.IsShowBack) Module->ShowBannerBack(category, status.BackColor);
    // PositionType holds one kind at a time: an alignment followed by x and y replays only the
    // coordinates, and a banner that was never positioned matches neither test.
    if (status.PositionType == WaitingBannerPositionType::PositionAlignment)
      Module->SetBannerAdPosition(category, status.Position);
    if (status.PositionType == WaitingBannerPositionType::PositionXY)
      Module->SetBannerAdPosition(category, status.x, status.y);
  }
}

// The handlers get only a category from the event, so the ad type is captured here. The
// subscriptions are kept for the destructor to dispose.
void AdManager::subscribeAnalytics(AdListener& listener, AdType adType) {
  analyticsSubscriptions.push_back(listener.OnAdOpening.Subscribe([adType](AdCategory) {
    if (AnalyticsHooks::HasAnalyticsManager()) AnalyticsHooks::LogAdImpression(adType);
  }));
  analyticsSubscriptions.push_back(listener.OnAdLeavingApplication.Subscribe([adType](AdCategory) {
    if (AnalyticsHooks::HasAnalyticsManager()) AnalyticsHooks::LogAdClick(adType);
  }));
}

// Finds or adds the single entry of a category. The reference is good only until the next call
// that adds a category, since the vector may then move its elements.
WaitingBannerStatus& AdManager::remember(AdCategory category) {
  auto it = std::find_if(waitingBannerStatusDict.begin(), waitingBannerStatusDict.end(),
                         [category](const auto& entry) { return entry.first == category; });
  if (it != waitingBannerStatusDict.end()) return it->second;
  return waitingBannerStatusDict.emplace_back(category, WaitingBannerStatus{}).second;
}

// Either set is enough to block a request. If BannerView and one banner category are both
// disabled, enabling the type again leaves that category off.
bool AdManager::isSwitchedOff(AdType adType, AdCategory category) const {
  return disableAdTypes.count(adType) > 0 || disableAdCategories.count(category) > 0;
}

std::optional<AdUnitConfig> AdManager::GetAdUnitConfig(AdCategory adCategory) {
  if (!initialized) return std::nullopt;
  return Module->GetAdUnitConfig(adCategory);
}

void AdManager::LoadBannerAd(AdCategory category, AdLoadCallback callback) {
  // A switched-off banner load ends here without calling the callback, unlike the full-screen
  // loads, which report false.
  if (isSwitchedOff(AdType::BannerView, category)) return;
  if (!initialized) {
    WaitingBannerStatus& status = remember(category);
    status.IsLoad = true;
    // A second load of the same category before initialisation replaces the earlier callback.
    status.LoadCallback = std::move(callback);
    return;
  }
  Module->LoadBannerAd(category, std::move(callback));
}

void AdManager::ShowBannerAd(AdCategory category) {
  if (isSwitchedOff(AdType::BannerView, category)) return;
  if (!initialized) {
    remember(category).IsShow = true;
    return;
  }
  Module->ShowBannerAd(category);
}

// Has no switched-off check on purpose: DisableAds marks the banner as off first and then relies
// on this call to hide it.
void AdManager::HideBannerAd(AdCategory category) {
  if (!initialized) {
    remember(category).IsShow = false;
    return;
  }
  Module->HideBannerAd(category);
}

// Positions are accepted while banners are switched off, so the place is already set when they are
// enabled again.
void AdManager::SetBannerAdPosition(AdCategory category, BannerAdPosition position) {
  if (!initialized) {
    WaitingBannerStatus& status = remember(category);
    status.PositionType = WaitingBannerPositionType::PositionAlignment;
    status.Position = position;
    return;
  }
  Module->SetBannerAdPosition(category, position);
}

void AdManager::SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) {
  if (!initialized) {
    WaitingBannerStatus& status = remember(category);
    status.PositionType = WaitingBannerPositionType::PositionXY;
    status.x = x;
    status.y = y;
    return;
  }
  Module->SetBannerAdPosition(category, x, y);
}

void AdManager::ShowBannerBack(AdCategory category, engine::Color color) {
  if (isSwitchedOff(AdType::BannerView, category)) return;
  if (!initialized) {
    WaitingBannerStatus& status = remember(category);
    status.IsShowBack = true;
    status.BackColor = color;
  } else {
    Module->ShowBannerBack(category, color);
  }
  // Reached both before and after initialisation, so the overload without a colour can reuse it. A
  // switched-off request returns earlier and leaves the stored colour unchanged.
  bannerBackColor = color;
}

void AdManager::ShowBannerBack(AdCategory category) { ShowBannerBack(category, bannerBackColor); }

void AdManager::HideBannerBack(AdCategory category) {
  if (isSwitchedOff(AdType::BannerView, category)) return;
  if (!initialized) {
    remember(category).IsShowBack = false;
    return;
  }
  Module->HideBannerBack(category);
}

void AdManager::LoadInterstitialAd(AdCategory category, AdLoadCallback callback) {
  if (isSwitchedOff(AdType::Interstitial, category) || !initialized) {
    // The failure is reported before this method returns, so the caller's callback must be ready
    // to run inside the call.
    if (callback) callback(category, false);
    return;
  }
  Module->LoadInterstitialAd(category, std::move(callback));
}

bool AdManager::canShowInterstitialAd(AdCategory category) const {
  if (!initialized || isSwitchedOff(AdType::Interstitial, category)) return false;
  // Widened to 64 bits before the multiplication to keep the tick count from overflowing. With an
  // interval of 60 seconds, a request after 59 seconds is refused and one after exactly 60 passes.
  const int64_t interval =
      static_cast<int64_t>(Settings().InterstitialAdIntervalTimeSec) * Clock::kTicksPerSecond;
  return Clock::UtcNowTicks() - prevAdShowTime >= interval;
}

// Rewarded videos do not wait for the interstitial interval.
bool AdManager::canShowRewardedVideolAd(AdCategory category) const {
  return initialized && !isSwitchedOff(AdType::RewardBasedVideo, category);
}

void AdManager::ShowInterstitial(AdCategory category, InterstitialAdCallback callback) {
  if (!canShowInterstitialAd(category)) {
    if (callback) callback(category, false);
    return;
  }
  // Read once and captured below, so pausing and resuming follow the same setting even if the
  // config changes while the ad plays.
  const bool audioMute = Settings().AudioMute;
  // The music is left playing when no ad is loaded.
  if (Module->IsInterstitialAdLoaded(category) && audioMute && AudioHooks::HasAudioManager())
    AudioHooks::PauseBGM();
  // The interval counts from the end of the ad: shown at second 100 and closed at 130 with a
  // 60-second interval, the next may start at 190.
  Module->ShowInterstitialAd(
      category, [this, audioMute, callback = std::move(callback)](AdCategory c, bool result) {
        if (audioMute && AudioHooks::HasAudioManager()) AudioHooks::ResumeBGM();
        if (callback) callback(c, result);
        UpdateInterstitialIntervalTime();
      });
}

void AdManager::UpdateInterstitialIntervalTime() { prevAdShowTime = Clock::UtcNowTicks(); }

bool AdManager::IsInterstitialAdLoaded(AdCategory category) {
  return initialized && Module->IsInterstitialAdLoaded(category);
}

void AdManager::LoadRewardBasedVideoAd(AdCategory category, AdLoadCallback callback) {
  if (isSwitchedOff(AdType::RewardBasedVideo, category) || !initialized) {
    if (callback) callback(category, false);
    return;
  }
  Module->LoadRewardBasedVideoAd(category, std::move(callback));
}

void AdManager::ShowRewardBasedVideoAd(AdCategory category, RewardedAdCallback callback) {
  if (!canShowRewardedVideolAd(category)) {
    if (callback) callback(category, false, false);
    return;
  }
  // The callback keeps this copy, so both the music and the interval decision use the settings
  // from the time of the request.
  const AdManagerConfig settings = Settings();
  if (Module->IsRewardBasedVideoAdLoaded(category) && settings.AudioMute &&
      AudioHooks::HasAudioManager())
    AudioHooks::PauseBGM();
  Module->ShowRewardBasedVideoAd(category, [this, settings, callback = std::move(callback)](
                                               AdCategory c, bool result, bool rewarded) {
    if (settings.AudioMute && AudioHooks::HasAudioManager()) AudioHooks::ResumeBGM();
    if (callback) callback(c, result, rewarded);
    if (settings.UpdateIntervalWhenPlayingVideoAd) UpdateInterstitialIntervalTime();
  });
}

bool AdManager::IsRewardBasedVideoAdLoaded(AdCategory category) {
  return initialized && Module->IsRewardBasedVideoAdLoaded(category);
}

void AdManager::DisableAds(const std::vector<AdType>& adTypes) {
  for (AdType adType : adTypes) {
    // Marked before hiding, so a show requested while the banners are being hidden is already
    // refused. For the other ad types this mark alone blocks later requests.
    disableAdTypes.insert(adType);
    if (adType == AdType::BannerView)
      for (AdCategory category : Module->GetAdCategories(AdType::BannerView))
        HideBannerAd(category);
  }
}

void AdManager::DisableAds(const std::vector<AdCategory>& adCategories) {
  for (AdCategory category : adCategories) {
    disableAdCategories.insert(category);
    // Only the ad unit tells whether the category is a banner; without a configured unit the
    // category is marked but nothing is hidden.
    const std::optional<AdUnitConfig> unit = Module->GetAdUnitConfig(category);
    if (unit && unit->AdType == AdType::BannerView) HideBannerAd(category);
  }
}

void AdManager::EnableAds(const std::vector<AdType>& adTypes) {
  for (AdType adType : adTypes) disableAdTypes.erase(adType);
}

// Removes only the category marks; a category whose ad type is disabled stays off. Categories that
// were not disabled are ignored.
void AdManager::EnableAds(const std::vector<AdCategory>& adCategories) {
  for (AdCategory category : adCategories) disableAdCategories.erase(category);
}

// Depends on the module alone, not on initialized; without a module the size is 0 by 0.
BannerViewSize AdManager::GetBannerViewSize(AdCategory category) {
  return Module ? Module->GetBannerViewSize(category) : BannerViewSize{};
}

}  // namespace Velunor
