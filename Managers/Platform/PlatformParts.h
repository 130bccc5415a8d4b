#pragma once
// One factory per kind of platform part. Each makes the part for Platform::Current(): the
// stub on Desktop. Callers only ever use these, so the Android parts slot in here without
// any caller changing. Until they exist, Android falls back to the stub with an error.
#include <memory>

namespace Velunor {

class MAXAdsPlugin;
class MAXAdsInitializerPlugin;
class GDPRConsentMAXAdsPlugin;

std::unique_ptr<MAXAdsPlugin> CreateMAXAdsPlugin();
std::unique_ptr<MAXAdsInitializerPlugin> CreateMAXAdsInitializerPlugin();
std::unique_ptr<GDPRConsentMAXAdsPlugin> CreateGDPRConsentMAXAdsPlugin();

}  // namespace Velunor
