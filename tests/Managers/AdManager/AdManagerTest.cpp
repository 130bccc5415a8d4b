// AdManager's rules in front of its module: consent wait and banner replay, switched-off
// ads, the interstitial interval, music and analytics around full-screen ads.
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/AnalyticsHooks.h"
#include "Managers/AdManager/AudioHooks.h"
#include "Managers/AdManager/DummyAdModule.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::AdCategory;
using Velunor::AdManager;
using Velunor::AdType;
using Velunor::BannerAdPosition;

// An owning string, so that log entries can be joined to literals with +.
std::string Name(AdCategory c) { return std::string(Velunor::ToString(c)); }

// Records the requests AdManager forwards; full-screen shows stay open until the test ends
// them, and load callbacks are answered at once with `loadResult`.
class RecordingAdModule : public Velunor::DummyAdModule {
 public:
  // Requests in the order they arrive. Tests compare whole entries, so their wording and order
  // matter; the queries below log nothing and can be called freely between checks.
  std::vector<std::string> calls;
  // These flags change only what the loaded queries answer. A show is logged and kept open even
  // when they are false.
  bool interstitialLoaded = false;
  bool rewardedLoaded = false;
  bool loadResult = true;
  // Callback of the ad now open. Tests end the ad by taking it out with std::exchange and calling
  // it, which leaves the slot empty for the next show.
  Velunor::InterstitialAdCallback openInterstitial;
  Velunor::RewardedAdCallback openRewarded;
  // Whatever listeners the manager installs. Tests raise ad events through them, as a real module
  // would.
  Velunor::AdListener* bannerListener = nullptr;
  Velunor::AdListener* interstitialListener = nullptr;
  Velunor::VideoAdListener* rewardedListener = nullptr;

  void SetPrivacyStatus(bool status) override {
    calls.push_back(fmt::format("SetPrivacyStatus({})", status));
  }
  void LoadBannerAd(AdCategory c, Velunor::AdLoadCallback callback) override {
    calls.push_back("LoadBannerAd(" + Name(c) + ")");
    // Answered inside the request itself, after it is logged, so the caller has the result before
    // its load call returns. A load without a callback is only logged.
    if (callback) callback(c, loadResult);
  }
  void ShowBannerAd(AdCategory c) override { calls.push_back("ShowBannerAd(" + Name(c) + ")"); }
  void HideBannerAd(AdCategory c) override { calls.push_back("HideBannerAd(" + Name(c) + ")"); }
  void ShowBannerBack(AdCategory c, engine::Color k) override {
    // fmt prints the shortest form of each component, so 0.8f appears as 0.8 and 1 as 1 in the
    // expected strings.
    calls.push_back(fmt::format("ShowBannerBack({}, {} {} {} {})", Name(c), k.r, k.g, k.b, k.a));
  }
  void HideBannerBack(AdCategory c) override { calls.push_back("HideBannerBack(" + Name(c) + ")"); }
  void SetBannerAdPosition(AdCategory c, BannerAdPosition p) override {
    calls.push_back(fmt::format("SetBannerAdPosition({}, {})", Name(c), Velunor::ToString(p)));
  }
  void SetBannerAdPosition(AdCategory c, int32_t x, int32_t y) override {
    calls.push_back(fmt::format("SetBannerAdPosition({}, {}, {})", Name(c), x, y));
  }
  void LoadInterstitialAd(AdCategory c, Velunor::AdLoadCallback callback) override {
    calls.push_back("LoadInterstitialAd(" + Name(c) + ")");
    if (callback) callback(c, loadResult);
  }
  void ShowInterstitialAd(AdCategory c, Velunor::InterstitialAdCallback callback) override {
    calls.push_back("ShowInterstitialAd(" + Name(c) + ")");
    openInterstitial = std::move(callback);
  }
  // One flag answers for every category.
  bool IsInterstitialAdLoaded(AdCategory) override { return interstitialLoaded; }
  void ShowRewardBasedVideoAd(AdCategory c, Velunor::RewardedAdCallback callback) override {
    calls.push_back("ShowRewardBasedVideoAd(" + Name(c) + ")");
    openRewarded = std::move(callback);
  }
  bool IsRewardBasedVideoAdLoaded(AdCategory) override { return rewardedLoaded; }
  void SetBannerAdListener(Velunor::AdListener* l) override { bannerListener = l; }
  void SetInterstitialAdListener(Velunor::AdListener* l) override { interstitialListener = l; }
  void SetRewardBasedVideoAdListener(Velunor::VideoAdListener* l) override { rewardedListener = l; }
  // DummyAdModule answers 0 by 0, so seeing 320 by 50 shows that this override was asked.
  Velunor::BannerViewSize GetBannerViewSize(AdCategory) override { return {320, 50}; }
  std::optional<Velunor::AdUnitConfig> GetAdUnitConfig(AdCategory c) override {
    Velunor::AdUnitConfig unit;
    unit.Category = Name(c);
    // Every category but Banner is described as an interstitial.
    unit.AdType = c == AdCategory::Banner ? AdType::BannerView : AdType::Interstitial;
    return unit;
  }
  // Rewarded videos get no category of their own, which is why the tests below request them with
  // AdCategory::Interstitial.
  std::vector<AdCategory> GetAdCategories(AdType type) override {
    if (type == AdType::BannerView) return {AdCategory::Banner};
    if (type == AdType::Interstitial) return {AdCategory::Interstitial};
    return {};
  }
};

class AdManagerTest : public ::testing::Test {
 protected:
  // The edit goes to the environment, a member built before this body runs, so a changed
  // configuration is in place when the manager is initialized.
  explicit AdManagerTest(const KitTestEnvironment::ConfigEdit& edit = nullptr) : env(edit) {
    // The hooks read the flags each time they are called, so a test can switch either manager on
    // or off halfway through.
    Velunor::AudioHooks::Override({.hasAudioManager = [this] { return audioManagerRuns; },
                                   .pauseBGM = [this] { audio.push_back("pause"); },
                                   .resumeBGM = [this] { audio.push_back("resume"); }});
    Velunor::AnalyticsHooks::Override(
        {.hasAnalyticsManager = [this] { return analyticsManagerRuns; },
         .logAdImpression =
             [this](AdType t) {
               reports.push_back(fmt::format("impression {}", Velunor::ToString(t)));
             },
         .logAdClick =
             [this](AdType t) {
               reports.push_back(fmt::format("click {}", Velunor::ToString(t)));
             }});
    // Consent is still undecided at this point; a test calls Consent() when it wants requests to
    // get through. Both pointers belong to the current kit instance and must be fetched again
    // after ResetKitForTests.
    manager = AdManager::Initialize<RecordingAdModule>();
    module = manager->GetModule<RecordingAdModule>();
  }
  // Decides consent: nothing saved, and the desktop SDK reports no EEA status, so yes.
  void Consent() { Velunor::GDPRConsentManager::Initialize(); }
  // Empties the log as it returns it, so each check sees only the requests made since the previous
  // one.
  std::vector<std::string> TakeCalls() { return std::exchange(module->calls, {}); }

  // Declared first, hence built before the other members and destroyed after them.
  KitTestEnvironment env;
  bool audioManagerRuns = true;
  bool analyticsManagerRuns = true;
  std::vector<std::string> audio;
  std::vector<std::string> reports;
  AdManager* manager = nullptr;
  RecordingAdModule* module = nullptr;
};

// Each case makes its requests before consent, checks that none reaches the module, then decides
// consent and compares what is replayed.
TEST_F(AdManagerTest, BeforeConsentOnlyTheLatestBannerStateIsReplayedOnce) {
  struct Case {
    const char* name;
    std::function<void(AdManager&)> requests;
    std::vector<std::string> replayed;
  } cases[] = {
      {"a show",
       [](AdManager& m) { m.ShowBannerAd(AdCategory::Banner); },
       {"ShowBannerAd(Banner)"}},
      {"the later position wins",
       [](AdManager& m) {
         // Both overloads write the same remembered position, so the coordinates replace Bottom
         // instead of being replayed after it.
         m.SetBannerAdPosition(AdCategory::Banner, BannerAdPosition::Bottom);
         m.SetBannerAdPosition(AdCategory::Banner, 10, 20);
       },
       {"SetBannerAdPosition(Banner, 10, 20)"}},
      {"a hide cancels a show",
       [](AdManager& m) {
         // The banner and the strip behind it each have their own hide. With both cancelled
         // nothing is left to replay, and only the privacy call added below is expected.
         m.ShowBannerAd(AdCategory::Banner);
         m.HideBannerAd(AdCategory::Banner);
         m.ShowBannerBack(AdCategory::Banner, {0.5f, 0.5f, 0.5f, 1});
         m.HideBannerBack(AdCategory::Banner);
       },
       {}},
      {"a load is replayed even while hidden",
       [](AdManager& m) {
         // Load and visibility are remembered separately, so a hide does not drop the load.
         m.LoadBannerAd(AdCategory::Banner);
         m.HideBannerAd(AdCategory::Banner);
       },
       {"LoadBannerAd(Banner)"}},
      {"categories in first-request order, each load, show, strip, position",
       [](AdManager& m) {
         // Interstitial comes first because this position request is its first, although its load
         // is the last request of all. Within a category the order is fixed too: Banner asked for
         // position, strip, show and load, and gets load, show, strip and position.
         m.SetBannerAdPosition(AdCategory::Interstitial, BannerAdPosition::Top);
         m.SetBannerAdPosition(AdCategory::Banner, BannerAdPosition::Bottom);
         m.ShowBannerBack(AdCategory::Banner, {0.8f, 0.8f, 0.8f, 1});
         m.ShowBannerAd(AdCategory::Banner);
         m.LoadBannerAd(AdCategory::Banner);
         m.LoadBannerAd(AdCategory::Interstitial);
       },
       {"LoadBannerAd(Interstitial)", "SetBannerAdPosition(Interstitial, Top)",
        "LoadBannerAd(Banner)", "ShowBannerAd(Banner)", "ShowBannerBack(Banner, 0.8 0.8 0.8 1)",
        "SetBannerAdPosition(Banner, Bottom)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Consent decided in one case would carry over to the next, so each starts from a fresh kit,
    // manager and module.
    Velunor::ResetKitForTests();
    manager = AdManager::Initialize<RecordingAdModule>();
    module = manager->GetModule<RecordingAdModule>();
    c.requests(*manager);
    EXPECT_TRUE(module->calls.empty());
    EXPECT_FALSE(manager->IsInitialized());
    Consent();
    std::vector<std::string> expected = c.replayed;
    // The privacy status reaches the module after the replayed requests, not before them.
    expected.push_back("SetPrivacyStatus(true)");
    EXPECT_EQ(TakeCalls(), expected);
    manager->ShowBannerAd(AdCategory::Banner);  // now straight through, nothing replayed again
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ShowBannerAd(Banner)"});
  }
}

TEST_F(AdManagerTest, OnlyTheLatestBannerLoadCallbackIsKeptBeforeConsent) {
  std::vector<std::string> answers;
  // This callback is replaced by the second load and must never run, not even with false.
  manager->LoadBannerAd(AdCategory::Banner, [&](AdCategory, bool) { answers.push_back("first"); });
  manager->LoadBannerAd(AdCategory::Banner, [&](AdCategory c, bool ok) {
    answers.push_back(fmt::format("second {} {}", Name(c), ok));
  });
  Consent();
  // Only the front is checked, since the privacy call follows the replayed load. The true in the
  // answer is the module's default loadResult.
  EXPECT_EQ(module->calls.front(), "LoadBannerAd(Banner)");
  EXPECT_EQ(answers, std::vector<std::string>{"second Banner true"});
}

TEST_F(AdManagerTest, BeforeConsentFullScreenRequestsFailAtOnce) {
  std::vector<std::string> answers;
  auto record = [&](const char* what) {
    // The label is copied because it is a parameter of the outer lambda and would be gone by the
    // time the callback runs; the answers vector outlives both.
    return [&answers, what](AdCategory c, bool ok) {
      answers.push_back(fmt::format("{} {} {}", what, Name(c), ok));
    };
  };
  // The module claims to have both ads loaded, so the refusals below can only come from the
  // missing consent.
  module->interstitialLoaded = module->rewardedLoaded = true;
  manager->LoadInterstitialAd(AdCategory::Interstitial, record("load"));
  manager->ShowInterstitial(AdCategory::Interstitial, record("show"));
  manager->LoadRewardBasedVideoAd(AdCategory::Interstitial, record("load video"));
  manager->ShowRewardBasedVideoAd(AdCategory::Interstitial, [&](AdCategory, bool ok, bool reward) {
    answers.push_back(fmt::format("show video {} {}", ok, reward));
  });
  // Checked before Consent(), which shows that the answers arrive during the requests and are not
  // held back like banner requests.
  EXPECT_EQ(answers,
            (std::vector<std::string>{"load Interstitial false", "show Interstitial false",
                                      "load video Interstitial false", "show video false false"}));
  EXPECT_FALSE(manager->IsInterstitialAdLoaded(AdCategory::Interstitial));
  EXPECT_FALSE(manager->IsRewardBasedVideoAdLoaded(AdCategory::Interstitial));
  EXPECT_EQ(manager->GetAdUnitConfig(AdCategory::Banner), std::nullopt);
  // The view size is the one query here that is passed to the module without consent.
  EXPECT_EQ(manager->GetBannerViewSize(AdCategory::Banner), (Velunor::BannerViewSize{320, 50}));
  EXPECT_TRUE(module->calls.empty());
  EXPECT_TRUE(audio.empty());

  Consent();
  // The same queries now get the module's own answers.
  EXPECT_TRUE(manager->IsInterstitialAdLoaded(AdCategory::Interstitial));
  EXPECT_EQ(manager->GetAdUnitConfig(AdCategory::Banner)->Category, "Banner");
}

TEST_F(AdManagerTest, SwitchedOffAdsAreIgnoredOrFailWhileHidingAndPositioningStillApply) {
  Consent();
  TakeCalls();
  // This grey is the colour the end of the test expects back.
  manager->ShowBannerBack(AdCategory::Banner, {0.2f, 0.2f, 0.2f, 1});
  // The vector's element type picks the overload by category; the next test uses the one by ad
  // type. Although two categories are switched off, one hide is expected.
  manager->DisableAds(std::vector<AdCategory>{AdCategory::Banner, AdCategory::Interstitial});
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ShowBannerBack(Banner, 0.2 0.2 0.2 1)",
                                                   "HideBannerAd(Banner)"}));  // banners only

  bool bannerCalledBack = false;
  std::vector<bool> fullScreen;
  module->interstitialLoaded = true;
  // A switched-off banner load is dropped without calling back, whereas both full-screen requests
  // answer false, so the two are recorded separately.
  manager->LoadBannerAd(AdCategory::Banner, [&](AdCategory, bool) { bannerCalledBack = true; });
  manager->ShowBannerAd(AdCategory::Banner);
  // Red is refused while banners are off and must not be remembered either; otherwise the final
  // call would show red instead of 0.2 grey.
  manager->ShowBannerBack(AdCategory::Banner, {1, 0, 0, 1});
  manager->HideBannerBack(AdCategory::Banner);  // ignored: the strip stays
  manager->LoadInterstitialAd(AdCategory::Interstitial,
                              [&](AdCategory, bool ok) { fullScreen.push_back(ok); });
  manager->ShowInterstitial(AdCategory::Interstitial,
                            [&](AdCategory, bool ok) { fullScreen.push_back(ok); });
  EXPECT_FALSE(bannerCalledBack);
  EXPECT_EQ(fullScreen, (std::vector<bool>{false, false}));
  EXPECT_TRUE(manager->IsInterstitialAdLoaded(AdCategory::Interstitial));  // applies anyway

  // Hiding and both kinds of positioning still reach the module, in the order requested.
  manager->HideBannerAd(AdCategory::Banner);
  manager->SetBannerAdPosition(AdCategory::Banner, BannerAdPosition::Bottom);
  manager->SetBannerAdPosition(AdCategory::Banner, 1, 2);
  EXPECT_EQ(TakeCalls(),
            (std::vector<std::string>{"HideBannerAd(Banner)", "SetBannerAdPosition(Banner, Bottom)",
                                      "SetBannerAdPosition(Banner, 1, 2)"}));
  // The last colour is the one that got through.
  manager->EnableAds(std::vector<AdCategory>{AdCategory::Banner});
  manager->ShowBannerBack(AdCategory::Banner);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ShowBannerBack(Banner, 0.2 0.2 0.2 1)"});
}

TEST_F(AdManagerTest, DisablingBannersHidesThemAndEnablingDoesNotShowThemAgain) {
  Consent();
  manager->ShowBannerAd(AdCategory::Banner);
  TakeCalls();
  manager->DisableAds(std::vector<AdType>{AdType::BannerView});
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"HideBannerAd(Banner)"});
  manager->ShowBannerAd(AdCategory::Banner);
  EXPECT_TRUE(TakeCalls().empty());
  // Enabling sends nothing to the module; the banner returns only when the caller shows it again.
  manager->EnableAds(std::vector<AdType>{AdType::BannerView});
  EXPECT_TRUE(TakeCalls().empty());
  manager->ShowBannerAd(AdCategory::Banner);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ShowBannerAd(Banner)"});

  manager->DisableAds(std::vector<AdType>{AdType::Interstitial});  // no banner to hide
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(AdManagerTest, ShowBannerBackWithoutAColourStartsWhite) {
  // Requested before consent, so this covers the replay as well: the default white must survive
  // until the module is asked.
  manager->ShowBannerBack(AdCategory::Banner);
  Consent();
  EXPECT_EQ(TakeCalls().front(), "ShowBannerBack(Banner, 1 1 1 1)");
}

// Runs the fixture with a 30 second interval between interstitials and with rewarded videos set
// not to restart it.
class AdManagerIntervalTest : public AdManagerTest {
 protected:
  AdManagerIntervalTest()
      : AdManagerTest([](nlohmann::ordered_json& c) {
          c["AdManager"]["InterstitialAdIntervalTimeSec"] = 30;
          c["AdManager"]["UpdateIntervalWhenPlayingVideoAd"] = false;
        }) {}
  // Shows an interstitial; true when the module was asked.
  bool Show() {
    // Clearing both records first means that a non-empty log proves this very show reached the
    // module.
    module->calls.clear();
    answers.clear();
    manager->ShowInterstitial(AdCategory::Interstitial,
                              [this](AdCategory, bool ok) { answers.push_back(ok); });
    const bool asked = !module->calls.empty();
    // Refused at once with false, or left to the module.
    EXPECT_EQ(answers, asked ? std::vector<bool>{} : std::vector<bool>{false});
    return asked;
  }
  // A member rather than a local, because the module keeps the callback and a test may run it long
  // after Show() has returned.
  std::vector<bool> answers;
};

// Seconds from consent: refused at 10, shown at 30, closed at 80, refused at 109.9 and shown again
// at 110. Counted from the opening at 30, the show at 109.9 would have been allowed.
TEST_F(AdManagerIntervalTest, InterstitialsAreAtLeastTheIntervalApartCountedFromTheirEnd) {
  module->interstitialLoaded = true;
  Consent();  // the first interval starts now
  EXPECT_EQ(manager->PrevAdShowTime(), KitTestEnvironment::kStartTicks);
  Velunor::Clock::AdvanceFake(10);
  EXPECT_FALSE(Show());
  Velunor::Clock::AdvanceFake(20);
  EXPECT_TRUE(Show());
  Velunor::Clock::AdvanceFake(50);  // the ad stays open 50 s
  // Ends the open ad, which restarts the interval and passes the result on to the caller.
  std::exchange(module->openInterstitial, {})(AdCategory::Interstitial, true);
  EXPECT_EQ(answers, std::vector<bool>{true});
  Velunor::Clock::AdvanceFake(29.9);
  EXPECT_FALSE(Show());
  Velunor::Clock::AdvanceFake(0.1);
  EXPECT_TRUE(Show());
  // A failed show restarts the interval as well.
  std::exchange(module->openInterstitial, {})(AdCategory::Interstitial, false);
  EXPECT_FALSE(Show());
}

TEST_F(AdManagerIntervalTest, ARewardedVideoLeavesTheIntervalAloneWhenConfiguredSo) {
  module->rewardedLoaded = true;
  Consent();
  const int64_t start = manager->PrevAdShowTime();
  // Time must move before the video, or a wrongly restarted interval would give the same start
  // time and go unnoticed.
  Velunor::Clock::AdvanceFake(40);
  std::vector<std::string> answers;
  manager->ShowRewardBasedVideoAd(AdCategory::Interstitial, [&](AdCategory, bool ok, bool reward) {
    answers.push_back(fmt::format("{} {}", ok, reward));
  });
  std::exchange(module->openRewarded, {})(AdCategory::Interstitial, true, true);
  // The two values are success and reward, passed on unchanged.
  EXPECT_EQ(answers, std::vector<std::string>{"true true"});
  EXPECT_EQ(manager->PrevAdShowTime(), start);
}

TEST_F(AdManagerTest, ARewardedVideoRestartsTheIntervalByDefault) {
  module->rewardedLoaded = true;
  Consent();
  Velunor::Clock::AdvanceFake(40);
  // A null callback is allowed; the manager still does its own work when the ad ends.
  manager->ShowRewardBasedVideoAd(AdCategory::Interstitial, nullptr);
  std::exchange(module->openRewarded, {})(AdCategory::Interstitial, true, false);
  // The clock counts 10,000,000 ticks a second, so 40 seconds add 400,000,000 to the start value.
  EXPECT_EQ(manager->PrevAdShowTime(), KitTestEnvironment::kStartTicks + 40 * 10'000'000LL);
}

// Each case runs once with an interstitial and once with a rewarded video, and both must give the
// same music calls.
TEST_F(AdManagerTest, MusicPausesForALoadedFullScreenAdOnlyWhenAnAudioManagerRuns) {
  struct Case {
    bool audioManager;
    bool loaded;
    std::vector<std::string> expected;
  } cases[] = {
      {true, true, {"pause", "resume"}},
      {true, false, {"resume"}},  // resumed whether or not it was paused
      {false, true, {}},
  };
  // The clock does not advance between the shows, so the test relies on the fixture's
  // configuration letting interstitials follow one another directly.
  Consent();
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("audio manager {}, loaded {}", c.audioManager, c.loaded));
    audioManagerRuns = c.audioManager;
    module->interstitialLoaded = module->rewardedLoaded = c.loaded;
    for (bool rewarded : {false, true}) {
      audio.clear();
      if (rewarded) {
        manager->ShowRewardBasedVideoAd(AdCategory::Interstitial, nullptr);
        // The ad ends with success equal to the loaded flag, so the not-loaded case plays a show
        // that failed.
        std::exchange(module->openRewarded, {})(AdCategory::Interstitial, c.loaded, false);
      } else {
        manager->ShowInterstitial(AdCategory::Interstitial, nullptr);
        std::exchange(module->openInterstitial, {})(AdCategory::Interstitial, c.loaded);
      }
      EXPECT_EQ(audio, c.expected);
    }
  }
}

class AdManagerNoMuteTest : public AdManagerTest {
 protected:
  // An audio manager still runs here, as the fixture's default says, so the silence in the test
  // comes from this setting alone.
  AdManagerNoMuteTest()
      : AdManagerTest([](nlohmann::ordered_json& c) { c["AdManager"]["AudioMute"] = false; }) {}
};

TEST_F(AdManagerNoMuteTest, MusicPlaysOnWhenAudioMuteIsOff) {
  Consent();
  module->interstitialLoaded = true;
  bool closed = false;
  manager->ShowInterstitial(AdCategory::Interstitial, [&](AdCategory, bool ok) { closed = ok; });
  std::exchange(module->openInterstitial, {})(AdCategory::Interstitial, true);
  // Proves that the ad really ran to its end, so the empty music log is not just the result of a
  // show that never happened.
  EXPECT_TRUE(closed);
  EXPECT_TRUE(audio.empty());
}

TEST_F(AdManagerTest, OpeningsAndClicksAreReportedWhileAnAnalyticsManagerRuns) {
  Consent();
  // Fatal checks, because the lines below call through these pointers.
  ASSERT_EQ(module->bannerListener, &manager->BannerAdListener);
  ASSERT_EQ(module->interstitialListener, &manager->InterstitialAdListener);
  ASSERT_EQ(module->rewardedListener, &manager->RewardBasedVideoAdListener);
  // Opening counts as an impression and leaving the application as a click. The reported type
  // follows the listener, not the category: the rewarded listener is given Interstitial and still
  // reports RewardBasedVideo.
  module->bannerListener->InvokeAdOpening(AdCategory::Banner);
  module->interstitialListener->InvokeAdLeavingApplication(AdCategory::Interstitial);
  module->rewardedListener->InvokeAdOpening(AdCategory::Interstitial);
  module->interstitialListener->InvokeAdClosed(AdCategory::Interstitial);  // not reported
  EXPECT_EQ(reports, (std::vector<std::string>{"impression BannerView", "click Interstitial",
                                               "impression RewardBasedVideo"}));
  // The installed listeners stay the same; the flag is looked up at each event, so the count
  // remains 3.
  analyticsManagerRuns = false;
  module->bannerListener->InvokeAdLeavingApplication(AdCategory::Banner);
  EXPECT_EQ(reports.size(), 3u);
}

// A plain test with its own environment, because the AdManagerTest fixture would install the
// recording module instead.
TEST(DummyAdModuleTest, EveryRequestFailsAtOnceAndNothingIsConfigured) {
  KitTestEnvironment env;
  // Consent is decided before the manager exists, so the manager counts as initialized right away
  // and the requests below are not stopped by the consent wait.
  Velunor::GDPRConsentManager::Initialize();
  AdManager* manager = AdManager::Initialize<Velunor::DummyAdModule>();
  ASSERT_TRUE(manager->IsInitialized());
  std::vector<std::string> answers;
  auto record = [&](AdCategory c, bool ok) {
    answers.push_back(fmt::format("{} {}", Name(c), ok));
  };
  manager->LoadBannerAd(AdCategory::Banner, record);
  manager->LoadInterstitialAd(AdCategory::Interstitial, record);
  manager->ShowInterstitial(AdCategory::Interstitial, record);
  manager->LoadRewardBasedVideoAd(AdCategory::Interstitial, record);
  manager->ShowRewardBasedVideoAd(AdCategory::Banner, [&](AdCategory c, bool ok, bool reward) {
    answers.push_back(fmt::format("{} {} {}", Name(c), ok, reward));
  });
  // Five requests give five answers in request order, each delivered during its own call; the
  // rewarded one carries false for both success and reward.
  EXPECT_EQ(answers,
            (std::vector<std::string>{"Banner false", "Interstitial false", "Interstitial false",
                                      "Interstitial false", "Banner false false"}));
  EXPECT_FALSE(manager->IsInterstitialAdLoaded(AdCategory::Interstitial));
  EXPECT_EQ(manager->GetBannerViewSize(AdCategory::Banner), (Velunor::BannerViewSize{0, 0}));
  const auto unit = manager->GetAdUnitConfig(AdCategory::Banner);
  // Fatal, because the next checks dereference the optional. The dummy returns a default unit
  // rather than none.
  ASSERT_TRUE(unit.has_value());
  EXPECT_EQ(unit->Category, "");
  EXPECT_EQ(unit->AdType, AdType::BannerView);
  EXPECT_TRUE(unit->AutoLoad);
  EXPECT_TRUE(
      manager->GetModule<Velunor::DummyAdModule>()->GetAdCategories(AdType::BannerView).empty());
}

}  // namespace
