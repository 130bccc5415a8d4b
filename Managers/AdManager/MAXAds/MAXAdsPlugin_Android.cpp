/*
 * Drives the MAX SDK's Java objects from C++. InitializeAd builds a Java ad for a category in a
 * UI-thread job and stores it in the shared Views; later operations are further UI-thread jobs
 * that look it up there. SDK callbacks return through AdListenerBridge proxies, which turn Java
 * method names into CallbackType values and raise them on the plugin's listeners, directly or by
 * way of the main thread. The jobs hold Views by shared_ptr, so the Java references outlast the
 * plugin if a job is still waiting.
 */
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Android.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/GDPRConsentManager/MAXAdsAndroidHelper.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"

namespace Velunor {

using engine::android::JavaClass;
using engine::android::JavaObject;
using engine::android::JavaProxy;
using Event = MAXAdsPlugin_Android::AdListenerBridge::Event;
using Thread = MAXAdsPlugin_Android::AdListenerBridge::Thread;
using CallbackType = MAXAdsPlugin::CallbackType;

namespace {

constexpr const char* kFrameLayout = "android.widget.FrameLayout";
// The dollar sign is Java's binary name for a nested class; a dot there would not be found by a
// class lookup.
constexpr const char* kFrameLayoutParams = "android.widget.FrameLayout$LayoutParams";

// Calls every ad listener shares.
std::vector<Event> commonEvents(Thread hiddenThread) {
  // Only the hidden event's thread varies. A callback that is not in the table, such as a banner's
  // onAdExpanded, is ignored by Invoke.
  return {
      {"onAdLoaded", CallbackType::AdLoaded, Thread::Sdk},
      {"onAdLoadFailed", CallbackType::AdFailedToLoad, Thread::Sdk},
      {"onAdDisplayed", CallbackType::AdOpening, Thread::Sdk},
      {"onAdHidden", CallbackType::AdClosed, hiddenThread},
      {"onAdClicked", CallbackType::AdLeavingApplication, Thread::Sdk},
  };
}

// Full-screen ads: the end of a show (closed or failed to display) belongs on the main thread.
std::vector<Event> fullScreenEvents() {
  std::vector<Event> events = commonEvents(Thread::Main);
  // A failed display raises AdClosed as well, so the stored show callback is released and the
  // reload follows as after a normal close.
  events.push_back({"onAdDisplayFailed", CallbackType::AdClosed, Thread::Main});
  return events;
}

std::vector<Event> rewardedEvents() {
  std::vector<Event> events = fullScreenEvents();
  // Raised directly on the SDK's thread while the close goes to the main thread, so a reward
  // reported before the ad is hidden is recorded by the time the close is handled.
  events.push_back({"onUserRewarded", CallbackType::AdRewarded, Thread::Sdk});
  return events;
}

// Read from the Java class by field name, so the flag values are not repeated here.
int32_t gravity(const char* name) {
  return JavaClass("android.view.Gravity").GetStatic<int32_t>(name);
}

}  // namespace

// ---- bridge objects ----

MAXAdsPlugin_Android::AdListenerBridge::AdListenerBridge(const char* interfaceName,
                                                         std::vector<Event> events,
                                                         MAXAdsPlugin_Android& plugin,
                                                         AdCategory adCategory,
                                                         MAXAdsAdUnitConfig adUnitConfig)
    : JavaProxy(interfaceName),
      events_(std::move(events)),
      plugin(plugin),
      adCategory(adCategory),
      adUnitConfig(std::move(adUnitConfig)) {}

// Finds the Java method name in the event table and raises the matching event. The Java arguments
// are ignored: the category and type fixed at construction identify the ad, and a failed load
// carries the plugin's fixed message instead of the SDK's error. The empty result suits the
// listeners' void methods.
JavaObject MAXAdsPlugin_Android::AdListenerBridge::Invoke(const std::string& method,
                                                          const std::vector<JavaObject>&) {
  for (const Event& event : events_) {
    if (method != event.method) continue;
    const AdType adType = adUnitConfig.AdType;
    if (event.thread == Thread::Sdk) {
      plugin.adListenerInvoker(adCategory, adType, event.callbackType);
    } else {
      // The queued action gets copies of the values, so it does not refer back to this bridge
      // object or to the table entry.
      MAXAdsPlugin_Android* target = &plugin;
      const AdCategory category = adCategory;
      const CallbackType callbackType = event.callbackType;
      MAXAdsModuleBehaviour::RunOnMainThread([target, category, adType, callbackType] {
        target->adListenerInvoker(category, adType, callbackType);
      });
    }
    break;
  }
  return {};
}

// Banner closes are raised on the SDK's thread like the other banner events, as no show callback
// or reload depends on them.
MAXAdsPlugin_Android::MAXAdsBannerAdListener::MAXAdsBannerAdListener(
    MAXAdsPlugin_Android& plugin, AdCategory adCategory, MAXAdsAdUnitConfig adUnitConfig)
    : AdListenerBridge("com.applovin.mediation.MaxAdViewAdListener", commonEvents(Thread::Sdk),
                       plugin, adCategory, std::move(adUnitConfig)) {}

MAXAdsPlugin_Android::MAXAdsInterstitialAdListener::MAXAdsInterstitialAdListener(
    MAXAdsPlugin_Android& plugin, AdCategory adCategory, MAXAdsAdUnitConfig adUnitConfig)
    : AdListenerBridge("com.applovin.mediation.MaxAdListener", fullScreenEvents(), plugin,
                       adCategory, std::move(adUnitConfig)) {}

MAXAdsPlugin_Android::MAXAdsRewardedAdListener::MAXAdsRewardedAdListener(
    MAXAdsPlugin_Android& plugin, AdCategory adCategory, MAXAdsAdUnitConfig adUnitConfig)
    : AdListenerBridge("com.applovin.mediation.MaxRewardedAdListener", rewardedEvents(), plugin,
                       adCategory, std::move(adUnitConfig)) {}

MAXAdsPlugin_Android::BannerBackViewOnTouchListener::BannerBackViewOnTouchListener()
    : JavaProxy("android.view.View$OnTouchListener") {}

// onTouch returns a boolean in Java, so the answer has to be a boxed value; other methods get an
// empty object.
JavaObject MAXAdsPlugin_Android::BannerBackViewOnTouchListener::Invoke(
    const std::string& method, const std::vector<JavaObject>&) {
  // Consumed, so a touch on the strip never reaches the game below it.
  if (method == "onTouch") return JavaObject::Box(true);
  return {};
}

// ---- sizes ----

BannerViewSize MAXAdsPlugin_Android::BannerSizeDp(BannerAdSize adSize,
                                                  int32_t smallestScreenWidthDp,
                                                  int32_t matchParent) {
  // Sizes are in dp, except that matchParent is passed through as a marker for the full width. A
  // smart banner on a screen with a smallest width of 599 dp gives {matchParent, 50}, and one of
  // 600 dp gives {728, 90}. An unknown size is treated as a normal banner.
  switch (adSize) {
    case BannerAdSize::Size_LargeBanner:
      return {728, 90};
    case BannerAdSize::Size_Rectangle:
      return {300, 250};
    case BannerAdSize::Size_SmartBanner:
      if (smallestScreenWidthDp >= 600) return {728, 90};
      return {matchParent, 50};
    case BannerAdSize::Size_Banner:
    default:
      return {matchParent, 50};
  }
}

// Adding 0.5 before the cast rounds a positive value to the nearest pixel: at density 2.625, 50 dp
// is 131.25 and gives 131, while 300 dp is 787.5 and gives 788.
int32_t MAXAdsPlugin_Android::ToDevicePixels(float density, int32_t dp) {
  return static_cast<int32_t>(density * static_cast<float>(dp) + 0.5f);
}

// ---- the views shared with the UI thread ----

JavaObject MAXAdsPlugin_Android::Views::adInstance(AdCategory category) {
  // The reference is copied out under the lock, so callers make their Java calls without holding
  // it. An empty object means the UI-thread job has not created the ad, or the category was not
  // initialized.
  std::lock_guard guard(lock);
  const auto found = jAdInstanceDict.find(category);
  return found == jAdInstanceDict.end() ? JavaObject() : found->second;
}

JavaObject MAXAdsPlugin_Android::Views::bannerBack(AdCategory category) {
  std::lock_guard guard(lock);
  const auto found = jBannerBackInstanceDict.find(category);
  return found == jBannerBackInstanceDict.end() ? JavaObject() : found->second;
}

float MAXAdsPlugin_Android::Views::density() const {
  const float value = jActivity.Call<JavaObject>("getResources")
                          .Call<JavaObject>("getDisplayMetrics")
                          .Get<float>("density");
  // The density is used as a factor and, in GetBannerViewSize, as a divisor. Zero would collapse
  // sizes or divide by zero, so a value that is not positive becomes 1, which treats dp as pixels.
  if (value > 0.0f) return value;
  spdlog::error("MAXAdsPlugin_Android: display metrics give density {}; using 1", value);
  return 1.0f;
}

// Already in dp, so it needs no density conversion, and it does not change when the device is
// rotated.
int32_t MAXAdsPlugin_Android::Views::smallestScreenWidthDp() const {
  return jActivity.Call<JavaObject>("getApplicationContext")
      .Call<JavaObject>("getResources")
      .Call<JavaObject>("getConfiguration")
      .Get<int32_t>("smallestScreenWidthDp");
}

JavaObject MAXAdsPlugin_Android::Views::adViewLayout(BannerAdSize adSize) const {
  const BannerViewSize dp = BannerSizeDp(adSize, smallestScreenWidthDp(), jMatchParent);
  const float scale = density();
  // MATCH_PARENT must skip the conversion. It is -1 on Android, and at density 2.625 the
  // conversion would give -2, which is WRAP_CONTENT.
  const int32_t width = dp.width == jMatchParent ? jMatchParent : ToDevicePixels(scale, dp.width);
  const int32_t height =
      dp.height == jMatchParent ? jMatchParent : ToDevicePixels(scale, dp.height);
  return JavaObject(kFrameLayoutParams, width, height);
}

// Combines a vertical and a horizontal gravity flag for the container that holds both the strip
// and the banner. Top, for example, is 48 | 1 = 49. The container spans the full width and is as
// high as its content.
JavaObject MAXAdsPlugin_Android::Views::containerLayout(BannerAdPosition position) const {
  int32_t value = 0;
  switch (position) {
    case BannerAdPosition::Top:
      value = gravity("TOP") | gravity("CENTER_HORIZONTAL");
      break;
    case BannerAdPosition::Bottom:
      value = gravity("BOTTOM") | gravity("CENTER_HORIZONTAL");
      break;
    case BannerAdPosition::TopLeft:
      value = gravity("TOP") | gravity("LEFT");
      break;
    case BannerAdPosition::TopRight:
      value = gravity("TOP") | gravity("RIGHT");
      break;
    case BannerAdPosition::BottomLeft:
      value = gravity("BOTTOM") | gravity("LEFT");
      break;
    case BannerAdPosition::BottomRight:
      value = gravity("BOTTOM") | gravity("RIGHT");
      break;
    case BannerAdPosition::Center:
      value = gravity("CENTER");
      break;
  }
  return JavaObject(kFrameLayoutParams, jMatchParent, jWrapContent, value);
}

JavaObject MAXAdsPlugin_Android::Views::pixelPositionLayout(int32_t x, int32_t y) const {
  // Anchoring to the top left corner makes the left and top margins act as coordinates, which is
  // why the other two margins are 0.
  const JavaObject params(kFrameLayoutParams, jWrapContent, jWrapContent,
                          gravity("TOP") | gravity("LEFT"));
  const float scale = density();
  // x and y are taken as dp: (10, 20) at density 2.625 becomes margins of 26 and 53 pixels.
  params.Call<void>("setMargins", ToDevicePixels(scale, x), ToDevicePixels(scale, y), 0, 0);
  return params;
}

void MAXAdsPlugin_Android::Views::createBanner(AdCategory category,
                                               const MAXAdsAdUnitConfig& adUnitConfig,
                                               const JavaObject& listener,
                                               const JavaObject& touchListener) {
  // Builds a container with two children of the same size: a coloured strip and the ad view. It
  // runs in a UI-thread job, as Android views must be handled there.
  const JavaObject adView("com.applovin.mediation.ads.MaxAdView", adUnitConfig.AdUnitId, jActivity);
  adView.Call<void>("setListener", listener);
  adView.Call<void>("setLayoutParams", adViewLayout(adUnitConfig.AdSize));

  const JavaObject topLayout = containerLayout(BannerAdPosition::Top);

  const JavaObject strip(kFrameLayout, jActivity);
  strip.Call<void>("setBackgroundColor",
                   JavaClass("android.graphics.Color").GetStatic<int32_t>("WHITE"));
  // The strip has its own visibility apart from the container's, so a banner can be shown with or
  // without it.
  strip.Call<void>("setVisibility", jViewGone);
  strip.Call<void>("setOnTouchListener", touchListener);

  const JavaObject container(kFrameLayout, jActivity);
  strip.Call<void>("setLayoutParams", adViewLayout(adUnitConfig.AdSize));
  // The strip first, so the banner lies above it.
  container.Call<void>("addView", strip);
  container.Call<void>("addView", adView);
  // The banner starts at the top and stays there until SetBannerAdPosition replaces the
  // container's layout.
  jActivity.Call<void>("addContentView", container, topLayout);

  // Starts hidden and without refreshing. A load may fill the banner in this state; ShowBannerAd
  // undoes both settings.
  container.Call<void>("setVisibility", jViewGone);
  adView.Call<void>("stopAutoRefresh");

  // Stored last and under one lock, so another thread finds either no banner or one that is fully
  // set up.
  std::lock_guard guard(lock);
  jAdInstanceDict[category] = adView;
  jBannerBackInstanceDict[category] = strip;
}

// ---- the part ----

MAXAdsPlugin_Android::MAXAdsPlugin_Android() : views_(std::make_shared<Views>()) {
  // These fields are filled before any job can exist, and the later reads of them take no lock;
  // the lock is for the two dictionaries.
  views_->jActivity = MAXAdsAndroidHelper::GetCurrentActivity();
  // A missing activity is only logged and construction goes on.
  if (views_->jActivity.IsNull()) {
    spdlog::error("MAXAdsPlugin_Android: no current activity; ads cannot be shown");
  }
  const JavaClass view("android.view.View");
  views_->jViewVisible = view.GetStatic<int32_t>("VISIBLE");
  views_->jViewGone = view.GetStatic<int32_t>("GONE");
  const JavaClass layoutParams("android.view.ViewGroup$LayoutParams");
  views_->jWrapContent = layoutParams.GetStatic<int32_t>("WRAP_CONTENT");
  views_->jMatchParent = layoutParams.GetStatic<int32_t>("MATCH_PARENT");
}

MAXAdsPlugin_Android::~MAXAdsPlugin_Android() = default;

void MAXAdsPlugin_Android::InitializeAd(AdCategory category,
                                        const MAXAdsAdUnitConfig& adUnitConfig) {
  // The jobs capture this shared_ptr and not the plugin, so they do not need the plugin to be
  // alive.
  const std::shared_ptr<Views> views = views_;
  switch (adUnitConfig.AdType) {
    case AdType::BannerView: {
      auto listener = std::make_unique<MAXAdsBannerAdListener>(*this, category, adUnitConfig);
      auto touch = std::make_unique<BannerBackViewOnTouchListener>();
      // The Java object is taken before the move, since the unique_ptr is empty afterwards.
      // bridgeObjects_ keeps the C++ side of the proxy for as long as the plugin lives.
      JavaObject listenerObject = listener->Object();
      JavaObject touchObject = touch->Object();
      bridgeObjects_.push_back(std::move(listener));
      bridgeObjects_.push_back(std::move(touch));
      engine::android::RunOnUiThread(
          views->jActivity, [views, category, adUnitConfig, listenerObject, touchObject] {
            views->createBanner(category, adUnitConfig, listenerObject, touchObject);
          });
      break;
    }
    case AdType::Interstitial: {
      auto listener = std::make_unique<MAXAdsInterstitialAdListener>(*this, category, adUnitConfig);
      JavaObject listenerObject = listener->Object();
      bridgeObjects_.push_back(std::move(listener));
      engine::android::RunOnUiThread(
          views->jActivity, [views, category, adUnitId = adUnitConfig.AdUnitId, listenerObject] {
            const JavaObject ad("com.applovin.mediation.ads.MaxInterstitialAd", adUnitId,
                                views->jActivity);
            // The listener is set before the ad is stored, so a load that finds the ad in the
            // dictionary already has somewhere to report its result.
            ad.Call<void>("setListener", listenerObject);
            std::lock_guard guard(views->lock);
            views->jAdInstanceDict[category] = ad;
          });
      break;
    }
    case AdType::RewardBasedVideo: {
      auto listener = std::make_unique<MAXAdsRewardedAdListener>(*this, category, adUnitConfig);
      JavaObject listenerObject = listener->Object();
      bridgeObjects_.push_back(std::move(listener));
      engine::android::RunOnUiThread(
          views->jActivity, [views, category, adUnitId = adUnitConfig.AdUnitId, listenerObject] {
            // Rewarded ads come from a static getInstance and not from a constructor, as the SDK
            // keeps one instance for each ad unit.
            const JavaObject ad =
                JavaClass("com.applovin.mediation.ads.MaxRewardedAd")
                    .CallStatic<JavaObject>("getInstance", adUnitId, views->jActivity);
            ad.Call<void>("setListener", listenerObject);
            std::lock_guard guard(views->lock);
            views->jAdInstanceDict[category] = ad;
          });
      break;
    }
  }
}

// Runs work on the UI thread with the category's ad. The operation name is kept as a bare pointer
// until the job runs, so it has to be a string literal or live as long.
void MAXAdsPlugin_Android::onUiThreadWithAd(AdCategory category, const char* operation,
                                            std::function<void(Views&, const JavaObject&)> work) {
  const std::shared_ptr<Views> views = views_;
  engine::android::RunOnUiThread(
      views->jActivity, [views, category, operation, work = std::move(work)] {
        // Looked up inside the job and not at the call, so an ad created by an earlier UI-thread
        // job is found even if it did not exist when the request was made.
        const JavaObject ad = views->adInstance(category);
        if (ad.IsNull()) {
          spdlog::error("MAXAdsPlugin_Android: {}: category {} has no ad object", operation,
                        ToString(category));
          return;
        }
        work(*views, ad);
      });
}

// Only starts the load; the result arrives later through the category's listener bridge.
void MAXAdsPlugin_Android::LoadBannerAd(AdCategory category) {
  onUiThreadWithAd(category, "LoadBannerAd",
                   [](Views&, const JavaObject& adView) { adView.Call<void>("loadAd"); });
}

void MAXAdsPlugin_Android::ShowBannerAd(AdCategory category) {
  onUiThreadWithAd(category, "ShowBannerAd", [](Views& views, const JavaObject& adView) {
    adView.Call<void>("startAutoRefresh");
    // The parent is the container made in createBanner, so the strip appears or disappears with
    // the banner.
    adView.Call<JavaObject>("getParent").Call<void>("setVisibility", views.jViewVisible);
  });
}

void MAXAdsPlugin_Android::HideBannerAd(AdCategory category) {
  onUiThreadWithAd(category, "HideBannerAd", [](Views& views, const JavaObject& adView) {
    // Stops refreshing as well as hiding, so a hidden banner does not go on requesting ads.
    adView.Call<void>("stopAutoRefresh");
    adView.Call<JavaObject>("getParent").Call<void>("setVisibility", views.jViewGone);
  });
}

// Looks up the strip itself because onUiThreadWithAd only finds ads. The strip becomes visible on
// screen only while its container is visible too.
void MAXAdsPlugin_Android::ShowBannerBack(AdCategory category, engine::Color color) {
  const std::shared_ptr<Views> views = views_;
  engine::android::RunOnUiThread(views->jActivity, [views, category, color] {
    const JavaObject strip = views->bannerBack(category);
    if (strip.IsNull()) {
      spdlog::error("MAXAdsPlugin_Android: ShowBannerBack: category {} has no strip",
                    ToString(category));
      return;
    }
    // valueOf takes float components from 0 to 1 and toArgb packs them with alpha in the top byte,
    // the form setBackgroundColor expects: opaque red (1, 0, 0, 1) gives 0xFFFF0000.
    const int32_t argb = JavaClass("android.graphics.Color")
                             .CallStatic<JavaObject>("valueOf", color.r, color.g, color.b, color.a)
                             .Call<int32_t>("toArgb");
    strip.Call<void>("setBackgroundColor", argb);
    strip.Call<void>("setVisibility", views->jViewVisible);
  });
}

void MAXAdsPlugin_Android::HideBannerBack(AdCategory category) {
  const std::shared_ptr<Views> views = views_;
  engine::android::RunOnUiThread(views->jActivity, [views, category] {
    const JavaObject strip = views->bannerBack(category);
    if (strip.IsNull()) {
      spdlog::error("MAXAdsPlugin_Android: HideBannerBack: category {} has no strip",
                    ToString(category));
      return;
    }
    // Only the strip goes; the banner above it keeps its state and position.
    strip.Call<void>("setVisibility", views->jViewGone);
  });
}

// Replaces the container's layout as a whole, so margins from an earlier x and y position do not
// carry over.
void MAXAdsPlugin_Android::SetBannerAdPosition(AdCategory category, BannerAdPosition position) {
  onUiThreadWithAd(category, "SetBannerAdPosition",
                   [position](Views& views, const JavaObject& adView) {
                     adView.Call<JavaObject>("getParent")
                         .Call<void>("setLayoutParams", views.containerLayout(position));
                   });
}

// Unlike the named positions, this makes the container only as wide as its content, so x can move
// it sideways.
void MAXAdsPlugin_Android::SetBannerAdPosition(AdCategory category, int32_t x, int32_t y) {
  onUiThreadWithAd(category, "SetBannerAdPosition", [x, y](Views& views, const JavaObject& adView) {
    adView.Call<JavaObject>("getParent")
        .Call<void>("setLayoutParams", views.pixelPositionLayout(x, y));
  });
}

void MAXAdsPlugin_Android::LoadInterstitialAd(AdCategory category) {
  onUiThreadWithAd(category, "LoadInterstitialAd",
                   [](Views&, const JavaObject& ad) { ad.Call<void>("loadAd"); });
}

// Does not test for readiness itself; the module asks IsInterstitialAdLoaded before it calls this.
void MAXAdsPlugin_Android::ShowInterstitialAd(AdCategory category) {
  onUiThreadWithAd(category, "ShowInterstitialAd",
                   [](Views&, const JavaObject& ad) { ad.Call<void>("showAd"); });
}

void MAXAdsPlugin_Android::LoadRewardBasedVideoAd(AdCategory category) {
  onUiThreadWithAd(category, "LoadRewardBasedVideoAd",
                   [](Views&, const JavaObject& ad) { ad.Call<void>("loadAd"); });
}

void MAXAdsPlugin_Android::ShowRewardBasedVideoAd(AdCategory category) {
  onUiThreadWithAd(category, "ShowRewardBasedVideoAd",
                   [](Views&, const JavaObject& ad) { ad.Call<void>("showAd"); });
}

bool MAXAdsPlugin_Android::isReady(AdCategory category) {
  // Asked outside the lock: the SDK call may take its own locks.
  const JavaObject ad = views_->adInstance(category);
  // The null test comes first, so an ad that is not created yet counts as not ready and the Java
  // call is skipped.
  return !ad.IsNull() && ad.Call<bool>("isReady");
}

// Full-screen ads of both kinds answer isReady, so they share one test; it is not meant for banner
// categories.
bool MAXAdsPlugin_Android::IsInterstitialAdLoaded(AdCategory category) { return isReady(category); }

bool MAXAdsPlugin_Android::IsRewardBasedVideoAdLoaded(AdCategory category) {
  return isReady(category);
}

// A static SDK call that needs only the activity as context, so it works before any ad object
// exists.
void MAXAdsPlugin_Android::SetPrivacyStatus(bool status) {
  JavaClass("com.applovin.sdk.AppLovinPrivacySettings")
      .CallStatic<void>("setHasUserConsent", status, views_->jActivity);
}

void MAXAdsPlugin_Android::ShowMediationDebugger() {
  MAXAdsAndroidHelper::GetApplovinSdk().Call<void>("showMediationDebugger");
}

BannerViewSize MAXAdsPlugin_Android::GetBannerViewSize(AdCategory category) {
  const std::optional<MAXAdsAdUnitConfig> config = GetAdUnitConfig(category);
  // An unknown category or one that is not a banner gives a default-constructed size.
  if (!config || config->AdType != AdType::BannerView) return {};
  const Views& views = *views_;
  BannerViewSize size =
      BannerSizeDp(config->AdSize, views.smallestScreenWidthDp(), views.jMatchParent);
  // Fixed sizes such as 300 by 250 are already in dp and need no display metrics.
  if (size.width != views.jMatchParent && size.height != views.jMatchParent) return size;
  const JavaObject metrics =
      views.jActivity.Call<JavaObject>("getResources").Call<JavaObject>("getDisplayMetrics");
  const float density = views.density();
  // The reverse of ToDevicePixels: a display 1080 pixels wide at density 2.625 is 411.4 dp and
  // gives 411, so a normal banner there reports 411 by 50.
  const auto toDp = [density](int32_t pixels) {
    return static_cast<int32_t>(static_cast<float>(pixels) / density + 0.5f);
  };
  if (size.width == views.jMatchParent) size.width = toDp(metrics.Get<int32_t>("widthPixels"));
  if (size.height == views.jMatchParent) {
    size.height = toDp(metrics.Get<int32_t>("heightPixels"));
  }
  return size;
}

}  // namespace Velunor
