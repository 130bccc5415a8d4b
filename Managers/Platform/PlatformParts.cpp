/*
 * Picks the implementation of the three MAX plugins by one rule: a test's factory first, then the
 * Android part where the platform uses Android parts, and otherwise the stub. Nothing is cached,
 * so a change of factories affects later calls only, and parts already handed out stay as they
 * are.
 */
#include "Managers/Platform/PlatformParts.h"

#include <utility>

#include "Managers/AdManager/MAXAds/MAXAdsInitializerPlugin_Android.h"
#include "Managers/AdManager/MAXAds/MAXAdsInitializerPlugin_Stub.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Android.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Stub.h"
#include "Managers/Core/KitReset.h"
#include "Managers/Core/KitTestSupport.h"
#include "Managers/Core/Platform.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Android.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Stub.h"

namespace Velunor {
namespace {

// The lambda puts back a set of empty factories, which leaves the choice to the platform again.
PlatformPartFactories& overrides() {
  return KitStatic<PlatformPartFactories>([](auto& state) { state = PlatformPartFactories{}; });
}

}  // namespace

// Replaces the whole set, not single entries: a factory left empty here also drops an earlier
// override for that part.
void OverridePlatformPartsForTests(PlatformPartFactories factories) {
  overrides() = std::move(factories);
}

std::unique_ptr<MAXAdsPlugin> CreateMAXAdsPlugin() {
  // An override's result is returned as it is; a null part from it does not fall through to the
  // platform's choice.
  if (overrides().maxAdsPlugin) return overrides().maxAdsPlugin();
  if (Platform::UsesAndroidParts()) return std::make_unique<MAXAdsPlugin_Android>();
  return std::make_unique<MAXAdsPlugin_Stub>();
}

std::unique_ptr<MAXAdsInitializerPlugin> CreateMAXAdsInitializerPlugin() {
  if (overrides().maxAdsInitializerPlugin) return overrides().maxAdsInitializerPlugin();
  if (Platform::UsesAndroidParts()) return std::make_unique<MAXAdsInitializerPlugin_Android>();
  return std::make_unique<MAXAdsInitializerPlugin_Stub>();
}

std::unique_ptr<GDPRConsentMAXAdsPlugin> CreateGDPRConsentMAXAdsPlugin() {
  if (overrides().gdprConsentMAXAdsPlugin) return overrides().gdprConsentMAXAdsPlugin();
  if (Platform::UsesAndroidParts()) return std::make_unique<GDPRConsentMAXAdsPlugin_Android>();
  return std::make_unique<GDPRConsentMAXAdsPlugin_Stub>();
}

}  // namespace Velunor
