#pragma once
// The platform parts of SDK initialisation and consent for Platform::Current(), or the
// overrides set through PartOverride<...>.
#include <memory>

namespace Velunor {

class MAXAdsInitializerPlugin;
class GDPRConsentMAXAdsPlugin;

std::unique_ptr<MAXAdsInitializerPlugin> CreateMAXAdsInitializerPlugin();
std::unique_ptr<GDPRConsentMAXAdsPlugin> CreateGDPRConsentMAXAdsPlugin();

}  // namespace Velunor
