// Starting the AppLovin SDK on Android: the mediation provider, one start, and the EEA
// status read from the configuration the SDK reports on its own thread.
#include <string>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Android.h"
#include "tests/android/Managers/AndroidAdsTest.h"

namespace {

using Velunor::EEAStatus;
using Velunor::MAXAdsInitializer;

// Starts the AppLovin SDK double through the static initializer, then plays the SDK's part by
// firing its initialization callback from a thread named "sdk". The first test stops before that
// callback and sees only the start; the second fires it for each consent dialog state and runs a
// frame to release the waiting work. The initializer is shared static state, so a repeat inside
// one test must reset it.
class MAXAdsInitializerAndroidTest : public AndroidAdsTest {
 protected:
  static JavaObject Sdk() {
    return JavaClass("com.applovin.sdk.AppLovinSdk").CallStatic<JavaObject>("instance");
  }
};

TEST_F(MAXAdsInitializerAndroidTest, TheSDKStartsOnceWithTheMAXProviderSetFirst) {
  ASSERT_NE(dynamic_cast<Velunor::MAXAdsInitializerPlugin_Android*>(&MAXAdsInitializer::Plugin()),
            nullptr);
  MAXAdsInitializer::Initialize();
  MAXAdsInitializer::Initialize();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "AppLovinSdk.getInstance(Activity)",
                             "AppLovinSdk.setMediationProvider(\"max\")",
                             "AppLovinSdk.initializeSdk(AppLovinSdk.SdkInitializationListener)",
                         }));
  EXPECT_EQ(Sdk().Call<int32_t>("initializeCount"), 1);
  EXPECT_EQ(Sdk().Call<std::string>("mediationProvider"),
            JavaClass("com.applovin.sdk.AppLovinMediationProvider").GetStatic<std::string>("MAX"));
  // Having asked for the start is not enough: the flag turns true only with the SDK's callback,
  // which this test does not fire.
  EXPECT_FALSE(MAXAdsInitializer::IsInitialized());
}

TEST_F(MAXAdsInitializerAndroidTest, TheReportedConsentDialogStateGivesTheEEAStatus) {
  const struct {
    const char* state;
    EEAStatus expected;
  } cases[] = {{"APPLIES", EEAStatus::InEEA},
               {"DOES_NOT_APPLY", EEAStatus::OutsideEEA},
               {"UNKNOWN", EEAStatus::Unknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // The kit is reset before the doubles it refers to, and the platform is chosen again before
    // Initialize asks for its plugin.
    Velunor::ResetKitForTests();
    JavaClass("testsupport.Reset").CallStatic<void>("all");
    Velunor::Platform::Set(Velunor::Platform::Kind::AndroidSim);

    bool ranOnMain = false;
    int ran = 0;
    MAXAdsInitializer::Initialize();
    // Registered before the callback fires, so the work has to wait; it captures locals by
    // reference and must run within this iteration.
    MAXAdsInitializer::InvokeAfterInitialize([&] {
      ++ran;
      ranOnMain = engine::IsMainThread();
    });
    FireOn("sdk", Sdk(), "fireSdkInitialized", JavaObject::Box(std::string(c.state)));
    // Known at once on the SDK's thread; the waiting work runs in the next frame.
    EXPECT_TRUE(MAXAdsInitializer::IsInitialized());
    EXPECT_EQ(MAXAdsInitializer::GetEEAStatus(), c.expected);
    EXPECT_EQ(ran, 0);
    RunFrame();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(ranOnMain);
  }
}

}  // namespace
