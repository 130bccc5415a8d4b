// The application's version name on Android: the package information of the current
// activity, read through the bridge from the PackageManager double.
#include <string>

#include <gtest/gtest.h>

#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/AnalyticsManager/AnalyticsPlatformParts.h"
#include "Managers/AnalyticsManager/ApplicationInfoPlugin_Android.h"
#include "Managers/AnalyticsManager/ApplicationInfoPlugin_Stub.h"
#include "Managers/Core/MultiModuleManagerBase.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "engine/core/Log.h"
#include "tests/android/Managers/AndroidKitTest.h"

namespace {

using namespace Velunor;
using androidkit::JavaClass;
using androidkit::JavaObject;
using androidkit::Lines;
using androidkit::TakeCalls;

// Read afresh on each call, because a test can replace the current activity.
JavaObject CurrentActivity() {
  return JavaClass("android.app.Activity").GetStatic<JavaObject>("current");
}

void SetVersionName(const std::string& name) {
  CurrentActivity().Call<JavaObject>("packageManager").Call("setVersionNameForTest", name);
}

using ApplicationInfoAndroidTest = androidkit::AndroidKitTest;

// The simulated Android kind must get the real Android part too, not the stub.
TEST_F(ApplicationInfoAndroidTest, BothAndroidKindsGetTheAndroidPartDesktopTheStub) {
  for (const Platform::Kind kind : {Platform::Kind::Android, Platform::Kind::AndroidSim}) {
    Platform::Set(kind);
    EXPECT_NE(dynamic_cast<ApplicationInfoPlugin_Android*>(CreateApplicationInfoPlugin().get()),
              nullptr);
  }
  Platform::Set(Platform::Kind::Desktop);
  EXPECT_NE(dynamic_cast<ApplicationInfoPlugin_Stub*>(CreateApplicationInfoPlugin().get()),
            nullptr);
}

TEST_F(ApplicationInfoAndroidTest, ReadsTheVersionNameOfTheOwnPackageWithFlagsZero) {
  SetVersionName("2.7.1");
  // Throws away the calls recorded so far, so the list below holds only those made by
  // GetVersionName.
  TakeCalls();
  EXPECT_EQ(ApplicationInfoPlugin_Android().GetVersionName(), "2.7.1");
  // The whole list is compared, so an extra or repeated call to either class fails as well. The
  // package name in the last call comes from the activity, and flags 0 ask for no optional
  // details; the version name is filled in without them.
  EXPECT_EQ(TakeCalls({"Activity.", "PackageManager."}),
            (Lines{"Activity.getPackageManager()", "Activity.getPackageName()",
                   "PackageManager.getPackageInfo(\"com.railsketch.game\", 0)"}));
}

// Failures give an empty name (asked again at the next launch) and an error naming the cause.
TEST_F(ApplicationInfoAndroidTest, NoPackageInformationOrNoActivityGivesAnEmptyName) {
  {
    CurrentActivity().Call<JavaObject>("packageManager").Call("setInstalledForTest", false);
    engine::LogCapture log;
    EXPECT_EQ(ApplicationInfoPlugin_Android().GetVersionName(), "");
    EXPECT_TRUE(log.contains("no package information for 'com.railsketch.game'"));
  }
  {
    // This case has to come last: with a null activity, CurrentActivity can no longer reach the
    // package manager.
    JavaClass("android.app.Activity").CallStatic("setCurrent", JavaObject());
    engine::LogCapture log;
    EXPECT_EQ(ApplicationInfoPlugin_Android().GetVersionName(), "");
    EXPECT_TRUE(log.contains("no current activity"));
  }
}

// The version and the consent answer are in place before the managers start, because the stored
// value is checked straight after Initialize, with no frame in between.
TEST_F(ApplicationInfoAndroidTest, TheFirstLaunchStoresAndReportsThePackagesVersion) {
  SetVersionName("3.0.2");
  SaveConsentAnswer(PrivacyStatus::Allowed);
  GDPRConsentManager::Initialize();
  MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<kittest::RecordingModule>();
  EXPECT_EQ(prefs().GetString(AnalyticsManager::kInstallVersionKey), "3.0.2");
  bool reported = false;
  // Searches the whole log, as the start may record other calls around this one.
  for (const std::string& line : Log())
    reported = reported || line == "1:SetUserProperty(install_version,3.0.2)";
  EXPECT_TRUE(reported) << "install_version as the package says, not the desktop "
                        << ApplicationInfoPlugin_Stub::kVersionName;
}

}  // namespace
