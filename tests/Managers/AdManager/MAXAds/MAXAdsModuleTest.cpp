// The MAX ads module between AdManager and the platform part: deferred banner work, the
// per-category callbacks, reloads and retries, and the events it forwards.
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Managers/AdManager/MAXAds/MAXAdsModule.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "engine/core/Log.h"
#include "tests/Managers/KitTestDoubles.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::AdCategory;
using Velunor::AdType;
using CallbackType = Velunor::MAXAdsPlugin::CallbackType;

std::string Name(AdCategory c) { return std::string(Velunor::ToString(c)); }

// A platform part whose ads are loaded when the test says so and whose SDK events the test
// raises.
class FakeMAXPlugin : public Velunor::MAXAdsPlugin {
 public:
  // The module creates its plugin through a factory and keeps it to itself, so this pointer is how
  // a fixture reaches the fake. The newest instance wins.
  static inline FakeMAXPlugin* last = nullptr;
  FakeMAXPlugin() { last = this; }
  ~FakeMAXPlugin() override {
    // An older fake destroyed after a newer one was built must not wipe the newer one's
    // registration.
    if (last == this) last = nullptr;
  }
  // Runs the inherited invoker on the calling thread, so a test chooses the thread an SDK event
  // arrives on. Every test that raises events calls OnInitialize first.
  void Raise(AdCategory c, AdType t, CallbackType e) { adListenerInvoker(c, t, e); }
  // Compares whole strings, arguments included, and leaves the record in place, unlike the
  // fixture's TakeCalls, which empties it.
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }

  // One text per call in the order received, for example "InitializeAd(Banner, BannerView)". There
  // is no lock, so tests join any thread they start before reading it.
  std::vector<std::string> calls;
  // Only a test changes the two loaded flags. A load request is merely recorded and never makes an
  // ad ready by itself.
  bool interstitialLoaded = false;
  bool rewardedLoaded = false;

  void Initialize() override { calls.push_back("Initialize()"); }
  void InitializeAd(AdCategory c, const Velunor::MAXAdsAdUnitConfig& u) override {
    calls.push_back(fmt::format("InitializeAd({}, {})", Name(c), Velunor::ToString(u.AdType)));
  }
  void LoadBannerAd(AdCategory c) override { calls.push_back("LoadBannerAd(" + Name(c) + ")"); }
  void ShowBannerAd(AdCategory c) override { calls.push_back("ShowBannerAd(" + Name(c) + ")"); }
  void HideBannerAd(AdCategory c) override { calls.push_back("HideBannerAd(" + Name(c) + ")"); }
  // The colour is left out of the record, so no expectation here can check it.
  void ShowBannerBack(AdCategory c, engine::Color) override {
    calls.push_back("ShowBannerBack(" + Name(c) + ")");
  }
  void HideBannerBack(AdCategory c) override { calls.push_back("HideBannerBack(" + Name(c) + ")"); }
  void SetBannerAdPosition(AdCategory c, Velunor::BannerAdPosition p) override {
    calls.push_back(fmt::format("SetBannerAdPosition({}, {})", Name(c), Velunor::ToString(p)));
  }
  // Both position overloads record the same name and differ only in their arguments: "(Banner,
  // Bottom)" for a named place, "(Banner, 4, 5)" for coordinates.
  void SetBannerAdPosition(AdCategory c, int32_t x, int32_t y) override {
    calls.push_back(fmt::format("SetBannerAdPosition({}, {}, {})", Name(c), x, y));
  }
  void LoadInterstitialAd(AdCategory c) override {
    calls.push_back("LoadInterstitialAd(" + Name(c) + ")");
  }
  void ShowInterstitialAd(AdCategory c) override {
    calls.push_back("ShowInterstitialAd(" + Name(c) + ")");
  }
  bool IsInterstitialAdLoaded(AdCategory) override { return interstitialLoaded; }
  void LoadRewardBasedVideoAd(AdCategory c) override {
    calls.push_back("LoadRewardBasedVideoAd(" + Name(c) + ")");
  }
  void ShowRewardBasedVideoAd(AdCategory c) override {
    calls.push_back("ShowRewardBasedVideoAd(" + Name(c) + ")");
  }
  bool IsRewardBasedVideoAdLoaded(AdCategory) override { return rewardedLoaded; }
  void SetPrivacyStatus(bool s) override {
    calls.push_back(fmt::format("SetPrivacyStatus({})", s));
  }
  void ShowMediationDebugger() override { calls.push_back("ShowMediationDebugger()"); }
  Velunor::BannerViewSize GetBannerViewSize(AdCategory) override { return {0, 0}; }
};

// Everything a parent listener reports, as text.
class ListenerLog {
 public:
  // The prefix tells the listeners apart, since all three write into one list. The handlers
  // capture this, so the log has to stay at its address while the subscriptions exist.
  void Watch(Velunor::AdListener& l, const std::string& who) {
    // The lambda takes its own copy of the prefix, because callers pass temporaries that are gone
    // by the time an event arrives.
    subs_.push_back(l.OnAdLoaded.Subscribe([=, this](AdCategory c) { add(who, "loaded", c); }));
    subs_.push_back(l.OnAdFailedToLoad.Subscribe(
        [=, this](AdCategory c, const std::string& m) { add(who, "failed '" + m + "'", c); }));
    subs_.push_back(l.OnAdOpening.Subscribe([=, this](AdCategory c) { add(who, "opening", c); }));
    subs_.push_back(l.OnAdClosed.Subscribe([=, this](AdCategory c) { add(who, "closed", c); }));
    subs_.push_back(
        l.OnAdLeavingApplication.Subscribe([=, this](AdCategory c) { add(who, "leaving", c); }));
  }
  // The reward event exists only on the video listener, so that one is registered here in addition
  // to Watch, which covers the shared events.
  void WatchRewards(Velunor::VideoAdListener& l, const std::string& who) {
    subs_.push_back(l.OnAdRewarded.Subscribe([=, this](AdCategory c) { add(who, "rewarded", c); }));
  }
  // Hands over the lines and empties the list in one locked step, so each check sees only what
  // happened since the previous one.
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  void add(const std::string& who, const std::string& what, AdCategory c) {
    // Events may come from a thread other than the test's; the retry test raises one from a
    // separate thread.
    std::lock_guard lock(mutex_);
    lines_.push_back(who + " " + what + " " + Name(c));
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
  // Declared last and therefore destroyed first, so the subscriptions end while the mutex and the
  // lines they write to still exist.
  std::vector<engine::rx::ScopedSubscription> subs_;
};

class MAXAdsModuleTest : public ::testing::Test {
 protected:
  // The edit goes to the environment, which is the first member, so a derived fixture's
  // configuration is in place before the module is built.
  explicit MAXAdsModuleTest(const KitTestEnvironment::ConfigEdit& edit = nullptr) : env(edit) {
    // Has to precede the module's construction: the fake is picked up from its static pointer
    // right after it.
    Velunor::OverridePlatformPartsForTests(
        {.maxAdsPlugin = [] { return std::make_unique<FakeMAXPlugin>(); }});
    module = std::make_unique<Velunor::MAXAdsModule>();
    plugin = FakeMAXPlugin::last;
    module->SetBannerAdListener(&banner);
    module->SetInterstitialAdListener(&interstitial);
    module->SetRewardBasedVideoAdListener(&rewarded);
    events.Watch(banner, "banner");
    events.Watch(interstitial, "interstitial");
    events.Watch(rewarded, "rewarded");
    events.WatchRewards(rewarded, "rewarded");
  }
  ~MAXAdsModuleTest() override { Velunor::ResetKitForTests(); }  // routines go before the module
  // Returns the recorded calls and clears them, so the next expectation starts from an empty
  // record.
  std::vector<std::string> TakeCalls() { return std::exchange(plugin->calls, {}); }

  // Member order matters: destruction runs backwards, so the module goes first, then the log with
  // its subscriptions, then the listeners both refer to, and the environment last.
  KitTestEnvironment env;
  Velunor::AdListener banner, interstitial;
  Velunor::VideoAdListener rewarded;
  ListenerLog events;
  std::unique_ptr<Velunor::MAXAdsModule> module;
  // Not owned; valid only while the module keeps its plugin alive.
  FakeMAXPlugin* plugin = nullptr;
};

TEST_F(MAXAdsModuleTest, InitialisingCreatesEveryAdObjectAndAutoLoadsOnceTheSDKIsReady) {
  module->OnInitialize();  // the desktop SDK part is ready at once
  EXPECT_EQ(plugin->Module, module.get());
  EXPECT_TRUE(Velunor::MAXAdsInitializer::IsInitializeStarted());
  // The order is part of the check: the SDK is started, then both ad objects are created, and only
  // then do the automatic loads go out.
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{"Initialize()", "InitializeAd(Banner, BannerView)",
                                      "InitializeAd(Interstitial, Interstitial)",
                                      "LoadBannerAd(Banner)", "LoadInterstitialAd(Interstitial)"}));
  module->SetPrivacyStatus(false);
  module->ShowMediationDebugger();
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{"SetPrivacyStatus(false)", "ShowMediationDebugger()"}));
}

class MAXAdsModuleSlowSDKTest : public MAXAdsModuleTest {
 protected:
  // The base constructor has already built the module with its fake. The manual initializer only
  // needs to be in place before OnInitialize, and it leaves the SDK unready until the test reports
  // a status.
  MAXAdsModuleSlowSDKTest() {
    Velunor::OverridePlatformPartsForTests(
        {.maxAdsPlugin = [] { return std::make_unique<FakeMAXPlugin>(); },
         .maxAdsInitializerPlugin = [] { return std::make_unique<ManualInitializerPlugin>(); }});
  }
};

TEST_F(MAXAdsModuleSlowSDKTest, BannerWorkWaitsForTheSDKInOrderWhileFullScreenWorkDoesNot) {
  module->OnInitialize();
  // Drops the start-up calls. The list expected after the report has no InitializeAd, so creating
  // the ad objects did not wait for the SDK.
  TakeCalls();
  module->SetBannerAdPosition(AdCategory::Banner, Velunor::BannerAdPosition::Bottom);
  module->ShowBannerBack(AdCategory::Banner, {0.8f, 0.8f, 0.8f, 1});
  module->ShowBannerAd(AdCategory::Banner);
  module->LoadInterstitialAd(AdCategory::Interstitial, nullptr);
  module->HideBannerAd(AdCategory::Banner);
  module->SetBannerAdPosition(AdCategory::Banner, 4, 5);
  module->HideBannerBack(AdCategory::Banner);
  // Six banner requests were made around this load and none has reached the plugin. The null
  // callback is accepted.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LoadInterstitialAd(Interstitial)"});

  // The report comes from a foreign thread; joining it guarantees that the report is in before the
  // frame runs.
  std::thread sdk([] { ManualInitializerPlugin::last->Report(Velunor::EEAStatus::OutsideEEA); });
  sdk.join();
  env.engine().runFrame();
  // The automatic loads come first, then the six held requests in the order they were made.
  // Opposite requests are not merged: the banner is still shown and then hidden. The interstitial
  // is loaded again although the test had already requested it.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "LoadBannerAd(Banner)", "LoadInterstitialAd(Interstitial)",
                             "SetBannerAdPosition(Banner, Bottom)", "ShowBannerBack(Banner)",
                             "ShowBannerAd(Banner)", "HideBannerAd(Banner)",
                             "SetBannerAdPosition(Banner, 4, 5)", "HideBannerBack(Banner)"}));
}

TEST_F(MAXAdsModuleTest, AShownInterstitialEndsWithItsCallbackTheCloseEventAndANewLoad) {
  module->OnInitialize();
  TakeCalls();
  std::vector<std::string> answers;
  // With no ad loaded the callback gets false inside the call itself, and neither the plugin nor
  // the listener hears of the attempt.
  module->ShowInterstitialAd(AdCategory::Interstitial, [&](AdCategory c, bool ok) {
    answers.push_back(fmt::format("{} {}", Name(c), ok));
  });
  EXPECT_EQ(answers, std::vector<std::string>{"Interstitial false"});  // not loaded: at once
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(events.Take().empty());

  answers.clear();
  plugin->interstitialLoaded = true;
  module->ShowInterstitialAd(AdCategory::Interstitial, [&](AdCategory c, bool ok) {
    answers.push_back(fmt::format("{} {}", Name(c), ok));
  });
  // The request has gone to the plugin, but the result callback waits for the close event.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ShowInterstitialAd(Interstitial)"});
  plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdOpening);
  plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdClosed);
  EXPECT_EQ(answers, std::vector<std::string>{"Interstitial true"});
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"interstitial opening Interstitial",
                                                     "interstitial closed Interstitial"}));
  // The category loads automatically, so closing one ad requests the next.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LoadInterstitialAd(Interstitial)"});

  plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdClosed);
  EXPECT_EQ(answers.size(), 1u);  // the callback was taken
}

TEST_F(MAXAdsModuleTest, OnlyTheLatestLoadCallbackOfACategoryIsCalled) {
  std::vector<std::string> answers;
  module->OnInitialize();
  // The second request replaces this callback, which is then never called, not even with false.
  module->LoadInterstitialAd(AdCategory::Interstitial,
                             [&](AdCategory, bool) { answers.push_back("first"); });
  module->LoadInterstitialAd(AdCategory::Interstitial, [&](AdCategory c, bool ok) {
    answers.push_back(fmt::format("second {} {}", Name(c), ok));
  });
  plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdLoaded);
  // The first loaded event used up the callback, so this one adds no answer. It still reaches the
  // listener, hence two event lines but one answer.
  plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdLoaded);
  EXPECT_EQ(answers, std::vector<std::string>{"second Interstitial true"});
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"interstitial loaded Interstitial",
                                                     "interstitial loaded Interstitial"}));
}

TEST_F(MAXAdsModuleTest, BannerEventsAreForwardedOnceAndFailedBannersAreNotRetried) {
  module->OnInitialize();
  TakeCalls();
  // Starts as true so that the false checked below can only come from the callback.
  bool loaded = true;
  module->LoadBannerAd(AdCategory::Banner, [&](AdCategory, bool ok) { loaded = ok; });
  // Five events give four lines: a reward means nothing for a banner and is not forwarded.
  for (CallbackType e :
       {CallbackType::AdOpening, CallbackType::AdLeavingApplication, CallbackType::AdClosed,
        CallbackType::AdRewarded, CallbackType::AdFailedToLoad})
    plugin->Raise(AdCategory::Banner, AdType::BannerView, e);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"banner opening Banner", "banner leaving Banner",
                                      "banner closed Banner",
                                      "banner failed 'Failed to load banner ad.' Banner"}));
  // Ten seconds would be time for three retries at the three-second interval used for
  // interstitials.
  env.PassRealTime(10);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LoadBannerAd(Banner)"});  // the request only
}

TEST_F(MAXAdsModuleTest, AFailedAutoLoadedInterstitialIsRetriedEveryThreeSecondsOnTheMainThread) {
  module->OnInitialize();
  TakeCalls();
  // The SDK reports the failure on its own thread.
  std::thread sdk([this] {
    plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdFailedToLoad);
  });
  sdk.join();
  // Checked before any frame has run: the event is forwarded on the reporting thread, and only the
  // retry waits for the main thread.
  EXPECT_EQ(events.Take(),
            std::vector<std::string>{
                "interstitial failed 'Failed to load interstitial ad.' Interstitial"});
  env.engine().runFrame();  // the retry routine starts on the main thread
  // 2.9 seconds is just short of the delay; the next 0.1 completes the three seconds and the load
  // goes out.
  env.PassRealTime(2.9);
  EXPECT_TRUE(TakeCalls().empty());
  env.PassRealTime(0.1);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LoadInterstitialAd(Interstitial)"});

  // Each further failure earns exactly one new load after 1.5 + 1.5 = 3 seconds, so the retries do
  // not stop after the first one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdFailedToLoad);
    env.PassRealTime(1.5);
    EXPECT_TRUE(TakeCalls().empty());
    env.PassRealTime(1.5);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LoadInterstitialAd(Interstitial)"});
  }
}

class MAXAdsModuleRewardedTest : public MAXAdsModuleTest {
 protected:
  // The second category serves rewarded videos here.
  MAXAdsModuleRewardedTest()
      : MAXAdsModuleTest([](nlohmann::ordered_json& c) {
          // Only the type of entry 1 changes. Its category is still Interstitial, which is why the
          // rewarded tests pair that category with RewardBasedVideo.
          c["MAXAds"]["Android"]["AdUnitList"][1]["AdType"] = "RewardBasedVideo";
        }) {}
  // Plays one showing from request to close and returns what the callback received, as "shown
  // rewarded". The callback writes to a local by reference, so it must have been used up before
  // the return; the close sees to that.
  std::vector<std::string> ShowAndClose(bool rewardFirst) {
    std::vector<std::string> answers;
    module->ShowRewardBasedVideoAd(AdCategory::Interstitial, [&](AdCategory, bool ok, bool r) {
      answers.push_back(fmt::format("{} {}", ok, r));
    });
    if (rewardFirst)
      plugin->Raise(AdCategory::Interstitial, AdType::RewardBasedVideo, CallbackType::AdRewarded);
    plugin->Raise(AdCategory::Interstitial, AdType::RewardBasedVideo, CallbackType::AdClosed);
    return answers;
  }
};

TEST_F(MAXAdsModuleRewardedTest, TheCloseReportsWhetherTheRewardCameFirst) {
  module->OnInitialize();
  EXPECT_EQ(plugin->Count("LoadRewardBasedVideoAd(Interstitial)"), 1);     // auto-loaded
  // The callback answers during the request, so the reward and close raised afterwards find none
  // and the list keeps a single entry.
  EXPECT_EQ(ShowAndClose(true), std::vector<std::string>{"false false"});  // not loaded
  plugin->rewardedLoaded = true;
  TakeCalls();
  // The events raised without a showing were recorded too and would otherwise appear in the next
  // check.
  events.Take();
  EXPECT_EQ(ShowAndClose(true), std::vector<std::string>{"true true"});
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"rewarded rewarded Interstitial",
                                                     "rewarded closed Interstitial"}));
  EXPECT_EQ(ShowAndClose(false), std::vector<std::string>{"true false"});  // reset per showing
  EXPECT_EQ(events.Take(), std::vector<std::string>{"rewarded closed Interstitial"});
  // Each of the two showings gives a show followed by the load that its close triggers.
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{
                "ShowRewardBasedVideoAd(Interstitial)", "LoadRewardBasedVideoAd(Interstitial)",
                "ShowRewardBasedVideoAd(Interstitial)", "LoadRewardBasedVideoAd(Interstitial)"}));

  // The message is compared exactly; unlike the banner and interstitial texts it ends without a
  // full stop.
  plugin->Raise(AdCategory::Interstitial, AdType::RewardBasedVideo, CallbackType::AdFailedToLoad);
  EXPECT_EQ(events.Take(), std::vector<std::string>{
                               "rewarded failed 'Failed to load rewarded video ad' Interstitial"});
  env.PassRealTime(3);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LoadRewardBasedVideoAd(Interstitial)"});
}

class MAXAdsModuleNoAutoLoadTest : public MAXAdsModuleTest {
 protected:
  MAXAdsModuleNoAutoLoadTest()
      : MAXAdsModuleTest([](nlohmann::ordered_json& c) {
          // Switching the flag off for every unit disables three things at once: the load at
          // start-up, the reload after a close and the retry after a failure.
          for (auto& unit : c["MAXAds"]["Android"]["AdUnitList"]) unit["AutoLoad"] = false;
        }) {}
};

TEST_F(MAXAdsModuleNoAutoLoadTest, NothingLoadsByItselfAndFailuresAreNotRetried) {
  module->OnInitialize();
  EXPECT_EQ(plugin->Count("LoadBannerAd(Banner)"), 0);
  EXPECT_EQ(plugin->Count("LoadInterstitialAd(Interstitial)"), 0);
  // Lets the showing go through, so the close that follows ends a real showing and would cause a
  // reload if automatic loading were on.
  plugin->interstitialLoaded = true;
  module->ShowInterstitialAd(AdCategory::Interstitial, nullptr);
  plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdClosed);
  plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, CallbackType::AdFailedToLoad);
  env.PassRealTime(10);
  // The record has not been cleared since the start, so zero covers the whole test.
  EXPECT_EQ(plugin->Count("LoadInterstitialAd(Interstitial)"), 0);
}

TEST_F(MAXAdsModuleTest, EventsWithoutParentListenersAreDropped) {
  // The log stays subscribed to the fixture's listeners, so any line in it would mean that the
  // module still used a listener it had been told to drop.
  module->SetBannerAdListener(nullptr);
  module->SetInterstitialAdListener(nullptr);
  module->SetRewardBasedVideoAdListener(nullptr);
  module->OnInitialize();
  for (CallbackType e : {CallbackType::AdLoaded, CallbackType::AdOpening, CallbackType::AdClosed,
                         CallbackType::AdLeavingApplication}) {
    plugin->Raise(AdCategory::Banner, AdType::BannerView, e);
    plugin->Raise(AdCategory::Interstitial, AdType::Interstitial, e);
  }
  EXPECT_TRUE(events.Take().empty());
}

TEST_F(MAXAdsModuleTest, AdUnitLookupsFollowTheAndroidListAndReportUnknownCategories) {
  // The file is replaced after the module was built and OnInitialize is never called, so the
  // lookups must work from the new list without a started SDK.
  env.WriteAppConfig(R"({"type": "AppConfig", "MAXAds": {"Android": {"AdUnitList": [
      {"Category": "Mystery", "AdType": "Interstitial", "AdUnitId": "SECRET-UNIT"},
      {"Category": " Interstitial ", "AdType": "Interstitial", "AutoLoad": false},
      {"Category": "Banner", "AdType": "BannerView", "AdSize": "Size_Rectangle"},
      {"Category": "Interstitial", "AdType": "BannerView"}]}}})");
  // Must exist before the lookups, since it has to catch what they report about entry 0.
  engine::LogCapture log;
  // Entry 1 matches despite the spaces around its category. Entry 3 has the same category but does
  // not set AutoLoad, so a false here shows which of the two was returned.
  const auto unit = module->GetAdUnitConfig(AdCategory::Interstitial);
  ASSERT_TRUE(unit.has_value());
  EXPECT_FALSE(unit->AutoLoad);  // the first entry of the category
  EXPECT_EQ(module->GetAdUnitConfig(AdCategory::Banner)->AdSize,
            Velunor::BannerAdSize::Size_Rectangle);
  // This lookup goes by entry, not by the first match of a category: entry 3 adds Interstitial as
  // a banner although GetAdUnitConfig answers with entry 1. The result keeps the list's order.
  EXPECT_EQ(module->GetAdCategories(AdType::BannerView),
            (std::vector<AdCategory>{AdCategory::Banner, AdCategory::Interstitial}));
  EXPECT_EQ(module->GetAdCategories(AdType::RewardBasedVideo), std::vector<AdCategory>{});
  // The report identifies the entry by its position in the list alone.
  EXPECT_TRUE(
      log.contains("AppConfig.json: MAXAds.Android.AdUnitList[0].Category names no AdCategory"));
  // Not even the category is shown: in a file of ids a misplaced one may stand there.
  EXPECT_FALSE(log.contains("Mystery"));
  // The rejected entry's ad unit id must stay out of the log as well.
  EXPECT_FALSE(log.contains("SECRET-UNIT"));
}

}  // namespace
