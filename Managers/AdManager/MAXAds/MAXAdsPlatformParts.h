#pragma once
// The MAX ads module's platform part for Platform::Current(), or the override set through
// PartOverride<MAXAdsPlugin>.
#include <memory>

namespace Velunor {

class MAXAdsPlugin;

std::unique_ptr<MAXAdsPlugin> CreateMAXAdsPlugin();

}  // namespace Velunor
