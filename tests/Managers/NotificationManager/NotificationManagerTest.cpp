/*
 * Checks that a notification module is held back until the consent decision and then gets its
 * initialisation first and the privacy status second. The tests start the manager before or after
 * GDPRConsentManager::Initialize and compare the calls noted by a recording module. They also look
 * at whether the manager is registered with ManagersBehaviour. The recorded calls are static and
 * are cleared by the fixture for each test.
 */
#include "Managers/NotificationManager/NotificationManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/Core/ManagerModuleCache.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/NotificationManager/DummyNotificationModule.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"

namespace {

using namespace Velunor;
using Lines = std::vector<std::string>;

class RecordingNotificationModule : public NotificationModule {
 public:
  // Static because the manager creates the module from its type. OnResume and OnQuit leave no
  // entry, so their absence from the list proves nothing.
  static inline Lines calls;
  void OnInitialize() override { calls.push_back("OnInitialize"); }
  void OnPause() override { calls.push_back("OnPause"); }
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool status) override {
    calls.push_back(status ? "SetPrivacyStatus(true)" : "SetPrivacyStatus(false)");
  }
};

class NotificationManagerTest : public kittest::KitTest {
 protected:
  NotificationManagerTest() { RecordingNotificationModule::calls.clear(); }
  // Looks for the same object by address, not for one of the same type.
  static bool Registered(CallbackObject* object) {
    const auto& list = ManagersBehaviour::CallbackObjects();
    return std::find(list.begin(), list.end(), object) != list.end();
  }
};

TEST_F(NotificationManagerTest, NothingStartsBeforeTheDecision) {
  // The answer must be stored before consent starts up, which then uses it without a new answer:
  // Rejected reaches the module below as SetPrivacyStatus(false).
  SaveConsentAnswer(PrivacyStatus::Rejected);
  NotificationManager* manager =
      ModuleManagerBase<NotificationManager,
                        NotificationModule>::Initialize<RecordingNotificationModule>();
  EXPECT_TRUE(RecordingNotificationModule::calls.empty());
  EXPECT_FALSE(ManagerModuleCache::IsInitialized(typeid(RecordingNotificationModule)));
  // Before the decision the manager is not in the callback list either; it joins when consent
  // starts up.
  EXPECT_FALSE(Registered(manager));

  GDPRConsentManager::Initialize();
  EXPECT_EQ(RecordingNotificationModule::calls, (Lines{"OnInitialize", "SetPrivacyStatus(false)"}));
  EXPECT_TRUE(Registered(manager));
}

TEST_F(NotificationManagerTest, StartedAfterTheDecisionItInitialisesInsideInitialize) {
  GDPRConsentManager::Initialize();
  NotificationManager* manager =
      ModuleManagerBase<NotificationManager,
                        NotificationModule>::Initialize<RecordingNotificationModule>();
  // Both calls have been made by the time Initialize returns, with no frame run in between.
  EXPECT_EQ(RecordingNotificationModule::calls, (Lines{"OnInitialize", "SetPrivacyStatus(true)"}));
  EXPECT_TRUE(Registered(manager));
  // Sent through the engine's runtime, so this covers the whole path from an application pause to
  // the module, which registration makes possible.
  engine().runtime().sendApplicationPause(true);
  EXPECT_EQ(RecordingNotificationModule::calls.back(), "OnPause");
}

TEST_F(NotificationManagerTest, TheDummyModuleTakesTheDecisionQuietly) {
  GDPRConsentManager::Initialize();
  auto* manager = ModuleManagerBase<NotificationManager,
                                    NotificationModule>::Initialize<DummyNotificationModule>();
  EXPECT_TRUE(ManagerModuleCache::IsInitialized(typeid(DummyNotificationModule)));
  EXPECT_NE(manager->GetModule<DummyNotificationModule>(), nullptr);
}

}  // namespace
