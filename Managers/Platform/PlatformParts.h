#pragma once
// One factory per kind of platform part. Each makes the part for Platform::Current(): the
// stub on Desktop, the Android part (on the Java bridge) in both Android kinds. Callers only
// ever use these, so no caller knows which platform it runs on.
#include <memory>

namespace Velunor {

class MAXAdsPlugin;
class MAXAdsInitializerPlugin;
class GDPRConsentMAXAdsPlugin;

std::unique_ptr<MAXAdsPlugin> CreateMAXAdsPlugin();
std::unique_ptr<MAXAdsInitializerPlugin> CreateMAXAdsInitializerPlugin();
std::unique_ptr<GDPRConsentMAXAdsPlugin> CreateGDPRConsentMAXAdsPlugin();

}  // namespace Velunor
