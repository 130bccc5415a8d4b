// The kit started as the game starts it, on the Android parts against the doubles: the
// consent manager and the three managers, a user in the EEA with no saved answer, then the
// game's banner calls and one interstitial.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/TrackingManager/TrackingManager.h"
#include "app/ApplicationInitializer.h"
#include "engine/core/Runtime.h"
#include "tests/android/Managers/AndroidAdsTest.h"

namespace {

using Velunor::AdCategory;

constexpr int32_t kBottom = 80, kCenterHorizontal = 1;

class AndroidKitStartTest : public AndroidAdsTest {
 protected:
  static JavaObject Sdk() {
    return JavaClass("com.applovin.sdk.AppLovinSdk").CallStatic<JavaObject>("instance");
  }
  static JavaObject UserService() { return Sdk().Call<JavaObject>("userService"); }
  void TearDown() override {
    DrainUi();
    Game::ApplicationInitializer::ResetForTests();
    Velunor::ResetKitForTests();
    AndroidAdsTest::TearDown();
  }
};

TEST_F(AndroidKitStartTest, ConsentInTheEEADecidesForTheThreeManagersAndTheAdsRunOnTheirThreads) {
  env().prefs().DeleteAll();
  env().prefs().Save();
  // The game's two load-time initialisers.
  Velunor::GDPRConsentManager::Initialize();
  Game::ApplicationInitializer::ResetForTests();
  Game::ApplicationInitializer::Initialize(env().engine().context());
  Velunor::AdManager* ads = Velunor::AdManager::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(Velunor::AnalyticsManager::Instance(), nullptr);
  ASSERT_NE(Velunor::TrackingManager::Instance(), nullptr);
  RunFrame();
  DrainUi();

  // The SDK starts once, on the MAX mediation provider.
  EXPECT_EQ(Count("AppLovinSdk.initializeSdk"), 1) << Dump();
  EXPECT_EQ(Count("AppLovinSdk.setMediationProvider(\"max\")"), 1) << Dump();

  // In the EEA with no saved answer: the dialog.
  FireOn("sdk", Sdk(), "fireSdkInitialized", JavaObject::Box(std::string("APPLIES")));
  RunFrame();
  ASSERT_TRUE(UserService().Call<bool>("isConsentDialogShowing"));
  ClearCalls();
  FireOn("sdk", UserService(), "fireConsentDialogDismissed", JavaObject::Box(true));
  EXPECT_EQ(ThreadOf("AppLovinPrivacySettings.hasUserConsent"), "sdk");
  // Nothing reaches the managers on the SDK's thread: they hear of it on the main thread.
  EXPECT_EQ(Count("FirebaseAnalytics.setAnalyticsCollectionEnabled"), 0);
  EXPECT_EQ(Count("Adjust.setEnabled"), 0);
  EXPECT_EQ(Count("AppLovinPrivacySettings.setHasUserConsent"), 0);
  RunFrame();
  DrainUi();
  EXPECT_EQ(env().StoredInt(Velunor::GDPRConsentManager::PREF_KEY), 1);
  EXPECT_EQ(Count("FirebaseAnalytics.setAnalyticsCollectionEnabled(true)"), 1) << Dump();
  EXPECT_EQ(Count("Adjust.setEnabled(true)"), 1) << Dump();
  EXPECT_EQ(Count("AppLovinPrivacySettings.setHasUserConsent(true"), 1) << Dump();

  // Every configured category's ad object was made on the UI thread.
  EXPECT_EQ(ThreadOf("new MaxAdView("), "UI") << Dump();
  EXPECT_EQ(ThreadOf("new MaxInterstitialAd("), "UI") << Dump();

  // The game's banner calls: at the bottom, over the light grey strip.
  const float grey = 216.0f / 255.0f;
  const int32_t argb = JavaClass("android.graphics.Color")
                           .CallStatic<JavaObject>("valueOf", grey, grey, grey, 1.0f)
                           .Call<int32_t>("toArgb");
  ClearCalls();
  ads->SetBannerAdPosition(AdCategory::Banner, Velunor::BannerAdPosition::Bottom);
  ads->ShowBannerBack(AdCategory::Banner, engine::Color{grey, grey, grey, 1.0f});
  ads->ShowBannerAd(AdCategory::Banner);
  DrainUi();
  const JavaObject adView = JavaClass("com.applovin.mediation.ads.MaxAdView")
                                .CallStatic<JavaObject>("created")
                                .Call<JavaObject>("get", 0);
  const JavaObject container = adView.Call<JavaObject>("parent");
  EXPECT_EQ(container.Call<JavaObject>("layoutParams").Get<int32_t>("gravity"),
            kBottom | kCenterHorizontal);
  EXPECT_EQ(container.Call<JavaObject>("child", 0).Call<JavaObject>("backgroundColor").UnboxInt(),
            argb);
  EXPECT_EQ(Count(fmt::format("Color.valueOf({}, {}, {}, 1.0)", grey, grey, grey)), 1) << Dump();

  // An interstitial loaded, shown and hidden answers (Interstitial, true) on the main thread
  // and the next one is loaded.
  const JavaObject interstitial = JavaClass("com.applovin.mediation.ads.MaxInterstitialAd")
                                      .CallStatic<JavaObject>("created")
                                      .Call<JavaObject>("get", 0);
  FireOn("sdk", interstitial, "fireAdLoaded");
  const int32_t loads = interstitial.Call<int32_t>("loadCount");
  std::vector<std::string> answers;
  ads->ShowInterstitial(AdCategory::Interstitial, [&](AdCategory c, bool shown) {
    answers.push_back(fmt::format("{} {}{}", Velunor::ToString(c), shown,
                                  engine::IsMainThread() ? "" : " (off main)"));
  });
  DrainUi();
  EXPECT_EQ(ThreadOf("MaxInterstitialAd.showAd()"), "UI");
  FireOn("sdk", interstitial, "fireAdDisplayed");
  FireOn("sdk", interstitial, "fireAdHidden");
  EXPECT_TRUE(answers.empty());
  RunFrame();
  EXPECT_EQ(answers, std::vector<std::string>{"Interstitial true"});
  DrainUi();
  EXPECT_EQ(interstitial.Call<int32_t>("loadCount"), loads + 1);
}

}  // namespace
