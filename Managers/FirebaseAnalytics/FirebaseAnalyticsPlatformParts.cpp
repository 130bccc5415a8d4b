/*
 * Each call makes a new plugin owned by the caller, chosen by the platform kind set at that
 * moment.
 */
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlatformParts.h"

#include "Managers/Core/Platform.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin_Android.h"
#include "Managers/FirebaseAnalytics/FirebaseAnalyticsPlugin_Stub.h"

namespace Velunor {

std::unique_ptr<FirebaseAnalyticsPlugin> CreateFirebaseAnalyticsPlugin() {
  if (Platform::UsesAndroidParts()) return std::make_unique<FirebaseAnalyticsPlugin_Android>();
  return std::make_unique<FirebaseAnalyticsPlugin_Stub>();
}

}  // namespace Velunor
