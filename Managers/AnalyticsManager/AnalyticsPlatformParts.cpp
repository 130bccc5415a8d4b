#include "Managers/AnalyticsManager/AnalyticsPlatformParts.h"

#include <spdlog/spdlog.h>

#include "Managers/AnalyticsManager/ApplicationInfoPlugin_Stub.h"
#include "Managers/Core/Platform.h"

namespace Velunor {

bool FallsBackToStub(const char* part) {
  if (!Platform::UsesAndroidParts()) return false;
  spdlog::error("{}: this build has no Android part; using the stub", part);
  return true;
}

std::unique_ptr<ApplicationInfoPlugin> CreateApplicationInfoPlugin() {
  FallsBackToStub("ApplicationInfoPlugin");
  return std::make_unique<ApplicationInfoPlugin_Stub>();
}

}  // namespace Velunor
