// The MAX ads part on Android: ad objects and banner views built on the UI thread, banner
// layout in density-independent pixels, and the SDK's listener calls turned into the
// module's events on the right thread.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Managers/AdManager/AdListener.h"
#include "Managers/AdManager/MAXAds/MAXAdsModule.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Android.h"
#include "Managers/AdManager/VideoAdListener.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "engine/rx/Subscription.h"
#include "tests/android/Managers/AndroidAdsTest.h"

namespace {

using Velunor::AdCategory;
using Velunor::BannerAdPosition;
using Velunor::BannerViewSize;

// The Java doubles are looked up and the recorded calls matched by these ids, so both have to
// equal the ids in the test config's Android ad unit list.
constexpr const char* kBannerUnit = "PLACEHOLDER-ANDROID-BANNER-UNIT";
// Also the id of the rewarded ad in MAXAdsRewardedAndroidTest, which changes this unit's type but
// not its id.
constexpr const char* kInterstitialUnit = "PLACEHOLDER-ANDROID-INTERSTITIAL-UNIT";

// Gravity and sizes as Android defines them.
constexpr int32_t kTop = 48, kBottom = 80, kLeft = 3, kCenterHorizontal = 1;
constexpr int32_t kMatchParent = -1, kWrapContent = -2, kVisible = 0, kGone = 8;

// The AppConfig's ad unit list with the banner of the given size.
KitTestEnvironment::ConfigEdit BannerOfSize(const std::string& adSize) {
  // The edit runs after this function has returned, so the size is captured by value. Entry 0 of
  // the list has to stay the banner unit.
  return [adSize](nlohmann::ordered_json& config) {
    config["MAXAds"]["Android"]["AdUnitList"][0]["AdSize"] = adSize;
  };
}

// A module on the Android parts, initialised, with the SDK reported ready and the UI thread
// drained: every ad object exists and the auto-loads have been asked for.
class MAXAdsAndroidTest : public AndroidAdsTest {
 protected:
  // The listeners are set and watched before OnInitialize, so no start-up event is missed. The
  // ready report then comes on the SDK's thread. The frame runs before the UI thread is drained,
  // so UI work queued by that frame is also done when a test starts.
  void SetUp() override {
    AndroidAdsTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // module would be built on an unfinished environment.
    if (HasFatalFailure()) return;
    module = std::make_unique<Velunor::MAXAdsModule>();
    module->SetBannerAdListener(&banner);
    module->SetInterstitialAdListener(&interstitial);
    Watch(banner, "banner");
    Watch(interstitial, "interstitial");
    module->OnInitialize();
    FireOn("sdk", Sdk(), "fireSdkInitialized", JavaObject::Box(std::string("DOES_NOT_APPLY")));
    RunFrame();
    DrainUi();
  }
  // Queued UI work is finished while the module still exists, and the module goes before the base
  // class is torn down. After an early return from SetUp the module is null and its reset does
  // nothing.
  void TearDown() override {
    DrainUi();
    Velunor::ResetKitForTests();  // routines go before the module
    module.reset();
    AndroidAdsTest::TearDown();
  }

  static JavaObject Sdk() {
    return JavaClass("com.applovin.sdk.AppLovinSdk").CallStatic<JavaObject>("instance");
  }
  static JavaObject AdView() {
    return JavaClass("com.applovin.mediation.ads.MaxAdView")
        .CallStatic<JavaObject>("forAdUnit", std::string(kBannerUnit));
  }
  static JavaObject Interstitial() {
    return JavaClass("com.applovin.mediation.ads.MaxInterstitialAd")
        .CallStatic<JavaObject>("forAdUnit", std::string(kInterstitialUnit));
  }
  // Reached through the ad view's parent, so it needs a banner that is already in its container.
  static JavaObject Container() { return AdView().Call<JavaObject>("parent"); }
  static JavaObject Strip() { return Container().Call<JavaObject>("child", 0); }
  // Turns each of the four events into a line such as "banner loaded Banner", with " (off main)"
  // added when the handler runs on another thread. Comparing whole lines therefore checks the
  // event, its category, its thread and its order at once.
  void Watch(Velunor::AdListener& listener, const std::string& who) {
    const auto add = [this, who](const std::string& what, AdCategory c) {
      events.push_back(fmt::format("{} {} {}{}", who, what, Velunor::ToString(c),
                                   engine::IsMainThread() ? "" : " (off main)"));
    };
    subs.push_back(listener.OnAdLoaded.Subscribe([=](AdCategory c) { add("loaded", c); }));
    subs.push_back(listener.OnAdOpening.Subscribe([=](AdCategory c) { add("opening", c); }));
    subs.push_back(listener.OnAdClosed.Subscribe([=](AdCategory c) { add("closed", c); }));
    subs.push_back(
        listener.OnAdLeavingApplication.Subscribe([=](AdCategory c) { add("clicked", c); }));
  }

  Velunor::AdListener banner, interstitial;
  std::vector<std::string> events;  // main thread, or an SDK thread while the main one waits
  // Declared after the listeners and the events and so destroyed before them: the handlers write
  // to events through the fixture.
  std::vector<engine::rx::ScopedSubscription> subs;
  std::unique_ptr<Velunor::MAXAdsModule> module;
};

TEST_F(MAXAdsAndroidTest, EveryCategorysAdObjectIsMadeOnTheUIThreadAndTheBannerStartsHidden) {
  EXPECT_NE(dynamic_cast<Velunor::MAXAdsPlugin_Android*>(&module->Plugin()), nullptr);
  EXPECT_EQ(ThreadOf(fmt::format("new MaxAdView(\"{}\", Activity)", kBannerUnit)), "UI");
  EXPECT_EQ(ThreadOf(fmt::format("new MaxInterstitialAd(\"{}\", Activity)", kInterstitialUnit)),
            "UI");
  EXPECT_EQ(ThreadOf("MaxInterstitialAd.setListener(MaxAdListener)"), "UI");
  EXPECT_EQ(ThreadOf("MaxAdView.setListener(MaxAdViewAdListener)"), "UI");

  // The container over the activity at the top: the strip below the banner, both hidden.
  const JavaObject content = activity.Call<JavaObject>("contentViews");
  // Only the banner adds a view to the activity. The check is fatal because the next line reads
  // entry 0.
  ASSERT_EQ(content.Call<int32_t>("size"), 1);
  const JavaObject added = content.Call<JavaObject>("get", 0);
  const JavaObject container = added.Call<JavaObject>("view");
  EXPECT_EQ(container.Call<JavaObject>("children").Call<int32_t>("size"), 2);
  // Later children are drawn over earlier ones, so the banner has to be child 1 to lie above the
  // strip.
  EXPECT_TRUE(container.Call<JavaObject>("child", 1).Call<bool>("equals", AdView()));
  EXPECT_EQ(added.Call<JavaObject>("params").Get<int32_t>("gravity"), kTop | kCenterHorizontal);
  EXPECT_EQ(container.Call<int32_t>("visibility"), kGone);
  // A hidden banner must not refresh itself. It is still loaded once, as the load count below
  // shows, so it has an ad request behind it before the first show.
  EXPECT_FALSE(AdView().Call<bool>("autoRefresh"));
  EXPECT_EQ(Strip().Call<int32_t>("visibility"), kGone);
  EXPECT_EQ(Strip().Call<JavaObject>("backgroundColor").UnboxInt(),
            JavaClass("android.graphics.Color").GetStatic<int32_t>("WHITE"));
  // The strip has the banner's size: full width, 50 dp at the doubles' density 2.
  for (const JavaObject& view : {Strip(), AdView()}) {
    EXPECT_EQ(view.Call<JavaObject>("layoutParams").Get<int32_t>("width"), kMatchParent);
    EXPECT_EQ(view.Call<JavaObject>("layoutParams").Get<int32_t>("height"), 100);
  }
  // The auto-loads, on the UI thread.
  EXPECT_EQ(AdView().Call<int32_t>("loadCount"), 1);
  EXPECT_EQ(Interstitial().Call<int32_t>("loadCount"), 1);
  EXPECT_EQ(ThreadOf("MaxInterstitialAd.loadAd()"), "UI");
}

// The three requests are only queued for the UI thread, so one DrainUi after the last is enough to
// see their combined result.
TEST_F(MAXAdsAndroidTest, BannerRequestsAlignShowAndPaintTheStripThatSwallowsTouches) {
  module->SetBannerAdPosition(AdCategory::Banner, BannerAdPosition::Bottom);
  module->ShowBannerBack(AdCategory::Banner, {0.5f, 0.25f, 0.75f, 1.0f});
  module->ShowBannerAd(AdCategory::Banner);
  DrainUi();
  const JavaObject layout = Container().Call<JavaObject>("layoutParams");
  EXPECT_EQ(layout.ClassName(), "android.widget.FrameLayout$LayoutParams");
  EXPECT_EQ(layout.Get<int32_t>("gravity"), kBottom | kCenterHorizontal);
  EXPECT_EQ(layout.Get<int32_t>("width"), kMatchParent);
  EXPECT_EQ(layout.Get<int32_t>("height"), kWrapContent);

  // Counted before the test makes its own Color.valueOf call below, which goes to the same double
  // with the same arguments. The four parts are exact in binary, so the recorded text has no
  // rounding digits.
  EXPECT_EQ(Count("Color.valueOf(0.5, 0.25, 0.75, 1.0)"), 1);
  const int32_t argb = JavaClass("android.graphics.Color")
                           .CallStatic<JavaObject>("valueOf", 0.5f, 0.25f, 0.75f, 1.0f)
                           .Call<int32_t>("toArgb");
  // The expected colour is computed by the same Java class, so the test does not depend on how the
  // float parts are rounded to bytes.
  EXPECT_EQ(Strip().Call<JavaObject>("backgroundColor").UnboxInt(), argb);
  EXPECT_EQ(Strip().Call<int32_t>("visibility"), kVisible);
  EXPECT_EQ(Container().Call<int32_t>("visibility"), kVisible);
  EXPECT_TRUE(AdView().Call<bool>("autoRefresh"));
  EXPECT_EQ(ThreadOf("MaxAdView.startAutoRefresh()"), "UI");
  EXPECT_TRUE(Strip().Call<bool>("touch", 10.0f, 10.0f));  // consumed

  // The banner and its strip are hidden by separate calls. Hiding the banner has to stop the
  // refresh as well as hide the container, the reverse of what showing it does.
  module->HideBannerAd(AdCategory::Banner);
  module->HideBannerBack(AdCategory::Banner);
  DrainUi();
  EXPECT_EQ(Container().Call<int32_t>("visibility"), kGone);
  EXPECT_FALSE(AdView().Call<bool>("autoRefresh"));
  EXPECT_EQ(Strip().Call<int32_t>("visibility"), kGone);
}

// The position is given in density-independent pixels and multiplied by the density: at 2.0, x 10
// becomes a left margin of 20 and y 20 a top margin of 40. Gravity top-left makes the margins
// count from that corner, and the width wraps its content because a full-width container could not
// be moved sideways.
TEST_F(MAXAdsAndroidTest, APixelPositionBecomesMarginsInDevicePixelsFromTheTopLeft) {
  activity.Call<JavaObject>("resources").Call<void>("setScreen", 2.0f, 1080, 2160, 540);
  module->SetBannerAdPosition(AdCategory::Banner, 10, 20);
  DrainUi();
  const JavaObject layout = Container().Call<JavaObject>("layoutParams");
  EXPECT_EQ(layout.Get<int32_t>("gravity"), kTop | kLeft);
  EXPECT_EQ(layout.Get<int32_t>("width"), kWrapContent);
  EXPECT_EQ(layout.Get<int32_t>("height"), kWrapContent);
  EXPECT_EQ(layout.Get<int32_t>("leftMargin"), 20);
  EXPECT_EQ(layout.Get<int32_t>("topMargin"), 40);
  EXPECT_EQ(layout.Get<int32_t>("rightMargin"), 0);
  EXPECT_EQ(layout.Get<int32_t>("bottomMargin"), 0);
}

// The second round starts from what the first one left: the shown ad must no longer count as
// loaded, and the load asked for after its end is the one that fireAdLoaded answers.
TEST_F(MAXAdsAndroidTest, AShownInterstitialEndsOnTheMainThreadAndLoadsTheNextOne) {
  // A failed display ends the show exactly as a close does.
  for (const char* ending : {"fireAdHidden", "fireAdDisplayFailed"}) {
    SCOPED_TRACE(ending);
    EXPECT_FALSE(module->IsInterstitialAdLoaded(AdCategory::Interstitial));
    FireOn("sdk", Interstitial(), "fireAdLoaded");
    EXPECT_TRUE(module->IsInterstitialAdLoaded(AdCategory::Interstitial));
    // Taken after the ad is loaded and before it is shown, so the comparison at the end of the
    // round sees only the load that follows the show.
    const int32_t loads = Interstitial().Call<int32_t>("loadCount");

    std::vector<std::string> answers;
    module->ShowInterstitialAd(AdCategory::Interstitial, [&](AdCategory c, bool ok) {
      answers.push_back(fmt::format("{} {}{}", Velunor::ToString(c), ok,
                                    engine::IsMainThread() ? "" : " (off main)"));
    });
    DrainUi();
    EXPECT_EQ(ThreadOf("MaxInterstitialAd.showAd()"), "UI");
    // Drops the "loaded" line of this round and leaves only what the show itself raises.
    events.clear();
    if (std::string(ending) == "fireAdHidden") {
      FireOn("sdk", Interstitial(), "fireAdDisplayed");
      FireOn("sdk", Interstitial(), ending);
    } else {
      // A display that fails was never displayed, so this branch fires no fireAdDisplayed and no
      // opening line is expected.
      FireOn("sdk", Interstitial(), ending, JavaObject::Box(int32_t{-23}));
    }
    EXPECT_TRUE(answers.empty());  // the end waits for the main thread
    RunFrame();
    // The answer is true for both endings: it tells the caller that the show is over, not that the
    // ad was seen.
    EXPECT_EQ(answers, std::vector<std::string>{"Interstitial true"});
    std::vector<std::string> expected;
    if (std::string(ending) == "fireAdHidden") {
      // The opening is raised at once on the SDK's thread, while the closed event waits for the
      // frame together with the answer.
      expected.push_back("interstitial opening Interstitial (off main)");
    }
    expected.push_back("interstitial closed Interstitial");
    EXPECT_EQ(events, expected);
    // The next load is UI thread work that follows the end of the show, so it is counted only
    // after the frame and this drain.
    DrainUi();
    EXPECT_EQ(Interstitial().Call<int32_t>("loadCount"), loads + 1);
    // Without this, the ThreadOf check for showAd in the second round could be met by the first
    // round's call.
    ClearCalls();
  }
}

// No frame is run, so whatever is seen here was raised directly on the SDK's thread. Six callbacks
// give four events: an expanded banner and a failed display raise none, and in particular the
// failure does not add a second closed event, unlike for an interstitial, where it ends the show.
TEST_F(MAXAdsAndroidTest, BannerEventsAreRaisedOnceOnTheSDKThread) {
  bool loaded = false;
  module->LoadBannerAd(AdCategory::Banner, [&](AdCategory, bool ok) { loaded = ok; });
  FireOn("sdk", AdView(), "fireAdLoaded");
  FireOn("sdk", AdView(), "fireAdDisplayed");
  FireOn("sdk", AdView(), "fireAdClicked");
  FireOn("sdk", AdView(), "fireAdExpanded");
  FireOn("sdk", AdView(), "fireAdDisplayFailed", JavaObject::Box(int32_t{-1}));
  FireOn("sdk", AdView(), "fireAdHidden");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "banner loaded Banner (off main)", "banner opening Banner (off main)",
                        "banner clicked Banner (off main)", "banner closed Banner (off main)"}));
}

TEST_F(MAXAdsAndroidTest, ThePrivacyStatusAndTheDebuggerReachTheSDK) {
  // Both values are set in turn, so a status that merely matches the SDK's default cannot pass.
  // There is no DrainUi before the check: the value has to be with the SDK when SetPrivacyStatus
  // returns.
  for (const bool status : {true, false}) {
    module->SetPrivacyStatus(status);
    EXPECT_EQ(JavaClass("com.applovin.sdk.AppLovinPrivacySettings").CallStatic<bool>("consent"),
              status);
  }
  EXPECT_EQ(Count("AppLovinPrivacySettings.setHasUserConsent(true, Activity)"), 1);
  EXPECT_EQ(Count("AppLovinPrivacySettings.setHasUserConsent(false, Activity)"), 1);
  module->ShowMediationDebugger();
  EXPECT_EQ(Sdk().Call<int32_t>("debuggerShownCount"), 1);
}

// The second ad unit configured as a rewarded video.
class MAXAdsRewardedAndroidTest : public AndroidAdsTest {
 protected:
  // Only the type of entry 1 changes. The unit keeps its id and its category, which is why the
  // tests below ask for AdCategory::Interstitial and look the ad up by kInterstitialUnit.
  MAXAdsRewardedAndroidTest()
      : AndroidAdsTest([](nlohmann::ordered_json& config) {
          config["MAXAds"]["Android"]["AdUnitList"][1]["AdType"] = "RewardBasedVideo";
        }) {}
  void SetUp() override {
    AndroidAdsTest::SetUp();
    if (HasFatalFailure()) return;
    module = std::make_unique<Velunor::MAXAdsModule>();
    module->SetRewardBasedVideoAdListener(&rewarded);
    subs.push_back(rewarded.OnAdRewarded.Subscribe([this](AdCategory) {
      events.push_back(engine::IsMainThread() ? "rewarded" : "rewarded (off main)");
    }));
    subs.push_back(rewarded.OnAdClosed.Subscribe([this](AdCategory) {
      events.push_back(engine::IsMainThread() ? "closed" : "closed (off main)");
    }));
    module->OnInitialize();
    // Here the ready report is made on the test's own thread; the frame and the drain that follow
    // are the same as in the other fixture.
    JavaClass("com.applovin.sdk.AppLovinSdk")
        .CallStatic<JavaObject>("instance")
        .Call<void>("fireSdkInitialized", std::string("UNKNOWN"));
    RunFrame();
    DrainUi();
  }
  void TearDown() override {
    DrainUi();
    Velunor::ResetKitForTests();
    module.reset();
    AndroidAdsTest::TearDown();
  }
  static JavaObject Rewarded() {
    return JavaClass("com.applovin.mediation.ads.MaxRewardedAd")
        .CallStatic<JavaObject>("forAdUnit", std::string(kInterstitialUnit));
  }

  Velunor::VideoAdListener rewarded;
  std::vector<std::string> events;
  std::vector<engine::rx::ScopedSubscription> subs;
  std::unique_ptr<Velunor::MAXAdsModule> module;
};

TEST_F(MAXAdsRewardedAndroidTest, TheRewardComesOnTheSDKThreadAndTheCloseOnTheMainThread) {
  // MaxRewardedAd is obtained through getInstance rather than a constructor, so the recorded call
  // differs from those of the banner and the interstitial.
  EXPECT_EQ(ThreadOf(fmt::format("MaxRewardedAd.getInstance(\"{}\", Activity)", kInterstitialUnit)),
            "UI");
  ASSERT_FALSE(Rewarded().IsNull());
  EXPECT_EQ(Rewarded().Call<int32_t>("loadCount"), 1);
  FireOn("sdk", Rewarded(), "fireAdLoaded");
  ASSERT_TRUE(module->IsRewardBasedVideoAdLoaded(AdCategory::Interstitial));

  std::vector<std::string> answers;
  module->ShowRewardBasedVideoAd(AdCategory::Interstitial, [&](AdCategory, bool ok, bool got) {
    answers.push_back(fmt::format("{} {}", ok, got));
  });
  DrainUi();
  EXPECT_EQ(Rewarded().Call<int32_t>("showCount"), 1);
  const JavaObject ad = Rewarded();
  // fireUserRewarded takes two arguments, a label and an amount, so it is wrapped in a runnable
  // for the SDK's thread instead of going through FireOn. The ad is captured by value to keep the
  // reference with the lambda.
  engine::android::JavaRunnable reward(
      [ad] { ad.Call<void>("fireUserRewarded", std::string("coins"), int32_t{5}); });
  JavaClass("testsupport.Threads").CallStatic<void>("runOn", std::string("sdk"), reward.Object());
  FireOn("sdk", Rewarded(), "fireRewardedVideoCompleted");  // no event of its own
  FireOn("sdk", Rewarded(), "fireAdHidden");
  // The reward is already reported before the frame; the close is not.
  EXPECT_EQ(events, std::vector<std::string>{"rewarded (off main)"});
  RunFrame();
  // The second true is the reward, which has to arrive before fireAdHidden ends the show.
  EXPECT_EQ(answers, std::vector<std::string>{"true true"});
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded (off main)", "closed"}));
  DrainUi();
  // One load from the start-up and one after the close.
  EXPECT_EQ(Rewarded().Call<int32_t>("loadCount"), 2);
}

// Sizes and layouts on a part of its own, one banner configuration and screen per case.
struct SizeCase {
  const char* adSize;
  float density;
  int32_t widthPixels, smallestWidthDp;
  BannerViewSize dp;         // GetBannerViewSize
  // The width is kMatchParent where the banner fills the screen's width, even though dp then holds
  // a real number.
  int32_t layoutW, layoutH;  // the ad view's layout, device pixels
};

// The size, the screen's width in pixels and its smallest width in dp tell the cases apart.
// Also how GoogleTest prints the parameter (and so how ctest names the test): a struct it
// cannot print shows as memory bytes that change from build to build.
std::string SizeCaseName(const SizeCase& c) {
  // GoogleTest accepts only letters, digits and underscores in a test name and needs each name to
  // be unique. The density is left out because of its decimal point, so two cases that differ only
  // in density would clash. An example is "Size_Banner_1080px_540dp".
  return std::string(c.adSize) + "_" + std::to_string(c.widthPixels) + "px_" +
         std::to_string(c.smallestWidthDp) + "dp";
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// SizeCase.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << SizeCaseName(c); }

class MAXAdsBannerSizeTest : public AndroidAdsTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  // GetParam is static and is set before the fixture is built, so it can already be used for the
  // base class's argument.
  MAXAdsBannerSizeTest() : AndroidAdsTest(BannerOfSize(GetParam().adSize)) {}
};

TEST_P(MAXAdsBannerSizeTest, TheSizeFollowsTheUnitTheScreenAndItsDensity) {
  const SizeCase& c = GetParam();
  // The screen is set before the plugin is made, so all sizes are worked out from this case's
  // values.
  activity.Call<JavaObject>("resources")
      .Call<void>("setScreen", c.density, c.widthPixels, 2400, c.smallestWidthDp);
  Velunor::MAXAdsPlugin_Android plugin;
  EXPECT_EQ(plugin.GetBannerViewSize(AdCategory::Banner), c.dp);
  // A category that is not a banner has the size zero by zero.
  EXPECT_EQ(plugin.GetBannerViewSize(AdCategory::Interstitial), (BannerViewSize{0, 0}));
  plugin.InitializeAd(AdCategory::Banner, *plugin.GetAdUnitConfig(AdCategory::Banner));
  DrainUi();
  const JavaObject layout = JavaClass("com.applovin.mediation.ads.MaxAdView")
                                .CallStatic<JavaObject>("forAdUnit", std::string(kBannerUnit))
                                .Call<JavaObject>("layoutParams");
  EXPECT_EQ(layout.Get<int32_t>("width"), c.layoutW);
  EXPECT_EQ(layout.Get<int32_t>("height"), c.layoutH);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MAXAdsBannerSizeTest,
    ::testing::Values(SizeCase{"Size_Banner", 2.0f, 1080, 540, {540, 50}, kMatchParent, 100},
                      SizeCase{"Size_Banner", 2.625f, 1080, 411, {411, 50}, kMatchParent, 131},
                      SizeCase{"Size_LargeBanner", 1.5f, 1080, 720, {728, 90}, 1092, 135},
                      SizeCase{"Size_Rectangle", 3.0f, 1080, 360, {300, 250}, 900, 750},
                      SizeCase{"Size_SmartBanner", 2.0f, 1080, 599, {540, 50}, kMatchParent, 100},
                      SizeCase{"Size_SmartBanner", 2.0f, 1600, 600, {728, 90}, 1456, 180}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return SizeCaseName(info.param); });

}  // namespace
