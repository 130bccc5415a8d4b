// Which platform parts the kit makes.
#include <gtest/gtest.h>

#include "Managers/AdManager/MAXAds/MAXAdsPlatformParts.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Stub.h"
#include "Managers/Core/Platform.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Stub.h"
#include "Managers/GDPRConsentManager/GDPRConsentPlatformParts.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Stub.h"
#include "engine/core/Log.h"
#include "tests/support/KitTestSupport.h"

namespace {

using Velunor::Platform;

// The Android kinds make the Android parts, which need a JVM: tests/android checks them.
TEST(PlatformPartsTest, DesktopGetsTheStubs) {
  // Drops overrides left by an earlier test. The casts below also accept derived classes, so a
  // leftover RecordingStubPlugin would pass as the desktop stub.
  Velunor::ResetKitForTests();
  {
    // Capturing starts before the parts are made, so a message logged while creating them is
    // caught.
    engine::LogCapture log;
    // The temporary owner lives until the end of the full expression, so the raw pointer is valid
    // for the cast; afterwards only the null check remains.
    EXPECT_NE(dynamic_cast<Velunor::MAXAdsPlugin_Stub*>(Velunor::CreateMAXAdsPlugin().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<Velunor::MAXAdsInitializerPlugin_Stub*>(
                  Velunor::CreateMAXAdsInitializerPlugin().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<Velunor::GDPRConsentMAXAdsPlugin_Stub*>(
                  Velunor::CreateGDPRConsentMAXAdsPlugin().get()),
              nullptr);
    EXPECT_FALSE(log.contains("no Android part"));
  }
  Velunor::ResetKitForTests();
  EXPECT_EQ(Platform::Current(), Platform::Kind::Desktop);
}

}  // namespace
