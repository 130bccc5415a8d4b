/*
 * Chooses the implementation of each SDK-facing part. Both functions follow the same order: an
 * override, then the Android part if the platform uses it, then the stub. The caller owns the
 * result and must keep it if state matters, since a second call does not return the first object.
 */
#include "Managers/GDPRConsentManager/GDPRConsentPlatformParts.h"

#include "Managers/Core/Platform.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Android.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin_Stub.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Android.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin_Stub.h"
#include "Managers/Platform/PlatformParts.h"

namespace Velunor {

std::unique_ptr<MAXAdsInitializerPlugin> CreateMAXAdsInitializerPlugin() {
  // Tried before the platform check, so an override wins on Android too.
  if (auto part = PartOverride<MAXAdsInitializerPlugin>::TryCreate()) return part;
  if (Platform::UsesAndroidParts()) return std::make_unique<MAXAdsInitializerPlugin_Android>();
  return std::make_unique<MAXAdsInitializerPlugin_Stub>();
}

std::unique_ptr<GDPRConsentMAXAdsPlugin> CreateGDPRConsentMAXAdsPlugin() {
  if (auto part = PartOverride<GDPRConsentMAXAdsPlugin>::TryCreate()) return part;
  if (Platform::UsesAndroidParts()) return std::make_unique<GDPRConsentMAXAdsPlugin_Android>();
  return std::make_unique<GDPRConsentMAXAdsPlugin_Stub>();
}

}  // namespace Velunor
