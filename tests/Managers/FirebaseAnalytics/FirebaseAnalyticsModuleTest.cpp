/*
 * Checks which plugin calls the analytics module makes for each report. The fixture gives the
 * module a recording plugin that appends every call to a list owned by the fixture, and the tests
 * compare that list with the expected calls, in order. Start-up is tested apart, since Firebase
 * must be ready before the plugin is initialised. The last test swaps in the stub plugin and reads
 * the debug log instead.
 */
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsModule.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/FirebaseAnalytics/Firebase.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin_Stub.h"
#include "engine/core/Log.h"
#include "tests/support/KitTestSupport.h"

namespace {

using namespace Velunor;
using P = AnalyticsParameter;
using Params = std::vector<AnalyticsParameter>;

// One call that reached the plugin. Events sent without parameters have `bare` set.
struct Call {
  std::string what;  // "event", "property", "user", "source", "init", "privacy"
  std::string name = {};
  Params parameters = {};
  // Without this flag, an event sent through the overload that takes just a name would compare
  // equal to one sent with an empty parameter list.
  bool bare = false;
  // Compares all four fields, parameters in their order, so a changed order fails as well.
  friend bool operator==(const Call&, const Call&) = default;
};

// GoogleTest finds this function by its name and argument type and uses it when a comparison
// fails. The type number is printed because an int32 and an int64 parameter may show the same
// text.
void PrintTo(const Call& c, std::ostream* os) {
  *os << c.what << " " << c.name << (c.bare ? " (no parameters)" : "");
  for (const P& p : c.parameters) *os << " " << p.ToString() << ":" << static_cast<int>(p.Type());
}

// Turns every plugin method into one Call, so a single list shows both what was sent and in which
// order.
class RecordingPlugin : public FirebaseAnalyticsPlugin {
 public:
  // Only a reference is kept: the module owns the plugin, but the list belongs to the test and
  // must outlive both.
  explicit RecordingPlugin(std::vector<Call>& calls) : calls_(calls) {}
  void LogEvent(const std::string& name) override { calls_.push_back({"event", name, {}, true}); }
  void LogEvent(const std::string& name, const Params& parameters) override {
    calls_.push_back({"event", name, parameters});
  }
  void SetUserProperty(const std::string& name, const std::string& property) override {
    // The value is wrapped in a parameter called "value" so that a property fits the same record
    // as an event.
    calls_.push_back({"property", name, {P("value", property)}});
  }
  void SetUserId(const std::string& userId) override { calls_.push_back({"user", userId}); }
  void SetInstallSource(const std::string& source) override {
    calls_.push_back({"source", source});
  }
  void OnInitialize() override {
    // The state of Firebase is read at the moment of the call, which turns the order of the
    // start-up steps into text that a test can compare.
    calls_.push_back({"init", Firebase::IsInitialized() ? "after Firebase" : "too early"});
  }
  void SetPrivacyStatus(bool status) override {
    calls_.push_back({"privacy", status ? "true" : "false"});
  }

 private:
  std::vector<Call>& calls_;
};

class FirebaseAnalyticsModuleTest : public ::testing::Test {
 protected:
  FirebaseAnalyticsModuleTest() { ResetKitForTests(); }
  ~FirebaseAnalyticsModuleTest() override { ResetKitForTests(); }

  // Must stay declared before module_: members are destroyed in reverse order, so the list then
  // outlives the plugin that refers to it.
  std::vector<Call> calls_;
  FirebaseAnalyticsModule module_{std::make_unique<RecordingPlugin>(calls_)};
};

Call Event(std::string name, Params parameters) { return {"event", std::move(name), parameters}; }
// Sets the flag that marks the overload without parameters; Event leaves it false.
Call Bare(std::string name) { return {"event", std::move(name), {}, true}; }

TEST_F(FirebaseAnalyticsModuleTest, ReportsBecomeFirebaseEventsWithExactNamesAndParameters) {
  // The title is filled in to show that it is left out of the purchase event. The price goes from
  // the decimal 1.99 to the double 1.99, and the currency code is passed on unchanged, whatever
  // the price looks like.
  IAPMetadata product;
  product.ProductId = "com.example.coins";
  product.LocalizedPrice = *Decimal::Parse("1.99");
  product.CurrencyCode = "JPY";
  product.LocalizedTitle = "not sent";

  // Each case lists the complete expected output. An ad report gives two events, one with the type
  // as a parameter and a bare one named after the type. A type outside the enum, such as 7, is
  // sent as the text "7" and has no bare event.
  const struct {
    const char* label;
    std::function<void(FirebaseAnalyticsModule&)> report;
    std::vector<Call> sent;
  } cases[] = {
      {"start",
       [](auto& m) { m.LogStartLevel("001"); },
       {Event("level_start", {P("level", "001")})}},
      {"end",
       [](auto& m) { m.LogAchieveLevel("002", 12.25); },
       {Event("level_end", {P("level", "002"), P("time", 12.25)})}},
      {"end without a matching start",
       [](auto& m) { m.LogAchieveLevel("002", 0.0); },
       {Event("level_end", {P("level", "002"), P("time", 0.0)})}},
      {"banner impression",
       [](auto& m) { m.LogAdImpression(AdType::BannerView); },
       {Event("ad_impression", {P("ad_type", "BannerView")}), Bare("ad_impression_banner")}},
      {"interstitial impression",
       [](auto& m) { m.LogAdImpression(AdType::Interstitial); },
       {Event("ad_impression", {P("ad_type", "Interstitial")}), Bare("ad_impression_inter")}},
      {"rewarded impression",
       [](auto& m) { m.LogAdImpression(AdType::RewardBasedVideo); },
       {Event("ad_impression", {P("ad_type", "RewardBasedVideo")}), Bare("ad_impression_reward")}},
      {"banner click",
       [](auto& m) { m.LogAdClick(AdType::BannerView); },
       {Event("ad_click", {P("ad_type", "BannerView")}), Bare("ad_click_banner")}},
      {"interstitial click",
       [](auto& m) { m.LogAdClick(AdType::Interstitial); },
       {Event("ad_click", {P("ad_type", "Interstitial")}), Bare("ad_click_inter")}},
      {"rewarded click",
       [](auto& m) { m.LogAdClick(AdType::RewardBasedVideo); },
       {Event("ad_click", {P("ad_type", "RewardBasedVideo")}), Bare("ad_click_reward")}},
      {"click of an unnamed type",
       [](auto& m) { m.LogAdClick(static_cast<AdType>(7)); },
       {Event("ad_click", {P("ad_type", "7")})}},
      {"impression of an unnamed type",
       [](auto& m) { m.LogAdImpression(static_cast<AdType>(-1)); },
       {Event("ad_impression", {P("ad_type", "-1")})}},
      {"purchase",
       [&product](auto& m) { m.LogPurchase(product); },
       {Event("purchase", {P("content_id", "com.example.coins"), P("content_type", "inapp"),
                           P("price", 1.99), P("quantity", int32_t{1}), P("currency", "JPY")})}},
      {"purchase of an empty record",
       [](auto& m) { m.LogPurchase(IAPMetadata()); },
       {Event("purchase", {P("content_id", ""), P("content_type", "inapp"), P("price", 0.0),
                           P("quantity", int32_t{1}), P("currency", "")})}},
      {"free event", [](auto& m) { m.LogEvent("custom"); }, {Bare("custom")}},
      {"free event with parameters",
       [](auto& m) {
         // A value of 2 to the power of 40 does not fit in 32 bits, and -3 tests the sign, so a
         // narrowed or retyped number would show.
         m.LogEvent("custom", {P("l", int64_t{1} << 40), P("i", int32_t{-3})});
       },
       {Event("custom", {P("l", int64_t{1} << 40), P("i", int32_t{-3})})}},
      {"user property",
       [](auto& m) { m.SetUserProperty("ab_pattern2", "B"); },
       {{"property", "ab_pattern2", {P("value", "B")}}}},
      {"user id", [](auto& m) { m.SetUserId("player-1"); }, {{"user", "player-1"}}},
      {"install source", [](auto& m) { m.SetInstallSource("Organic"); }, {{"source", "Organic"}}},
      {"privacy", [](auto& m) { m.SetPrivacyStatus(false); }, {{"privacy", "false"}}},
      {"pause, resume and quit send nothing",
       [](auto& m) {
         m.OnPause();
         m.OnResume();
         m.OnQuit();
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The same module serves all cases, so the calls of the previous one must be dropped; anything
    // the module itself remembers carries over.
    calls_.clear();
    c.report(module_);
    // The whole list is compared, so an extra call fails just as a lost one does.
    EXPECT_EQ(calls_, c.sent);
  }
}

TEST_F(FirebaseAnalyticsModuleTest, InitialisationSetsFirebaseUpFirstAndOnlyOnce) {
  EXPECT_FALSE(Firebase::IsInitialized());
  module_.OnInitialize();
  EXPECT_TRUE(Firebase::IsInitialized());
  // One entry also means that initialising sends no event of its own.
  EXPECT_EQ(calls_, (std::vector<Call>{{"init", "after Firebase"}}));
  // Called a second time, directly, to show that a repeat is accepted and leaves Firebase
  // initialised.
  Firebase::Initialize();
  EXPECT_TRUE(Firebase::IsInitialized());
}

TEST_F(FirebaseAnalyticsModuleTest, RefusedConsentSwitchesCollectionOffButEventsStillGoOut) {
  module_.SetPrivacyStatus(false);
  module_.LogStartLevel("001");
  // Stops the test before the indexing below if a call is absent.
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0], (Call{"privacy", "false"}));
  EXPECT_EQ(calls_[1].name, "level_start");
}

TEST(FirebaseAnalyticsPlugin_Stub, WritesWhatItWouldHaveSentToTheDebugLog) {
  // Created before the module is used, so that the lines written by the calls below are caught.
  engine::LogCapture log;
  FirebaseAnalyticsModule module(std::make_unique<FirebaseAnalyticsPlugin_Stub>());
  module.LogAchieveLevel("003", 1.5);
  module.SetInstallSource("Organic");
  module.LogAdImpression(AdType::BannerView);
  // The stub writes text values in quotes and numbers without them.
  EXPECT_TRUE(log.contains("event level_end level=\"003\", time=1.5"));
  // The stub reports the install source as a user property, not as an event.
  EXPECT_TRUE(log.contains("user property install_source=\"Organic\""));
  // This is the second, bare event of the impression.
  EXPECT_TRUE(log.contains("event ad_impression_banner"));
}

}  // namespace
