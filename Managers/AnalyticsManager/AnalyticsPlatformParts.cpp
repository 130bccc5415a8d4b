/*
 * Chooses at run time which ApplicationInfoPlugin the caller gets and owns. Both implementations
 * are compiled into every build, and each call makes a new object.
 */
#include "Managers/AnalyticsManager/AnalyticsPlatformParts.h"

#include "Managers/AnalyticsManager/ApplicationInfoPlugin_Android.h"
#include "Managers/AnalyticsManager/ApplicationInfoPlugin_Stub.h"
#include "Managers/Core/Platform.h"

namespace Velunor {

std::unique_ptr<ApplicationInfoPlugin> CreateApplicationInfoPlugin() {
  if (Platform::UsesAndroidParts()) return std::make_unique<ApplicationInfoPlugin_Android>();
  return std::make_unique<ApplicationInfoPlugin_Stub>();
}

}  // namespace Velunor
