/*
 * Picks the plugin implementation: a registered override comes first, then the Android part where
 * the platform uses Android parts, and otherwise the stub, so the result is not null.
 */
#include "Managers/AdManager/MAXAds/MAXAdsPlatformParts.h"

#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Android.h"
#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Stub.h"
#include "Managers/Core/Platform.h"
#include "Managers/Platform/PlatformParts.h"

namespace Velunor {

std::unique_ptr<MAXAdsPlugin> CreateMAXAdsPlugin() {
  if (auto part = PartOverride<MAXAdsPlugin>::TryCreate()) return part;
  if (Platform::UsesAndroidParts()) return std::make_unique<MAXAdsPlugin_Android>();
  return std::make_unique<MAXAdsPlugin_Stub>();
}

}  // namespace Velunor
