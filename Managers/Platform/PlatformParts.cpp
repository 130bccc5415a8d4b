#include "Managers/Platform/PlatformParts.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/AdManager/MAXAds/MAXAdsInitializerPlugin_Stub.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Stub.h"
#include "Managers/Core/KitReset.h"
#include "Managers/Core/KitTestSupport.h"
#include "Managers/Core/Platform.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Stub.h"

namespace Velunor {
namespace {

PlatformPartFactories& overrides() {
  return KitStatic<PlatformPartFactories>([](auto& state) { state = PlatformPartFactories{}; });
}

// True when the stub stands in for a missing Android part.
bool fallsBackToStub(const char* part) {
  if (!Platform::UsesAndroidParts()) return false;
  spdlog::error("{}: this build has no Android part; using the stub", part);
  return true;
}

}  // namespace

void OverridePlatformPartsForTests(PlatformPartFactories factories) {
  overrides() = std::move(factories);
}

std::unique_ptr<MAXAdsPlugin> CreateMAXAdsPlugin() {
  if (overrides().maxAdsPlugin) return overrides().maxAdsPlugin();
  fallsBackToStub("MAXAdsPlugin");
  return std::make_unique<MAXAdsPlugin_Stub>();
}

std::unique_ptr<MAXAdsInitializerPlugin> CreateMAXAdsInitializerPlugin() {
  if (overrides().maxAdsInitializerPlugin) return overrides().maxAdsInitializerPlugin();
  fallsBackToStub("MAXAdsInitializerPlugin");
  return std::make_unique<MAXAdsInitializerPlugin_Stub>();
}

std::unique_ptr<GDPRConsentMAXAdsPlugin> CreateGDPRConsentMAXAdsPlugin() {
  if (overrides().gdprConsentMAXAdsPlugin) return overrides().gdprConsentMAXAdsPlugin();
  fallsBackToStub("GDPRConsentMAXAdsPlugin");
  return std::make_unique<GDPRConsentMAXAdsPlugin_Stub>();
}

}  // namespace Velunor
