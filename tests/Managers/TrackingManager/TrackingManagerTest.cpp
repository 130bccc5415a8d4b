/*
 * Follows an attribution from a tracking module through TrackingManager to its subscribers and on
 * to analytics. The modules are initialised first; when the consent decision falls, the manager
 * gives each fake its privacy status and then a conversion callback, which the tests call to play
 * the vendor. That callback reaches the subscribers present at the decision and the forwarder that
 * reports the install source. The manager creates modules from their types alone, so the fakes
 * record into static members, which the fixture clears around each test.
 */
#include "Managers/TrackingManager/TrackingManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/Core/ManagerModuleCache.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/TrackingManager/AdjustModule.h"
#include "Managers/TrackingManager/DummyTrackingModule.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"

namespace {

using namespace Velunor;
using Lines = std::vector<std::string>;

// Keeps what the manager hands it, so a test can play the vendor reporting attributions.
template <int Id>
class FakeTrackingModule : public TrackingModule {
 public:
  // Static members belong to one instantiation, so FakeTrackingModule<1> and FakeTrackingModule<2>
  // keep separate logs and callbacks although they share this code.
  static inline Lines calls;
  // Empty until the manager hands over its callback; calling it before that would throw
  // std::bad_function_call if it is a std::function, so tests check it or let the decision fall
  // first.
  static inline ConversionCallback onConversion;

  void SetOnConversion(ConversionCallback callback) override {
    calls.push_back("SetOnConversion");
    onConversion = std::move(callback);
  }
  void OnInitialize() override { calls.push_back("OnInitialize"); }
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool status) override {
    calls.push_back(status ? "SetPrivacyStatus(true)" : "SetPrivacyStatus(false)");
  }
  static void Clear() {
    calls.clear();
    // Static state outlives the manager that set it, so the callback is dropped along with the
    // log.
    onConversion = nullptr;
  }
};

class TrackingManagerTest : public kittest::KitTest {
 protected:
  TrackingManagerTest() {
    FakeTrackingModule<1>::Clear();
    FakeTrackingModule<2>::Clear();
    MarkInstallRecorded();
  }
  // Runs before the base class destructor, so the callbacks kept here are released before the base
  // fixture is torn down.
  ~TrackingManagerTest() override {
    FakeTrackingModule<1>::Clear();
    FakeTrackingModule<2>::Clear();
  }
  static TrackingManager* StartTracking() {
    return MultiModuleManagerBase<TrackingManager, TrackingModule>::Initialize<
        FakeTrackingModule<1>, FakeTrackingModule<2>>();
  }
  static void StartAnalytics() {
    MultiModuleManagerBase<AnalyticsManager,
                           AnalyticsModule>::Initialize<kittest::RecordingModule>();
  }
  static Lines InstallSources() {
    Lines out;
    // Other analytics calls land in the same log; keeping just these lines, in log order, makes
    // the comparisons independent of them.
    for (const std::string& line : Log())
      if (line.starts_with("1:SetInstallSource(")) out.push_back(line);
    return out;
  }
};

TEST_F(TrackingManagerTest, TheDecisionSwitchesTrackingAndLinksAttributionsOnce) {
  for (const bool consent : {false, true}) {
    SCOPED_TRACE(consent ? "consented" : "refused");
    // Both answers are played in one test, so each round needs a fresh kit and empty fakes, or the
    // second would see the first one's calls.
    ResetKitForTests();
    FakeTrackingModule<1>::Clear();
    FakeTrackingModule<2>::Clear();
    SaveConsentAnswer(consent ? PrivacyStatus::Allowed : PrivacyStatus::Rejected);
    StartTracking();
    EXPECT_EQ(FakeTrackingModule<1>::calls, Lines{"OnInitialize"})
        << "no listener before the decision";
    // The answer is already saved, so the decision falls inside this call and no frame has to run.
    GDPRConsentManager::Initialize();
    const std::string privacy = consent ? "SetPrivacyStatus(true)" : "SetPrivacyStatus(false)";
    EXPECT_EQ(FakeTrackingModule<1>::calls, (Lines{"OnInitialize", privacy, "SetOnConversion"}));
    // The order matters: a module knows its privacy status before it receives a listener.
    EXPECT_EQ(FakeTrackingModule<2>::calls, (Lines{"OnInitialize", privacy, "SetOnConversion"}));
    // A refusal still links attributions; analytics has collection off by then.
    EXPECT_TRUE(FakeTrackingModule<1>::onConversion);
  }
}

TEST_F(TrackingManagerTest, AttributionsReachTheSubscribersCapturedAtTheDecision) {
  StartAnalytics();
  TrackingManager* tracking = StartTracking();
  Lines heard;
  tracking->OnConversion.Subscribe([&](const std::string& n) { heard.push_back("early:" + n); });
  // The decision falls here, between the two subscriptions, so the early subscriber is captured
  // and the late one is not.
  GDPRConsentManager::Initialize();
  tracking->OnConversion.Subscribe([&](const std::string& n) { heard.push_back("late:" + n); });
  ASSERT_TRUE(FakeTrackingModule<1>::onConversion);

  // The forwarder was subscribed at the decision: after the early subscriber. Each
  // attribution reaches analytics as the install source, however often it comes.
  FakeTrackingModule<1>::onConversion("Organic");
  EXPECT_EQ(heard, Lines{"early:Organic"});
  EXPECT_EQ(InstallSources(), Lines{"1:SetInstallSource(Organic)"});
  FakeTrackingModule<2>::onConversion("Facebook Installs");
  EXPECT_EQ(heard, (Lines{"early:Organic", "early:Facebook Installs"}));
  EXPECT_EQ(InstallSources(),
            (Lines{"1:SetInstallSource(Organic)", "1:SetInstallSource(Facebook Installs)"}));
  // The three are the early subscriber, the forwarder to analytics and the late subscriber.
  EXPECT_EQ(tracking->OnConversion.SubscriberCount(), 3u) << "late one subscribed, never called";
}

TEST_F(TrackingManagerTest, WithoutAnalyticsAttributionsStillReachTheOtherSubscribers) {
  TrackingManager* tracking = StartTracking();
  Lines heard;
  tracking->OnConversion.Subscribe([&](const std::string& n) { heard.push_back(n); });
  GDPRConsentManager::Initialize();
  // With no analytics manager started, the attribution must pass to the ordinary subscriber and
  // leave the analytics log empty.
  FakeTrackingModule<1>::onConversion("Organic");
  EXPECT_EQ(heard, Lines{"Organic"});
  EXPECT_TRUE(Log().empty());
}

TEST_F(TrackingManagerTest, StubAndDummyModulesNeverRaiseAConversion) {
  // The decision comes before the modules are created, the reverse of the order in the other
  // tests.
  GDPRConsentManager::Initialize();
  TrackingManager* tracking =
      MultiModuleManagerBase<TrackingManager, TrackingModule>::Initialize<AdjustModule,
                                                                          DummyTrackingModule>();
  int heard = 0;
  tracking->OnConversion.Subscribe([&](const std::string&) { ++heard; });
  // Several frames give a module that reports with a delay the chance to do so.
  engine().runFrames(10);
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(ManagerModuleCache::IsInitialized(typeid(AdjustModule)));
  // The manager and the cache must give out the same object, not one module each.
  EXPECT_EQ(tracking->GetModule<AdjustModule>(), ManagerModuleCache::GetModule<AdjustModule>());
}

}  // namespace
