#pragma once
// The MAX part on Android, through the Java bridge.
//
// Guarantees:
// - one AppLovin ad object per configured category (MaxAdView, MaxInterstitialAd or
//   MaxRewardedAd), created on the activity's UI thread by InitializeAd; every view and ad
//   operation is posted to that thread too, in call order, so later work finds the object;
//   the caller never waits;
// - a banner lives in a container laid over the activity, above a strip of its own size that
//   swallows touches; a new banner is hidden, at the top, not refreshing, its strip white
//   and hidden;
// - sizes and positions are in density-independent pixels, converted with the activity's
//   display density (density x value + 0.5, truncated);
// - the SDK's loaded, failed, opening, clicked and rewarded calls are raised at once on the
//   SDK's thread; a full-screen ad's hidden and display-failed calls are raised as closed on
//   the main thread, so a failed show ends like a close;
// - the ad objects and strips are kept in two maps under one lock (written on the UI thread,
//   read on the main thread); the display values are read once, when the part is created.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Managers/AdManager/MAXAds/MAXAdsPlugin.h"
#include "engine/android/Java.h"

namespace Velunor {

class MAXAdsPlugin_Android : public MAXAdsPlugin {
 public:
  // A bridge object for one category's SDK listener. `events` maps the SDK's calls to the
  // events raised; unlisted calls are ignored.
  class AdListenerBridge : public engine::android::JavaProxy {
   public:
    enum class Thread { Sdk, Main };
    struct Event {
      const char* method;
      CallbackType callbackType;
      Thread thread;
    };
    AdListenerBridge(const char* interfaceName, std::vector<Event> events,
                     MAXAdsPlugin_Android& plugin, AdCategory adCategory,
                     MAXAdsAdUnitConfig adUnitConfig);
    engine::android::JavaObject Invoke(
        const std::string& method, const std::vector<engine::android::JavaObject>& args) override;

   private:
    std::vector<Event> events_;
    MAXAdsPlugin_Android& plugin;
    AdCategory adCategory;
    MAXAdsAdUnitConfig adUnitConfig;
  };
  // com.applovin.mediation.MaxAdViewAdListener
  class MAXAdsBannerAdListener : public AdListenerBridge {
   public:
    MAXAdsBannerAdListener(MAXAdsPlugin_Android& plugin, AdCategory adCategory,
                           MAXAdsAdUnitConfig adUnitConfig);
  };
  // com.applovin.mediation.MaxAdListener
  class MAXAdsInterstitialAdListener : public AdListenerBridge {
   public:
    MAXAdsInterstitialAdListener(MAXAdsPlugin_Android& plugin, AdCategory adCategory,
                                 MAXAdsAdUnitConfig adUnitConfig);
  };
  // com.applovin.mediation.MaxRewardedAdListener
  class MAXAdsRewardedAdListener : public AdListenerBridge {
   public:
    MAXAdsRewardedAdListener(MAXAdsPlugin_Android& plugin, AdCategory adCategory,
                             MAXAdsAdUnitConfig adUnitConfig);
  };
  // android.view.View$OnTouchListener that consumes every touch.
  class BannerBackViewOnTouchListener : public engine::android::JavaProxy {
   public:
    BannerBackViewOnTouchListener();
    engine::android::JavaObject Invoke(
        const std::string& method, const std::vector<engine::android::JavaObject>& args) override;
  };

  // A banner size in dp; `matchParent` stands for the full width.
  static BannerViewSize BannerSizeDp(BannerAdSize adSize, int32_t smallestScreenWidthDp,
                                     int32_t matchParent);
  static int32_t ToDevicePixels(float density, int32_t dp);

  MAXAdsPlugin_Android();
  ~MAXAdsPlugin_Android() override;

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
  bool IsInterstitialAdLoaded(AdCategory category) override;
  void LoadRewardBasedVideoAd(AdCategory category) override;
  void ShowRewardBasedVideoAd(AdCategory category) override;
  bool IsRewardBasedVideoAdLoaded(AdCategory category) override;
  void SetPrivacyStatus(bool status) override;
  void ShowMediationDebugger() override;
  BannerViewSize GetBannerViewSize(AdCategory category) override;

 private:
  // What the UI thread's work shares with the part; held by every posted task, so work
  // still queued when the part goes finds it alive.
  struct Views {
    engine::android::JavaObject jActivity;
    int32_t jViewVisible = 0;
    int32_t jViewGone = 0;
    int32_t jWrapContent = 0;
    int32_t jMatchParent = 0;

    std::mutex lock;  // over the two maps
    std::map<AdCategory, engine::android::JavaObject> jAdInstanceDict;
    std::map<AdCategory, engine::android::JavaObject> jBannerBackInstanceDict;

    engine::android::JavaObject adInstance(AdCategory category);
    engine::android::JavaObject bannerBack(AdCategory category);
    float density() const;
    engine::android::JavaObject adViewLayout(BannerAdSize adSize) const;
    engine::android::JavaObject containerLayout(BannerAdPosition position) const;
    engine::android::JavaObject pixelPositionLayout(int32_t x, int32_t y) const;
    int32_t smallestScreenWidthDp() const;
    void createBanner(AdCategory category, const MAXAdsAdUnitConfig& adUnitConfig,
                      const engine::android::JavaObject& listener,
                      const engine::android::JavaObject& touchListener);
  };

  // Posts `work` with the category's ad object (skipped, and logged, when there is none).
  void onUiThreadWithAd(AdCategory category, const char* operation,
                        std::function<void(Views&, const engine::android::JavaObject&)> work);
  bool isReady(AdCategory category);

  std::shared_ptr<Views> views_;
  // Bridge objects live as long as the part: the SDK and the views keep their Java side.
  std::vector<std::unique_ptr<engine::android::JavaProxy>> bridgeObjects_;
};

}  // namespace Velunor
