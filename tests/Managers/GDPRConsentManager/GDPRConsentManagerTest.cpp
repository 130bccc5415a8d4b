// The consent decision: saved answers, the EEA check, the dialog, and the hand-over to the
// managers that registered for it.
#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/GDPRConsentManager/GDPRConsentModuleRegistry.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "engine/core/Log.h"
#include "tests/Managers/KitTestDoubles.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::EEAStatus;
using Velunor::GDPRConsentManager;
using Velunor::MAXAdsInitializer;
using Velunor::PrivacyStatus;

// The preference that holds the answer as a number; the cases below use 1 for Allowed and 2 for
// Rejected.
constexpr const char* kKey = "GDPRConsentManager_PrivacyStatus";

// A kit whose SDK reports when the test says so, and whose consent dialog answers as told.
class ConsentTest : public ::testing::Test {
 protected:
  explicit ConsentTest(const KitTestEnvironment::ConfigEdit& edit = nullptr) : env(edit) {
    // The dialog's counter and answer are static and would carry over from an earlier test. The
    // environment is a member, so it is already built, with the configuration edit, when this body
    // puts the test doubles in place.
    ScriptedConsentDialog::shown = 0;
    ScriptedConsentDialog::answer = PrivacyStatus::None;
    Velunor::OverridePlatformPartsForTests(
        {.maxAdsInitializerPlugin = [] { return std::make_unique<ManualInitializerPlugin>(); },
         .gdprConsentMAXAdsPlugin = [] { return std::make_unique<ScriptedConsentDialog>(); }});
  }
  // Registers a manager-like callback that records the decision.
  void RegisterRecorder() {
    // The callback captures the fixture, so it must not be called after the fixture is gone. Each
    // call adds an entry, which makes a decision delivered twice visible.
    GDPRConsentManager::RegisterConsentedCallback(
        [this](bool consented) { decisions.push_back(consented); });
  }
  KitTestEnvironment env;
  std::vector<bool> decisions;
};

struct DecisionCase {
  const char* name;
  // A plain number and not a PrivacyStatus, so that a value outside the enum, such as 7, can be
  // stored too.
  std::optional<int32_t> saved;  // nothing: no saved answer
  EEAStatus eea;
  PrivacyStatus dialogAnswer;
  bool expectConsent;
  int expectDialogs;
  // Here 0 differs from -1: it means that a dialog closed without an answer was stored as None.
  int32_t expectStored;  // -1: nothing stored
};

TEST_F(ConsentTest, TheDecisionFollowsTheSavedAnswerOrTheEEACheckAndTheDialog) {
  const DecisionCase cases[] = {
      {"saved Allowed", 1, EEAStatus::InEEA, PrivacyStatus::Rejected, true, 0, 1},
      {"saved Rejected", 2, EEAStatus::OutsideEEA, PrivacyStatus::Allowed, false, 0, 2},
      {"saved unknown number", 7, EEAStatus::OutsideEEA, PrivacyStatus::Allowed, false, 0, 7},
      {"outside the EEA", std::nullopt, EEAStatus::OutsideEEA, PrivacyStatus::Rejected, true, 0,
       -1},
      {"EEA unknown", std::nullopt, EEAStatus::Unknown, PrivacyStatus::Rejected, true, 0, -1},
      {"EEA none (stub SDK)", std::nullopt, EEAStatus::None, PrivacyStatus::Rejected, true, 0, -1},
      {"in the EEA, allowed", std::nullopt, EEAStatus::InEEA, PrivacyStatus::Allowed, true, 1, 1},
      {"in the EEA, rejected", std::nullopt, EEAStatus::InEEA, PrivacyStatus::Rejected, false, 1,
       2},
      {"in the EEA, no answer", std::nullopt, EEAStatus::InEEA, PrivacyStatus::None, false, 1, 0},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The decision holds for the whole process, so each case needs a reset kit, and the test
    // doubles are then put in again for it.
    Velunor::ResetKitForTests();
    Velunor::OverridePlatformPartsForTests(
        {.maxAdsInitializerPlugin = [] { return std::make_unique<ManualInitializerPlugin>(); },
         .gdprConsentMAXAdsPlugin = [] { return std::make_unique<ScriptedConsentDialog>(); }});
    env.prefs().DeleteAll();
    // The answer has to be stored before Initialize, which is where a saved one is read.
    if (c.saved) env.prefs().SetInt(kKey, *c.saved);
    env.prefs().Save();
    ScriptedConsentDialog::shown = 0;
    ScriptedConsentDialog::answer = c.dialogAnswer;
    decisions.clear();

    RegisterRecorder();
    GDPRConsentManager::Initialize();
    // The next line goes through this pointer, and the double exists only once Initialize has had
    // it made.
    ASSERT_NE(ManualInitializerPlugin::last, nullptr);
    EXPECT_EQ(ManualInitializerPlugin::last->startCount, 1);  // the consent module starts the SDK
    if (c.saved) {
      // A saved answer decides at once, without waiting for the SDK.
      EXPECT_EQ(decisions, std::vector<bool>{c.expectConsent});
    } else {
      EXPECT_TRUE(decisions.empty());
      EXPECT_FALSE(GDPRConsentManager::IsDecided());
    }
    // For "in the EEA, rejected" this report opens the dialog, which answers Rejected: the
    // callback gets false and 2 is stored. For the saved cases it must change nothing, so the list
    // still has one entry.
    ManualInitializerPlugin::last->Report(c.eea);
    EXPECT_EQ(decisions, std::vector<bool>{c.expectConsent});
    // Outside the EEA, or with an unknown status, consent is assumed without a dialog and nothing
    // is stored.
    EXPECT_EQ(ScriptedConsentDialog::shown, c.expectDialogs);
    EXPECT_EQ(env.StoredInt(kKey), c.expectStored);
    // The query must agree with what the callbacks were told.
    EXPECT_EQ(GDPRConsentManager::ConsentStatus(), c.expectConsent);
  }
}

TEST_F(ConsentTest, ARegistrationAfterTheDecisionIsAnsweredAtOnceEvenFromACallback) {
  env.prefs().SetInt(kKey, 2);
  std::vector<std::string> order;
  // The callback registers another one while the queue is being worked off, so the manager must
  // allow a registration from inside a callback.
  GDPRConsentManager::RegisterConsentedCallback([&](bool consented) {
    order.push_back(std::string("first ") + (consented ? "yes" : "no"));
    GDPRConsentManager::RegisterConsentedCallback([&](bool) { order.push_back("nested"); });
    order.push_back("first done");
  });
  GDPRConsentManager::RegisterConsentedCallback([&](bool) { order.push_back("second"); });
  GDPRConsentManager::Initialize();
  // The decision already stands when the first callback runs, so the nested one is answered inside
  // it, before "first done". The second one, queued earlier, still has to wait for its turn.
  EXPECT_EQ(order, (std::vector<std::string>{"first no", "nested", "first done", "second"}));

  bool answered = false;
  // The flag becomes true only if the callback runs and is told false, so one check covers both.
  GDPRConsentManager::RegisterConsentedCallback([&](bool consented) { answered = !consented; });
  EXPECT_TRUE(answered);
}

// A manager start-up that hands work to another thread and waits for it, as an SDK's set-up
// may; that thread asks the consent manager for the decision. Were callbacks run under the
// consent lock, the other thread would block until the wait times out (the test fails
// rather than hangs: the lock is free again once the callback returns).
TEST_F(ConsentTest, ACallbackMayWaitOnAThreadThatAsksForTheDecision) {
  struct Case {
    const char* name;
    bool registerBeforeTheDecision;  // queued and run by the decision, else answered at once
  };
  for (const Case c : {Case{"queued", true}, Case{"answered at once", false}}) {
    SCOPED_TRACE(c.name);
    Velunor::ResetKitForTests();
    Velunor::OverridePlatformPartsForTests(
        {.maxAdsInitializerPlugin = [] { return std::make_unique<ManualInitializerPlugin>(); },
         .gdprConsentMAXAdsPlugin = [] { return std::make_unique<ScriptedConsentDialog>(); }});
    env.prefs().SetInt(kKey, 1);  // saved Allowed: decided inside Initialize
    // Kept outside the callback on purpose: the future of std::async waits for its thread when
    // destroyed, so a local one would block inside the callback past the time limit.
    std::future<bool> asked;
    std::optional<bool> answeredInTime;
    const auto startup = [&](bool) {
      asked = std::async(std::launch::async, [] { return GDPRConsentManager::ConsentStatus(); });
      // Stores whether the other thread got its answer within five seconds while this callback was
      // still running.
      answeredInTime = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    };
    if (c.registerBeforeTheDecision) GDPRConsentManager::RegisterConsentedCallback(startup);
    GDPRConsentManager::Initialize();
    if (!c.registerBeforeTheDecision) GDPRConsentManager::RegisterConsentedCallback(startup);
    // An empty value would mean that the callback had not run by the time the calls above
    // returned.
    ASSERT_TRUE(answeredInTime.has_value());
    EXPECT_TRUE(*answeredInTime) << "the other thread was kept waiting on the consent lock";
    // Joins the other thread and checks that it was given the saved Allowed as true.
    EXPECT_TRUE(asked.get());
  }
}

TEST_F(ConsentTest, TheDecisionIsTakenOncePerProcess) {
  RegisterRecorder();
  GDPRConsentManager::Initialize();
  // With nothing saved, a report from outside the EEA decides for consent, so the run is fixed at
  // true before the preference changes.
  ManualInitializerPlugin::last->Report(EEAStatus::OutsideEEA);
  env.prefs().SetInt(kKey, 2);
  GDPRConsentManager::Initialize();  // ignored
  ScriptedConsentDialog::answer = PrivacyStatus::Rejected;
  PrivacyStatus answer = PrivacyStatus::None;
  // The dialog can still be opened after the decision; its answer goes to this callback and not to
  // the recorder.
  GDPRConsentManager::ShowConsentDialog([&](PrivacyStatus s) { answer = s; });
  EXPECT_EQ(answer, PrivacyStatus::Rejected);
  EXPECT_EQ(env.StoredInt(kKey), 2);              // saved for the next start...
  EXPECT_EQ(decisions, std::vector<bool>{true});  // ...but this run keeps its decision
  EXPECT_TRUE(GDPRConsentManager::ConsentStatus());
}

class ConsentWithoutGDPRTest : public ConsentTest {
 protected:
  // Passes the edit to the base fixture, so the setting is off before any test body starts the
  // manager.
  ConsentWithoutGDPRTest()
      : ConsentTest([](nlohmann::ordered_json& c) { c["PrivacySetting"]["GDPREnabled"] = false; }) {
  }
};

TEST_F(ConsentWithoutGDPRTest, ManagersProceedAsConsentedAndTheSDKIsNotStarted) {
  env.prefs().SetInt(kKey, 2);  // ignored: GDPR is off
  RegisterRecorder();
  GDPRConsentManager::Initialize();
  // The saved 2 would have meant false, so true shows that the stored answer was not used.
  EXPECT_EQ(decisions, std::vector<bool>{true});
  // No consent module is made, and since that module is what starts the SDK, the SDK stays
  // untouched as well.
  EXPECT_EQ(GDPRConsentManager::Module(), nullptr);
  EXPECT_FALSE(MAXAdsInitializer::IsInitializeStarted());
}

class ConsentWithUnknownModuleTest : public ConsentTest {
 protected:
  ConsentWithUnknownModuleTest()
      : ConsentTest([](nlohmann::ordered_json& c) {
          // A name the registry does not hold, while GDPR itself stays enabled.
          c["PrivacySetting"]["GDPRConsentModuleClass"] = "Velunor.NoSuchModule";
        }) {}
};

TEST_F(ConsentWithUnknownModuleTest, ManagersProceedWithoutConsentAndQueriesAnswerNone) {
  env.prefs().SetInt(kKey, 1);
  engine::LogCapture log;
  RegisterRecorder();
  GDPRConsentManager::Initialize();
  // The saved 1 would have meant true. With no module to decide, the answer is false, whereas
  // switching GDPR off gives true; the callbacks are run in both cases, so managers are not left
  // waiting.
  EXPECT_EQ(decisions, std::vector<bool>{false});
  EXPECT_TRUE(log.contains("Velunor.NoSuchModule"));
  EXPECT_TRUE(log.contains("PrivacySetting.GDPRConsentModuleClass"));
  EXPECT_EQ(GDPRConsentManager::GetSavedData(), PrivacyStatus::None);  // whatever is stored

  // Starts empty, so the comparison below also proves that the callback ran before the call
  // returned.
  std::optional<EEAStatus> eea;
  GDPRConsentManager::GetEEAStatus([&](EEAStatus s) { eea = s; });
  EXPECT_EQ(eea, EEAStatus::None);
  std::optional<PrivacyStatus> answer;
  // Removes the 1 stored above, so that the last check can show that the call wrote nothing.
  env.prefs().DeleteAll();
  GDPRConsentManager::ShowConsentDialog([&](PrivacyStatus s) { answer = s; });
  EXPECT_EQ(answer, PrivacyStatus::None);
  EXPECT_EQ(ScriptedConsentDialog::shown, 0);
  EXPECT_FALSE(env.prefs().HasKey(kKey));
}

TEST(GDPRConsentModuleRegistryTest, HoldsTheMAXConsentModuleOnly) {
  EXPECT_TRUE(Velunor::GDPRConsentModuleRegistry::Contains("Velunor.GDPRConsentMAXAdsModule"));
  EXPECT_NE(Velunor::GDPRConsentModuleRegistry::Create("Velunor.GDPRConsentMAXAdsModule"), nullptr);
  // The lookup needs the full name: without the "Velunor." prefix the result is nullptr.
  EXPECT_EQ(Velunor::GDPRConsentModuleRegistry::Create("GDPRConsentMAXAdsModule"), nullptr);
}

}  // namespace
