#include "Managers/Platform/PlatformParts.h"

#include <spdlog/spdlog.h>

#include "Managers/AdManager/MAXAds/MAXAdsInitializerPlugin_Stub.h"
#include "Managers/Core/Platform.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Stub.h"

namespace Velunor {
namespace {

// True when the stub stands in for a missing Android part.
bool fallsBackToStub(const char* part) {
  if (Platform::Current() != Platform::Kind::Android) return false;
  spdlog::error("{}: this build has no Android part; using the stub", part);
  return true;
}

}  // namespace

std::unique_ptr<MAXAdsInitializerPlugin> CreateMAXAdsInitializerPlugin() {
  fallsBackToStub("MAXAdsInitializerPlugin");
  return std::make_unique<MAXAdsInitializerPlugin_Stub>();
}

std::unique_ptr<GDPRConsentMAXAdsPlugin> CreateGDPRConsentMAXAdsPlugin() {
  fallsBackToStub("GDPRConsentMAXAdsPlugin");
  return std::make_unique<GDPRConsentMAXAdsPlugin_Stub>();
}

}  // namespace Velunor
