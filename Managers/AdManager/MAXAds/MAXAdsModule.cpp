/*
 * Stands between callers of the ad API and one platform plugin. Requests go down to the plugin,
 * the banner ones through MAXAdsInitializer's wait for the SDK; events come back through three
 * listeners that OnInitialize creates and subscribeHandlers hooks up. A load result or a
 * full-screen close first settles the callback stored for its category, then reaches the parent
 * listener the caller has set, and may start another load. OnInitialize has to run first, since it
 * makes both the listeners and the ad objects.
 */
#include "Managers/AdManager/MAXAds/MAXAdsModule.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/AdManager/MAXAds/MAXAdsAdUnits.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlatformParts.h"
#include "Managers/Core/Clock.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"

namespace Velunor {

// The plugin exists from here on, but its listeners stay null until OnInitialize;
// adListenerInvoker drops an event that finds no listener.
MAXAdsModule::MAXAdsModule() : plugin(CreateMAXAdsPlugin()) {}

MAXAdsModule::~MAXAdsModule() {
  // The handlers capture this, so they are detached before the maps and the mutex they use are
  // destroyed.
  for (auto& subscription : pluginSubscriptions) subscription.Dispose();
}

void MAXAdsModule::OnInitialize() {
  // The order matters: subscribeHandlers dereferences the three listeners, and it runs before the
  // SDK starts so that no early event is missed.
  plugin->Module = this;
  plugin->BannerAdListener = std::make_unique<AdListener>();
  plugin->InterstitialAdListener = std::make_unique<AdListener>();
  plugin->RewardedVideoAdListener = std::make_unique<VideoAdListener>();
  subscribeHandlers();
  MAXAdsInitializer::Initialize();
  plugin->Initialize();
  const std::vector<MAXAdsAdUnits::Entry> units = MAXAdsAdUnits::All();
  // Every configured unit gets its ad object, with or without AutoLoad, because a later load on
  // request needs one too.
  for (const auto& unit : units) plugin->InitializeAd(unit.category, unit.config);
  // units is captured by value: the action may run after OnInitialize has returned and its local
  // vector is gone.
  MAXAdsInitializer::InvokeAfterInitialize([this, units] {
    for (const auto& unit : units) {
      if (!unit.config.AutoLoad) continue;
      switch (unit.config.AdType) {
        case AdType::RewardBasedVideo:
          plugin->LoadRewardBasedVideoAd(unit.category);
          break;
        case AdType::Interstitial:
          plugin->LoadInterstitialAd(unit.category);
          break;
        case AdType::BannerView:
          plugin->LoadBannerAd(unit.category);
          break;
      }
    }
  });
}

// Each handler reads the parent pointer when the event arrives, not when it subscribes, so a
// listener set later through the Set...Listener methods still gets events.
void MAXAdsModule::subscribeHandlers() {
  AdListener& banner = *plugin->BannerAdListener;
  AdListener& interstitial = *plugin->InterstitialAdListener;
  VideoAdListener& rewarded = *plugin->RewardedVideoAdListener;
  auto& subs = pluginSubscriptions;

  subs.push_back(banner.OnAdLoaded.Subscribe(
      [this](AdCategory c) { onLoaded(parentBannerAdListener.load(), c); }));
  subs.push_back(banner.OnAdFailedToLoad.Subscribe([this](AdCategory c, const std::string& m) {
    onFailedToLoad(parentBannerAdListener.load(), AdType::BannerView, c, m);
  }));
  subs.push_back(banner.OnAdOpening.Subscribe([this](AdCategory c) {
    // The pointer is loaded once into a local, so the null test and the call see the same listener
    // even if another thread swaps it in between.
    if (AdListener* parent = parentBannerAdListener.load()) parent->InvokeAdOpening(c);
  }));
  subs.push_back(banner.OnAdClosed.Subscribe([this](AdCategory c) {
    if (AdListener* parent = parentBannerAdListener.load()) parent->InvokeAdClosed(c);
  }));
  subs.push_back(banner.OnAdLeavingApplication.Subscribe([this](AdCategory c) {
    if (AdListener* parent = parentBannerAdListener.load()) parent->InvokeAdLeavingApplication(c);
  }));

  subs.push_back(interstitial.OnAdLoaded.Subscribe(
      [this](AdCategory c) { onLoaded(parentInterstitialAdListener.load(), c); }));
  subs.push_back(
      interstitial.OnAdFailedToLoad.Subscribe([this](AdCategory c, const std::string& m) {
        onFailedToLoad(parentInterstitialAdListener.load(), AdType::Interstitial, c, m);
      }));
  subs.push_back(interstitial.OnAdOpening.Subscribe([this](AdCategory c) {
    if (AdListener* parent = parentInterstitialAdListener.load()) parent->InvokeAdOpening(c);
  }));
  // Passed on without a parent check, as the stored show callback and the reload are due even when
  // no parent listener is set.
  subs.push_back(
      interstitial.OnAdClosed.Subscribe([this](AdCategory c) { onInterstitialClosed(c); }));
  subs.push_back(interstitial.OnAdLeavingApplication.Subscribe([this](AdCategory c) {
    if (AdListener* parent = parentInterstitialAdListener.load())
      parent->InvokeAdLeavingApplication(c);
  }));

  subs.push_back(rewarded.OnAdLoaded.Subscribe(
      [this](AdCategory c) { onLoaded(parentRewardedVideoAdListener.load(), c); }));
  subs.push_back(rewarded.OnAdFailedToLoad.Subscribe([this](AdCategory c, const std::string& m) {
    onFailedToLoad(parentRewardedVideoAdListener.load(), AdType::RewardBasedVideo, c, m);
  }));
  subs.push_back(rewarded.OnAdOpening.Subscribe([this](AdCategory c) {
    if (AdListener* parent = parentRewardedVideoAdListener.load()) parent->InvokeAdOpening(c);
  }));
  subs.push_back(rewarded.OnAdClosed.Subscribe([this](AdCategory c) { onRewardedClosed(c); }));
  subs.push_back(rewarded.OnAdLeavingApplication.Subscribe([this](AdCategory c) {
    if (AdListener* parent = parentRewardedVideoAdListener.load())
      parent->InvokeAdLeavingApplication(c);
  }));
  subs.push_back(rewarded.OnAdRewarded.Subscribe([this](AdCategory c) { onRewarded(c); }));
}

void MAXAdsModule::takeLoadCallback(AdCategory category, bool success) {
  AdLoadCallback callback;
  {
    std::lock_guard lock(lock_);
    auto it = onLoadedCallbackDict.find(category);
    if (it == onLoadedCallbackDict.end()) return;
    // The callback leaves the map before it is called. It may then request another load for the
    // same category without deadlocking on lock_, and the entry it stores is not erased by this
    // event.
    callback = std::move(it->second);
    onLoadedCallbackDict.erase(it);
  }
  if (callback) callback(category, success);
}

// A category missing from the configuration is logged and counts as not auto-loaded, so it gets
// neither a retry nor a reload.
bool MAXAdsModule::isAutoLoad(AdCategory category) {
  const std::optional<bool> autoLoad = MAXAdsAdUnits::AutoLoadOf(category);
  if (!autoLoad)
    spdlog::error("MAXAdsModule: category {} has no entry in AppConfig MAXAds.Android.AdUnitList",
                  Velunor::ToString(category));
  return autoLoad.value_or(false);
}

void MAXAdsModule::onLoaded(AdListener* parent, AdCategory category) {
  takeLoadCallback(category, true);
  if (parent) parent->InvokeAdLoaded(category);
}

void MAXAdsModule::onFailedToLoad(AdListener* parent, AdType adType, AdCategory category,
                                  const std::string& message) {
  takeLoadCallback(category, false);
  if (parent) parent->InvokeAdFailedToLoad(category, message);
  // Banners stop here before isAutoLoad is asked. For the other types, a category without AutoLoad
  // reports its failure once and waits for the caller to ask again.
  if (adType == AdType::BannerView || !isAutoLoad(category)) return;
  const bool interstitial = adType == AdType::Interstitial;
  // The member coroutines take category and wait time by value, so the task they return does not
  // depend on this lambda staying alive. A retry that fails comes back through onFailedToLoad and
  // starts the next one.
  MAXAdsModuleBehaviour::StartRoutineOnMainThread([this, category, interstitial] {
    return interstitial ? loadInterstitialAdWithWait(category, kRetryWaitSeconds)
                        : loadRewardBasedVideoAdWithWait(category, kRetryWaitSeconds);
  });
}

// Runs the show callback first, then the parent listener, then the reload. The callback gets true
// here; false comes only from ShowInterstitialAd when nothing was loaded.
void MAXAdsModule::onInterstitialClosed(AdCategory category) {
  InterstitialAdCallback callback;
  {
    std::lock_guard lock(lock_);
    if (auto it = onClosedCallbackDict.find(category); it != onClosedCallbackDict.end()) {
      callback = std::move(it->second);
      onClosedCallbackDict.erase(it);
    }
  }
  if (callback) callback(category, true);
  if (AdListener* parent = parentInterstitialAdListener.load()) parent->InvokeAdClosed(category);
  // The null callback leaves onLoadedCallbackDict untouched, so a load callback registered during
  // the close handling is kept and answered by this load.
  if (isAutoLoad(category)) LoadInterstitialAd(category, nullptr);
}

void MAXAdsModule::onRewardedClosed(AdCategory category) {
  RewardedAdCallback callback;
  bool rewarded = false;
  {
    std::lock_guard lock(lock_);
    if (auto it = onVideoClosedCallbackDict.find(category); it != onVideoClosedCallbackDict.end()) {
      callback = std::move(it->second);
      onVideoClosedCallbackDict.erase(it);
      // The reward flag is read under the same lock that takes the callback. A category without an
      // entry gives false, as operator[] creates one.
      rewarded = videoRewardedDict[category];
    }
  }
  if (callback) callback(category, true, rewarded);
  if (VideoAdListener* parent = parentRewardedVideoAdListener.load())
    parent->InvokeAdClosed(category);
  if (isAutoLoad(category)) LoadRewardBasedVideoAd(category, nullptr);
  std::lock_guard lock(lock_);
  // Clears the flag so that a reward counts for one showing only: reward then close reports true,
  // and a following close without a reward reports false.
  videoRewardedDict[category] = false;
}

// Only records the reward; the show callback learns of it in onRewardedClosed, so the reward event
// has to be handled before the close.
void MAXAdsModule::onRewarded(AdCategory category) {
  if (VideoAdListener* parent = parentRewardedVideoAdListener.load())
    parent->InvokeAdRewarded(category);
  std::lock_guard lock(lock_);
  videoRewardedDict[category] = true;
}

engine::task::Task<> MAXAdsModule::loadInterstitialAdWithWait(AdCategory category,
                                                              double waitTime) {
  co_await RealtimeDelay(waitTime);
  // No callback is passed: the failed request has already been answered with false, and one
  // registered during the wait must not be replaced.
  LoadInterstitialAd(category, nullptr);
}

engine::task::Task<> MAXAdsModule::loadRewardBasedVideoAdWithWait(AdCategory category,
                                                                  double waitTime) {
  co_await RealtimeDelay(waitTime);
  LoadRewardBasedVideoAd(category, nullptr);
}

// Goes straight to the plugin without waiting for the SDK, unlike the banner calls.
void MAXAdsModule::SetPrivacyStatus(bool status) { plugin->SetPrivacyStatus(status); }

void MAXAdsModule::LoadBannerAd(AdCategory category, AdLoadCallback callback) {
  if (callback) {
    std::lock_guard lock(lock_);
    // Stored at once even if the load itself has to wait. With callbacks A and then B given before
    // the SDK is ready, B replaces A and the first load result calls B.
    onLoadedCallbackDict[category] = std::move(callback);
  }
  MAXAdsInitializer::InvokeAfterInitialize([this, category] { plugin->LoadBannerAd(category); });
}

void MAXAdsModule::ShowBannerAd(AdCategory category) {
  MAXAdsInitializer::InvokeAfterInitialize([this, category] { plugin->ShowBannerAd(category); });
}

void MAXAdsModule::HideBannerAd(AdCategory category) {
  MAXAdsInitializer::InvokeAfterInitialize([this, category] { plugin->HideBannerAd(category); });
}

void MAXAdsModule::ShowBannerBack(AdCategory category, engine::Color color) {
  MAXAdsInitializer::InvokeAfterInitialize(
      [this, category, color] { plugin->ShowBannerBack(category, color); });
}

void MAXAdsModule::HideBannerBack(AdCategory category) {
  MAXAdsInitializer::InvokeAfterInitialize([this, category] { plugin->HideBannerBack(category); });
}

void MAXAdsModule::SetBannerAdListener(AdListener* adListener) {
  // Only the pointer is kept, so the caller owns the listener and must keep it alive while it is
  // set; null stops the forwarding.
  parentBannerAdListener.store(adListener);
}

void MAXAdsModule::SetBannerAdPosition(AdCategory category, BannerAdPosition position) {
  MAXAdsInitializer::InvokeAfterInitialize(
      [this, category, position] { plugin->SetBannerAdPosition(category, position); });
}

void MAXAdsModule::SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) {
  MAXAdsInitializer::InvokeAfterInitialize(
      [this, category, x, y] { plugin->SetBannerAdPosition(category, x, y); });
}

void MAXAdsModule::LoadInterstitialAd(AdCategory category, AdLoadCallback callback) {
  if (callback) {
    std::lock_guard lock(lock_);
    onLoadedCallbackDict[category] = std::move(callback);
  }
  plugin->LoadInterstitialAd(category);
}

void MAXAdsModule::ShowInterstitialAd(AdCategory category, InterstitialAdCallback callback) {
  if (!plugin->IsInterstitialAdLoaded(category)) {
    // Answered before the method returns, with nothing stored, so no close event is needed to
    // release the callback.
    if (callback) callback(category, false);
    return;
  }
  if (callback) {
    std::lock_guard lock(lock_);
    // Stored before the show call, so that a close event cannot arrive ahead of its callback.
    onClosedCallbackDict[category] = std::move(callback);
  }
  plugin->ShowInterstitialAd(category);
}

void MAXAdsModule::SetInterstitialAdListener(AdListener* adListener) {
  parentInterstitialAdListener.store(adListener);
}

bool MAXAdsModule::IsInterstitialAdLoaded(AdCategory category) {
  return plugin->IsInterstitialAdLoaded(category);
}

void MAXAdsModule::LoadRewardBasedVideoAd(AdCategory category, AdLoadCallback callback) {
  if (callback) {
    std::lock_guard lock(lock_);
    onLoadedCallbackDict[category] = std::move(callback);
  }
  plugin->LoadRewardBasedVideoAd(category);
}

void MAXAdsModule::ShowRewardBasedVideoAd(AdCategory category, RewardedAdCallback callback) {
  if (!plugin->IsRewardBasedVideoAdLoaded(category)) {
    if (callback) callback(category, false, false);
    return;
  }
  {
    std::lock_guard lock(lock_);
    if (callback) onVideoClosedCallbackDict[category] = std::move(callback);
    // Reset even without a callback, so a reward left over from an earlier showing cannot count
    // for this one. The plugin is called after the lock is released.
    videoRewardedDict[category] = false;
  }
  plugin->ShowRewardBasedVideoAd(category);
}

void MAXAdsModule::SetRewardBasedVideoAdListener(VideoAdListener* adListener) {
  parentRewardedVideoAdListener.store(adListener);
}

bool MAXAdsModule::IsRewardBasedVideoAdLoaded(AdCategory category) {
  return plugin->IsRewardBasedVideoAdLoaded(category);
}

BannerViewSize MAXAdsModule::GetBannerViewSize(AdCategory category) {
  return plugin->GetBannerViewSize(category);
}

std::optional<AdUnitConfig> MAXAdsModule::GetAdUnitConfig(AdCategory adCategory) {
  // Only the general AdUnitConfig part is returned; the MAX-specific fields are left behind. An
  // unknown category gives nullopt.
  if (std::optional<MAXAdsAdUnitConfig> unit = MAXAdsAdUnits::Find(adCategory))
    return static_cast<AdUnitConfig>(*unit);
  return std::nullopt;
}

std::vector<AdCategory> MAXAdsModule::GetAdCategories(AdType adType) {
  return MAXAdsAdUnits::CategoriesOf(adType);
}

void MAXAdsModule::ShowMediationDebugger() { plugin->ShowMediationDebugger(); }

}  // namespace Velunor
