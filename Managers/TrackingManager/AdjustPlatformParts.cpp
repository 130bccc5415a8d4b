#include "Managers/TrackingManager/AdjustPlatformParts.h"

#include "Managers/AnalyticsManager/AnalyticsPlatformParts.h"
#include "Managers/TrackingManager/AdjustPlugin_Stub.h"

namespace Velunor {

std::unique_ptr<AdjustPlugin> CreateAdjustPlugin() {
  FallsBackToStub("AdjustPlugin");
  return std::make_unique<AdjustPlugin_Stub>();
}

}  // namespace Velunor
