#pragma once
// Factory of the Adjust platform part for Platform::Current() (the stub on desktop; see
// AnalyticsPlatformParts.h for the rule).
#include <memory>

namespace Velunor {

class AdjustPlugin;

std::unique_ptr<AdjustPlugin> CreateAdjustPlugin();

}  // namespace Velunor
