// The tracking manager with the Adjust module on its Android part, against the Adjust and
// kit activity doubles.
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/TrackingManager/AdjustModule.h"
#include "Managers/TrackingManager/AdjustPlatformParts.h"
#include "Managers/TrackingManager/AdjustPlugin_Android.h"
#include "Managers/TrackingManager/TrackingManager.h"
#include "tests/android/Managers/AndroidKitTest.h"

namespace {

using namespace Velunor;
using androidkit::JavaClass;
using androidkit::Lines;
using androidkit::TakeCalls;

// Each test saves a consent answer, calls StartTracking, then initializes GDPRConsentManager,
// which is the step that delivers the decision. What Adjust received is read through AdjustCalls,
// and what subscribers received through heard().
class AdjustAndroidTest : public androidkit::AndroidKitTest {
 protected:
  AdjustAndroidTest() { MarkInstallRecorded(); }

  static TrackingManager* StartTracking() {
    return MultiModuleManagerBase<TrackingManager, TrackingModule>::Initialize<AdjustModule>();
  }
  // The entries are beginnings of call texts: "AdjustActivity.register" picks up the full
  // registerOnAttributionChangedListener call.
  static Lines AdjustCalls() { return TakeCalls({"Adjust.setEnabled", "AdjustActivity.register"}); }
  // Adjust reports an attribution on a thread of its own.
  static void Attribute(const std::string& network) {
    // Tests read heard() straight after this with no wait of their own, so the call must not
    // return before the named thread has delivered the attribution.
    JavaClass("testsupport.Threads")
        .CallStatic("invokeStatic", std::string("adjust-attribution"),
                    std::string("com.adjust.sdk.Adjust"), std::string("fireAttributionChanged"),
                    engine::android::JavaObject::Box(network));
  }

  // Subscribers' record: the network and whether it came on the engine's main thread.
  void Heard(const std::string& who, const std::string& network) {
    // Runs on Adjust's thread while the test thread owns the fixture, so every access to heard_
    // takes the lock.
    std::lock_guard lock(mutex_);
    // "Organic" heard by "early" off the main thread becomes "early:Organic@other".
    heard_.push_back(who + ":" + network + (engine::IsMainThread() ? "@main" : "@other"));
  }
  // Returns a copy, so the caller can compare it after the lock is released.
  Lines heard() {
    std::lock_guard lock(mutex_);
    return heard_;
  }

 private:
  std::mutex mutex_;
  Lines heard_;
};

TEST(AdjustAndroidFactoryTest, TheAndroidModesGetTheAndroidPart) {
  // This test has no fixture, so it makes sure of the JVM itself.
  ASSERT_TRUE(engine::android::testing::EnsureJvm());
  ResetKitForTests();
  Platform::Set(Platform::Kind::AndroidSim);
  EXPECT_NE(dynamic_cast<AdjustPlugin_Android*>(CreateAdjustPlugin().get()), nullptr);
  Platform::Set(Platform::Kind::Desktop);
  EXPECT_EQ(dynamic_cast<AdjustPlugin_Android*>(CreateAdjustPlugin().get()), nullptr);
  ResetKitForTests();
}

TEST_F(AdjustAndroidTest, TrackingFollowsTheDecisionAndTheListenerIsRegisteredOnce) {
  for (const bool consent : {false, true}) {
    SCOPED_TRACE(consent ? "consented" : "refused");
    ResetKitForTests();
    // Both rounds expect a registeredCount of 1, so the Java doubles must forget the first round's
    // registration as well as the C++ side.
    JavaClass("testsupport.Reset").CallStatic("all");
    Platform::Set(Platform::Kind::AndroidSim);
    SaveConsentAnswer(consent ? PrivacyStatus::Allowed : PrivacyStatus::Rejected);
    StartTracking();
    EXPECT_EQ(AdjustCalls(), Lines{}) << "nothing reaches Adjust before the decision";
    GDPRConsentManager::Initialize();
    // The whole list is compared, so order counts: setEnabled comes before the registration, and
    // the listener is registered even after a refusal.
    EXPECT_EQ(AdjustCalls(),
              (Lines{consent ? "Adjust.setEnabled(true)" : "Adjust.setEnabled(false)",
                     "AdjustActivity.registerOnAttributionChangedListener("
                     "AdjustAttributionChangedListener)"}));
    EXPECT_EQ(JavaClass("com.adjust.sdk.Adjust").CallStatic<bool>("enabled"), consent);
    EXPECT_EQ(
        JavaClass("com.velunor.kit.adjust.AdjustActivity").CallStatic<int32_t>("registeredCount"),
        1);
  }
}

TEST_F(AdjustAndroidTest, AnAttributionFromAnotherThreadReachesTheSubscribersOfTheDecision) {
  SaveConsentAnswer(PrivacyStatus::Allowed);
  TrackingManager* tracking = StartTracking();
  // Must come before GDPRConsentManager::Initialize, because the decision fixes which subscribers
  // hear attributions.
  tracking->OnConversion.Subscribe([this](const std::string& n) { Heard("early", n); });
  GDPRConsentManager::Initialize();
  tracking->OnConversion.Subscribe([this](const std::string& n) { Heard("late", n); });

  // Two attributions show that the captured subscribers stay in use after the first one.
  Attribute("Organic");
  Attribute("Facebook Installs");
  // On Adjust's thread, not the main one; the late subscriber is not in the captured set.
  EXPECT_EQ(heard(), (Lines{"early:Organic@other", "early:Facebook Installs@other"}));
}

}  // namespace
