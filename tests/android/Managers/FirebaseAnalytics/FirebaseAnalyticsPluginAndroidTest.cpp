// The Firebase Analytics module on the Android part: what reaches the SDK doubles.
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "Managers/FirebaseAnalytics/FirebaseAnalyticsModule.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlatformParts.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin_Android.h"
#include "tests/android/Managers/AndroidKitTest.h"

namespace {

using namespace Velunor;
using androidkit::Lines;
using androidkit::TakeCalls;

// Drives the analytics module from C++ and checks, through the doubles' call log, which Java calls
// come out and in what order. SetUp leaves each fixture test with a module that is already
// initialised and an empty log, so what a test reads was caused by its own calls. Reading is
// destructive: Sent and TakeCalls clear the whole log, including the lines their prefixes leave
// out, so a later read sees only newer calls. The factory test uses no fixture and therefore
// prepares the JVM, the kit and the platform itself.
class FirebaseAnalyticsAndroidTest : public androidkit::AndroidKitTest {
 protected:
  void SetUp() override {
    AndroidKitTest::SetUp();
    // A failed ASSERT leaves only the base SetUp, not this one; without this check the module
    // would be built with no working JVM.
    if (HasFatalFailure()) return;
    module_ = std::make_unique<FirebaseAnalyticsModule>();  // its plugin from the factory
    module_->OnInitialize();
    // Initialisation itself logs a getInstance call, which would otherwise turn up in the first
    // comparison of a test.
    TakeCalls();
  }
  // What the SDK saw: bundles being filled and events logged.
  static Lines Sent() {
    return TakeCalls({"new Bundle", "Bundle.put", "FirebaseAnalytics.logEvent",
                      "FirebaseAnalytics.setUserProperty", "FirebaseAnalytics.setUserId",
                      "FirebaseAnalytics.setAnalyticsCollectionEnabled"});
  }

  std::unique_ptr<FirebaseAnalyticsModule> module_;
};

TEST(FirebaseAnalyticsAndroidFactoryTest, TheAndroidModesGetTheAndroidPart) {
  ASSERT_TRUE(engine::android::testing::EnsureJvm());
  ResetKitForTests();
  for (const Platform::Kind kind : {Platform::Kind::Android, Platform::Kind::AndroidSim}) {
    Platform::Set(kind);
    // The plugin is a temporary that lives until the end of this statement, so the cast pointer
    // may be compared with null but not kept.
    EXPECT_NE(dynamic_cast<FirebaseAnalyticsPlugin_Android*>(CreateFirebaseAnalyticsPlugin().get()),
              nullptr);
  }
  // The counter-check: without it, a factory that ignored the platform and always made the Android
  // part would pass.
  Platform::Set(Platform::Kind::Desktop);
  EXPECT_EQ(dynamic_cast<FirebaseAnalyticsPlugin_Android*>(CreateFirebaseAnalyticsPlugin().get()),
            nullptr);
  ResetKitForTests();
}

TEST_F(FirebaseAnalyticsAndroidTest, InitialisationTakesTheSdkObjectOfTheCurrentActivity) {
  // A second module is needed because the calls of the fixture's own module were already dropped
  // in SetUp.
  FirebaseAnalyticsModule other;
  other.OnInitialize();
  EXPECT_EQ(TakeCalls({"FirebaseAnalytics."}), Lines{"FirebaseAnalytics.getInstance(Activity)"});
}

TEST_F(FirebaseAnalyticsAndroidTest, EachEventFillsItsBundleByKindInParameterOrder) {
  IAPMetadata purchase;
  purchase.ProductId = "coins_100";
  // The amount is 199 with two decimal places, so the purchase case below expects the double 1.99.
  purchase.LocalizedPrice = Decimal(199, 2);
  purchase.CurrencyCode = "EUR";
  const struct {
    const char* name;
    std::function<void(FirebaseAnalyticsModule&)> report;
    Lines sent;
  } cases[] = {
      {"an event without parameters still has a bundle",
       [](auto& m) { m.LogEvent("tutorial_done"); },
       {"new Bundle()", "FirebaseAnalytics.logEvent(\"tutorial_done\", Bundle)"}},
      {"every kind of parameter",
       [](auto& m) {
         // The long is 2^32 + 1, which does not fit 32 bits: if it were narrowed on the way to
         // Java, the log would show 1.
         m.LogEvent("mixed", {AnalyticsParameter("i", int32_t{7}),
                              AnalyticsParameter("l", int64_t{4294967297}),
                              AnalyticsParameter("d", 0.25), AnalyticsParameter("s", "x")});
       },
       {"new Bundle()", "Bundle.putInt(\"i\", 7)", "Bundle.putLong(\"l\", 4294967297)",
        "Bundle.putDouble(\"d\", 0.25)", "Bundle.putString(\"s\", \"x\")",
        "FirebaseAnalytics.logEvent(\"mixed\", Bundle)"}},
      {"a level end without a matching start carries 0.0",
       [](auto& m) { m.LogAchieveLevel("001", 0.0); },
       {"new Bundle()", "Bundle.putString(\"level\", \"001\")", "Bundle.putDouble(\"time\", 0.0)",
        "FirebaseAnalytics.logEvent(\"level_end\", Bundle)"}},
      {"an interstitial impression is followed by its type event",
       [](auto& m) { m.LogAdImpression(AdType::Interstitial); },
       {"new Bundle()", "Bundle.putString(\"ad_type\", \"Interstitial\")",
        "FirebaseAnalytics.logEvent(\"ad_impression\", Bundle)", "new Bundle()",
        "FirebaseAnalytics.logEvent(\"ad_impression_inter\", Bundle)"}},
      {"a click on an unnamed ad type has no type event",
       [](auto& m) { m.LogAdClick(static_cast<AdType>(7)); },
       {"new Bundle()", "Bundle.putString(\"ad_type\", \"7\")",
        "FirebaseAnalytics.logEvent(\"ad_click\", Bundle)"}},
      {"a purchase",
       [&purchase](auto& m) { m.LogPurchase(purchase); },
       {"new Bundle()", "Bundle.putString(\"content_id\", \"coins_100\")",
        "Bundle.putString(\"content_type\", \"inapp\")", "Bundle.putDouble(\"price\", 1.99)",
        "Bundle.putInt(\"quantity\", 1)", "Bundle.putString(\"currency\", \"EUR\")",
        "FirebaseAnalytics.logEvent(\"purchase\", Bundle)"}},
      {"the install source is a user property",
       [](auto& m) { m.SetInstallSource("Organic"); },
       {"FirebaseAnalytics.setUserProperty(\"install_source\", \"Organic\")"}},
      {"the user id",
       [](auto& m) { m.SetUserId("u-1"); },
       {"FirebaseAnalytics.setUserId(\"u-1\")"}},
  };
  // The cases share one module, and each Sent() empties the log for the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.report(*module_);
    // Whole lists are compared, so an extra call, a missing one or a changed order of parameters
    // fails.
    EXPECT_EQ(Sent(), c.sent);
  }
}

TEST_F(FirebaseAnalyticsAndroidTest, RefusalSwitchesCollectionOffAndEventsStillGoToTheSdk) {
  module_->SetPrivacyStatus(false);
  // The switch goes to an SDK object asked for afresh, not the stored one.
  EXPECT_EQ(TakeCalls({"FirebaseAnalytics."}),
            (Lines{"FirebaseAnalytics.getInstance(Activity)",
                   "FirebaseAnalytics.setAnalyticsCollectionEnabled(false)"}));
  module_->LogStartLevel("002");
  EXPECT_EQ(Sent(), (Lines{"new Bundle()", "Bundle.putString(\"level\", \"002\")",
                           "FirebaseAnalytics.logEvent(\"level_start\", Bundle)"}));
  module_->SetPrivacyStatus(true);
  // The prefix stops at "set", so a getInstance call made on the way is not part of this
  // comparison.
  EXPECT_EQ(TakeCalls({"FirebaseAnalytics.set"}),
            Lines{"FirebaseAnalytics.setAnalyticsCollectionEnabled(true)"});
}

TEST_F(FirebaseAnalyticsAndroidTest, AdReportsAndTheInstallSourceWorkFromOtherThreads) {
  // This thread is not created by the JVM, so it has to be attached before any Java call from it
  // can work.
  std::thread sdkThread([this] {
    module_->LogAdClick(AdType::BannerView);
    module_->SetInstallSource("Facebook Installs");
  });
  // The join comes before the log is read, so both reports are complete by then.
  sdkThread.join();
  // No frame has run since the reports, so the calls must have been made directly and not queued
  // for the main thread.
  EXPECT_EQ(
      TakeCalls({"FirebaseAnalytics."}),
      (Lines{"FirebaseAnalytics.logEvent(\"ad_click\", Bundle)",
             "FirebaseAnalytics.logEvent(\"ad_click_banner\", Bundle)",
             "FirebaseAnalytics.setUserProperty(\"install_source\", \"Facebook Installs\")"}));
}

}  // namespace
