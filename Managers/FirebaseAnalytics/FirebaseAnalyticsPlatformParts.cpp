#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlatformParts.h"

#include "Managers/AnalyticsManager/AnalyticsPlatformParts.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin_Stub.h"

namespace Velunor {

std::unique_ptr<FirebaseAnalyticsPlugin> CreateFirebaseAnalyticsPlugin() {
  FallsBackToStub("FirebaseAnalyticsPlugin");
  return std::make_unique<FirebaseAnalyticsPlugin_Stub>();
}

}  // namespace Velunor
