// The consent decision on Android: the SDK reports the user in the EEA, AppLovin's dialog
// shows, and its dismissal (on the SDK's thread) decides for the managers on the main thread.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Android.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "tests/android/Managers/AndroidAdsTest.h"

namespace {

using Velunor::GDPRConsentManager;

class GDPRConsentAndroidTest : public AndroidAdsTest {
 protected:
  static JavaObject Sdk() {
    return JavaClass("com.applovin.sdk.AppLovinSdk").CallStatic<JavaObject>("instance");
  }
  static JavaObject UserService() { return Sdk().Call<JavaObject>("userService"); }
  // Registers a manager-like callback that records the decision and its thread.
  void RegisterManager() {
    GDPRConsentManager::RegisterConsentedCallback([this](bool consented) {
      decisions.push_back(consented);
      onMain = onMain && engine::IsMainThread();
    });
  }
  std::vector<bool> decisions;
  bool onMain = true;
};

TEST_F(GDPRConsentAndroidTest, InTheEEAWithNoSavedAnswerTheDialogDecidesAndIsSaved) {
  for (const bool consent : {true, false}) {
    SCOPED_TRACE(consent ? "consented" : "refused");
    Velunor::ResetKitForTests();
    JavaClass("testsupport.Reset").CallStatic<void>("all");
    Velunor::Platform::Set(Velunor::Platform::Kind::AndroidSim);
    env().prefs().DeleteAll();
    env().prefs().Save();
    decisions.clear();

    RegisterManager();
    GDPRConsentManager::Initialize();
    FireOn("sdk", Sdk(), "fireSdkInitialized", JavaObject::Box(std::string("APPLIES")));
    EXPECT_FALSE(UserService().Call<bool>("isConsentDialogShowing"));  // not before the frame
    RunFrame();
    ASSERT_TRUE(UserService().Call<bool>("isConsentDialogShowing"));
    EXPECT_EQ(Count("AppLovinUserService.showConsentDialog(Activity, "
                    "AppLovinUserService.OnConsentDialogDismissListener)"),
              1);
    EXPECT_TRUE(decisions.empty());

    ClearCalls();
    FireOn("sdk", UserService(), "fireConsentDialogDismissed", JavaObject::Box(consent));
    // The answer is read on the SDK's thread; the decision waits for the main thread.
    EXPECT_EQ(ThreadOf("AppLovinPrivacySettings.hasUserConsent(Activity)"), "sdk");
    EXPECT_TRUE(decisions.empty());
    RunFrame();
    EXPECT_EQ(decisions, std::vector<bool>{consent});
    EXPECT_TRUE(onMain);
    EXPECT_EQ(env().StoredInt(GDPRConsentManager::PREF_KEY), consent ? 1 : 2);

    // A second dismissal of the same dialog changes nothing.
    ClearCalls();
    FireOn("sdk", UserService(), "fireConsentDialogDismissed", JavaObject::Box(!consent));
    RunFrame();
    EXPECT_EQ(Count("AppLovinPrivacySettings.hasUserConsent"), 0);
    EXPECT_EQ(decisions, std::vector<bool>{consent});
    EXPECT_EQ(env().StoredInt(GDPRConsentManager::PREF_KEY), consent ? 1 : 2);
  }
}

TEST_F(GDPRConsentAndroidTest, OutsideTheEEAOrWithASavedAnswerNoDialogShows) {
  RegisterManager();
  GDPRConsentManager::Initialize();
  FireOn("sdk", Sdk(), "fireSdkInitialized", JavaObject::Box(std::string("DOES_NOT_APPLY")));
  RunFrame();
  EXPECT_EQ(decisions, std::vector<bool>{true});
  EXPECT_EQ(UserService().Call<int32_t>("shownCount"), 0);

  Velunor::ResetKitForTests();
  JavaClass("testsupport.Reset").CallStatic<void>("all");
  Velunor::Platform::Set(Velunor::Platform::Kind::AndroidSim);
  env().prefs().SetInt(GDPRConsentManager::PREF_KEY, 2);
  env().prefs().Save();
  decisions.clear();
  RegisterManager();
  GDPRConsentManager::Initialize();
  EXPECT_EQ(decisions, std::vector<bool>{false});  // at once, the SDK still starting
  EXPECT_EQ(Sdk().Call<int32_t>("initializeCount"), 1);
  FireOn("sdk", Sdk(), "fireSdkInitialized", JavaObject::Box(std::string("APPLIES")));
  RunFrame();
  EXPECT_EQ(UserService().Call<int32_t>("shownCount"), 0);
}

}  // namespace
