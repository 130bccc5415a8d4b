// The Android kinds make the MAX ads and consent parts on the Java bridge.
#include <gtest/gtest.h>

#include "Managers/AdManager/MAXAds/MAXAdsPlatformParts.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Android.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Android.h"
#include "Managers/GDPRConsentManager/GDPRConsentPlatformParts.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Android.h"
#include "engine/core/Log.h"
#include "tests/android/Managers/AndroidAdsTest.h"

namespace {

using PlatformPartsAndroidTest = AndroidAdsTest;

// Asks each platform factory for its part under both Android kinds and checks the concrete type,
// so that the simulation runs the same bridge code as a device.
TEST_F(PlatformPartsAndroidTest, BothAndroidKindsGetTheAndroidParts) {
  for (const auto kind : {Velunor::Platform::Kind::AndroidSim, Velunor::Platform::Kind::Android}) {
    SCOPED_TRACE(std::string(Velunor::ToString(kind)));
    Velunor::Platform::Set(kind);
    // A new capture for each kind, opened before the factories run, keeps the messages of one kind
    // from counting against the other.
    engine::LogCapture log;
    EXPECT_NE(dynamic_cast<Velunor::MAXAdsPlugin_Android*>(Velunor::CreateMAXAdsPlugin().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<Velunor::MAXAdsInitializerPlugin_Android*>(
                  Velunor::CreateMAXAdsInitializerPlugin().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<Velunor::GDPRConsentMAXAdsPlugin_Android*>(
                  Velunor::CreateGDPRConsentMAXAdsPlugin().get()),
              nullptr);
    // Checked after all three factories have run, so a single fallback message from one of them
    // fails the kind.
    EXPECT_FALSE(log.contains("using the stub"));
  }
}

}  // namespace
