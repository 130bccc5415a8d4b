// Remote configuration on its Android parts: Firebase Remote Config and the AppLovin variable
// service doubles, with the doubles' clock driving the main looper's delayed posts.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Stub.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfig.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin_Android.h"
#include "Managers/RemoteConfig/MAXRemoteConfig.h"
#include "Managers/RemoteConfig/MAXRemoteConfigPlugin_Android.h"
#include "Managers/RemoteConfig/RemoteConfigPlatformParts.h"
#include "tests/android/Managers/AndroidKitTest.h"
#include "tests/support/KitTestSupport.h"

namespace {

using namespace Velunor;
using androidkit::AdvanceAndroidClock;
using androidkit::JavaClass;
using androidkit::JavaObject;
using androidkit::Lines;
using androidkit::TakeCalls;

// Plays the SDK side of two remote configuration sources and checks what the kit makes of it. For
// Firebase, a test completes the fetch and the activation by hand on a separate thread, then moves
// the doubles' clock so that the kit's delayed posts notice the result; completion is announced
// only in a later engine frame. For AppLovin there is no polling: the service fires an update
// listener, and the keys reach subscribers on the SDK's own thread. The doubles hold fetched
// values as text, which the typed getters convert.
JavaObject RemoteConfigDouble() {
  return JavaClass("com.google.firebase.remoteconfig.FirebaseRemoteConfig")
      .CallStatic<JavaObject>("instance");
}

// The SDK completes a task on a thread of its own.
void OnSdkThread(const JavaObject& target, const char* method, bool success) {
  // The calling test waits for this thread to finish, so checks that follow see the effects of the
  // completion.
  JavaClass("testsupport.Threads")
      .CallStatic("invoke", std::string("firebase-sdk"), target, std::string(method),
                  JavaObject::Box(success));
}

class FirebaseRemoteConfigAndroidTest : public androidkit::AndroidKitTest {
 protected:
  FirebaseRemoteConfigAndroidTest() { MarkInstallRecorded(); }

  void Start(RemoteConfigDefaults& defaults) {
    // The instance is used only after Initialize; subscribing this late misses nothing, as a fetch
    // completes only when a test says so.
    FirebaseRemoteConfig::Initialize(defaults);
    FirebaseRemoteConfig::Instance()->OnFetchComplete.Subscribe(
        [this] { completions_.push_back(engine::IsMainThread() ? "main" : "other"); });
  }
  static int32_t Fetches() { return RemoteConfigDouble().Call<int32_t>("fetchCount"); }
  // Reading the delays empties the whole log, so each call reports only the posts made since the
  // previous read.
  static Lines Delays() { return TakeCalls({"Handler.postDelayed"}); }

  std::vector<std::string> completions_;
};

TEST(FirebaseRemoteConfigAndroidFactoryTest, TheAndroidModesGetTheAndroidParts) {
  ASSERT_TRUE(engine::android::testing::EnsureJvm());
  ResetKitForTests();
  Platform::Set(Platform::Kind::AndroidSim);
  EXPECT_NE(
      dynamic_cast<FirebaseRemoteConfigPlugin_Android*>(CreateFirebaseRemoteConfigPlugin().get()),
      nullptr);
  EXPECT_NE(dynamic_cast<MAXRemoteConfigPlugin_Android*>(CreateMAXRemoteConfigPlugin().get()),
            nullptr);
  ResetKitForTests();
}

TEST_F(FirebaseRemoteConfigAndroidTest, DefaultsAreInstalledAsJavaObjectsOfTheirKindThenFetched) {
  RemoteConfigDefaults defaults{{"count", int32_t{7}}, {"big", int64_t{1099511627776}},
                                {"ratio", 0.25},       {"on", true},
                                {"name", "river"},     {"half", 0.5f}};
  Start(defaults);
  const JavaObject sdk = RemoteConfigDouble();
  // Integers of both widths become Long, while a float becomes text, unlike a double. The
  // ab_pattern keys are not among the defaults given above, yet they are installed as empty
  // strings.
  const struct {
    const char* key;
    const char* installed;
  } cases[] = {
      {"count", "java.lang.Long:7"},        {"big", "java.lang.Long:1099511627776"},
      {"ratio", "java.lang.Double:0.25"},   {"on", "java.lang.Boolean:true"},
      {"name", "java.lang.String:river"},   {"half", "java.lang.String:0.5"},
      {"ab_pattern1", "java.lang.String:"}, {"ab_pattern5", "java.lang.String:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(sdk.Call<std::string>("describeDefault", std::string(c.key)), c.installed);
  }
  EXPECT_EQ(
      TakeCalls({"FirebaseRemoteConfig.setDefaults", "FirebaseRemoteConfig.fetch"}),
      (Lines{"FirebaseRemoteConfig.setDefaults(HashMap)", "FirebaseRemoteConfig.fetch(86400)"}));
  // Getters read the installed defaults until values are fetched.
  FirebaseRemoteConfig& config = *FirebaseRemoteConfig::Instance();
  EXPECT_EQ(config.GetLong("count"), 7);
  EXPECT_EQ(config.GetDouble("ratio"), 0.25);
  EXPECT_TRUE(config.GetBool("on"));
  EXPECT_EQ(config.GetString("name"), "river");
}

TEST_F(FirebaseRemoteConfigAndroidTest, AFailedFetchOrActivationFetchesAgainAfter2000Ms) {
  RemoteConfigDefaults defaults;
  Start(defaults);
  const JavaObject sdk = RemoteConfigDouble();
  ASSERT_EQ(Fetches(), 1);
  TakeCalls();

  OnSdkThread(sdk, "completeFetch", false);
  EXPECT_EQ(Delays(), Lines{"Handler.postDelayed(Runnable, 2000)"});
  // 1999 ms and then 1 ms pin the retry to exactly 2000 ms after the failure.
  AdvanceAndroidClock(1999);
  EXPECT_EQ(Fetches(), 1);
  AdvanceAndroidClock(1);
  EXPECT_EQ(Fetches(), 2);

  // This time the fetch works but its activation fails: again a fetch 2 s later.
  OnSdkThread(sdk, "completeFetch", true);
  // This runs the first activation poll, which finds the task still unfinished and posts the next
  // poll for 1000 ms later.
  AdvanceAndroidClock(200);
  OnSdkThread(sdk, "completeActivate", false);
  // The failure is noticed only by the poll at the end of this second, which then posts the retry;
  // hence still two fetches here and the third after another 2000 ms.
  AdvanceAndroidClock(1000);
  EXPECT_EQ(Fetches(), 2);
  AdvanceAndroidClock(2000);
  EXPECT_EQ(Fetches(), 3);
  // Frames are run so that an announcement queued for the main thread would have had its chance to
  // appear.
  engine().runFrames(2);
  EXPECT_TRUE(completions_.empty()) << "failures are not announced";
}

TEST_F(FirebaseRemoteConfigAndroidTest, ActivationIsPolledAfter200MsThenEverySecond) {
  // The answer is saved before the consent manager starts, so analytics is already allowed when
  // the fetched pattern is reported as a user property.
  SaveConsentAnswer(PrivacyStatus::Allowed);
  GDPRConsentManager::Initialize();
  MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<kittest::RecordingModule>();
  RemoteConfigDefaults defaults;
  Start(defaults);
  const JavaObject sdk = RemoteConfigDouble();
  sdk.Call("setFetchedValue", std::string("ab_pattern2"), std::string("B"));
  // This is 2^32 + 1, chosen so that the long and int getters give different results below.
  sdk.Call("setFetchedValue", std::string("big"), std::string("4294967297"));
  TakeCalls();

  OnSdkThread(sdk, "completeFetch", true);
  // A successful fetch starts the activation at once; only its result is polled for.
  EXPECT_EQ(sdk.Call<int32_t>("activateCount"), 1);
  // Three polls: 200 ms, then 1000 ms twice; the activation completes before the third.
  AdvanceAndroidClock(200);
  AdvanceAndroidClock(1000);
  OnSdkThread(sdk, "completeActivate", true);
  // The activation finished at 1200 ms, but the next poll is due at 200 + 1000 + 1000 = 2200 ms.
  // This step stops at 2199 ms, so nothing can have been noticed yet.
  AdvanceAndroidClock(999);
  EXPECT_TRUE(completions_.empty());
  AdvanceAndroidClock(1);
  EXPECT_EQ(Delays(),
            (Lines{"Handler.postDelayed(Runnable, 200)", "Handler.postDelayed(Runnable, 1000)",
                   "Handler.postDelayed(Runnable, 1000)"}));
  EXPECT_TRUE(completions_.empty()) << "announced on the engine's main thread, in a frame";
  engine().runFrame();
  EXPECT_EQ(completions_, Lines{"main"});
  EXPECT_EQ(Fetches(), 1) << "a completed fetch is not repeated";
  // Polling ends with the success: a post left over here would mean another poll or fetch later.
  EXPECT_EQ(JavaClass("testsupport.Clock").CallStatic<int32_t>("pendingCount"), 0);

  const Lines log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "1:SetUserProperty(ab_pattern2,B)"), log.end());
  EXPECT_TRUE(FirebaseRemoteConfig::Instance()->IsFetchedRemoteData());
  EXPECT_EQ(FirebaseRemoteConfig::Instance()->GetLong("big"), 4294967297);
  // 4294967297 - 4294967296 leaves 1: the int getter wraps and does not clamp or fall back.
  EXPECT_EQ(FirebaseRemoteConfig::Instance()->GetInt("big"), 1) << "the low 32 bits";
}

class MAXRemoteConfigAndroidTest : public androidkit::AndroidKitTest {
 protected:
  static JavaObject VariableService() {
    return JavaClass("com.applovin.sdk.AppLovinSdk")
        .CallStatic<JavaObject>("instance")
        .Call<JavaObject>("getVariableService");
  }
};

TEST_F(MAXRemoteConfigAndroidTest, UpdatesFromTheSdkThreadCarryTheBundlesKeys) {
  // The plugin is used without MAXRemoteConfig around it, so the wait for a ready SDK does not
  // apply here.
  MAXRemoteConfigPlugin_Android plugin;
  // The subscriber runs on the SDK's thread while the test reads on its own, so both take this
  // lock.
  std::mutex mutex;
  std::vector<std::string> updates;
  plugin.OnVariableUpdate.Subscribe([&](const std::vector<std::string>& keys) {
    std::string line = engine::IsMainThread() ? "main:" : "other:";
    for (const std::string& k : keys) line += k + ";";
    std::lock_guard lock(mutex);
    updates.push_back(line);
  });
  // The listener has to be set before loading, or an update that arrives early would be lost.
  plugin.LoadVariables();
  EXPECT_EQ(TakeCalls({"AppLovinVariableService."}),
            (Lines{"AppLovinVariableService.setOnVariablesUpdateListener("
                   "AppLovinVariableService.OnVariablesUpdateListener)",
                   "AppLovinVariableService.loadVariables()"}));

  const JavaObject service = VariableService();
  service.Call("setVariable", std::string("lives"), std::string("12"));
  service.Call("setVariable", std::string("hard_mode"), std::string("TRUE"));
  JavaClass("testsupport.Threads")
      .CallStatic("invoke", std::string("applovin-sdk"), service,
                  std::string("fireVariablesUpdate"));
  std::vector<std::string> got;
  {
    std::lock_guard lock(mutex);
    got = updates;
  }
  // The "other:" prefix shows that the plugin passes an update on without moving it to the main
  // thread, so subscribers must do their own locking.
  EXPECT_EQ(got, std::vector<std::string>{"other:lives;hard_mode;"});

  EXPECT_EQ(plugin.GetStringVariable("lives", "5"), "12");
  EXPECT_EQ(plugin.GetStringVariable("missing", "5"), "5");
  // The service holds the text "TRUE", so upper case must count as true.
  EXPECT_TRUE(plugin.GetBoolVariable("hard_mode", false));
  // The fallback is true here so that a plain false for a missing key would be caught.
  EXPECT_TRUE(plugin.GetBoolVariable("missing", true));
  // The fallback travels to the Java service as the second argument, so it is the service that
  // answers with it.
  EXPECT_EQ(TakeCalls({"AppLovinVariableService.getString(\"lives\""}),
            Lines{"AppLovinVariableService.getString(\"lives\", \"5\")"});
}

TEST_F(MAXRemoteConfigAndroidTest, TheKitAsksTheServiceOnlyOnceTheSdkIsReady) {
  // The SDK's readiness is not under test here: the stub initializer reports at once.
  OverridePlatformPartsForTests(
      {.maxAdsInitializerPlugin = [] { return std::make_unique<MAXAdsInitializerPlugin_Stub>(); }});
  MAXRemoteConfig::Initialize();  // the Android part, from the factory
  MAXRemoteConfig& config = *MAXRemoteConfig::Instance();
  const JavaObject service = VariableService();
  service.Call("setVariable", std::string("lives"), std::string("12"));
  service.Call("setVariable", std::string("speed"), std::string("abc"));
  TakeCalls();

  // The service already holds 12, but until the SDK is ready the getter answers with the caller's
  // fallback.
  EXPECT_EQ(config.GetIntVariable("lives", 5), 5);
  config.LoadVariables();
  EXPECT_EQ(TakeCalls({"AppLovinVariableService."}), Lines{}) << "the SDK is not ready yet";

  // The stub reports readiness during this call, so the load must follow with no frame in between,
  // and only once despite the earlier request.
  MAXAdsInitializer::Initialize();
  EXPECT_EQ(TakeCalls({"AppLovinVariableService.loadVariables"}),
            Lines{"AppLovinVariableService.loadVariables()"});
  EXPECT_EQ(config.GetIntVariable("lives", 5), 12);
  EXPECT_EQ(config.GetIntVariable("speed", 5), 5) << "text that is no number";

  std::vector<std::string> keys;
  config.OnVariableUpdate.Subscribe([&](const std::vector<std::string>& k) { keys = k; });
  // Readable values do not count as fetched: the flag changes only when the service reports an
  // update.
  EXPECT_FALSE(config.IsFetchedRemoteData());
  JavaClass("testsupport.Threads")
      .CallStatic("invoke", std::string("applovin-sdk"), service,
                  std::string("fireVariablesUpdate"));
  // No frame is run before this check, so the kit too hands the keys on directly from the SDK's
  // thread.
  EXPECT_EQ(keys, (std::vector<std::string>{"lives", "speed"}));
  EXPECT_TRUE(config.IsFetchedRemoteData());
}

}  // namespace
