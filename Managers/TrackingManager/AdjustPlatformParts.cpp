/*
 * Chooses the Android plugin when Platform::UsesAndroidParts() holds and the logging stub
 * otherwise, and gives the caller sole ownership.
 */
#include "Managers/TrackingManager/AdjustPlatformParts.h"

#include "Managers/Core/Platform.h"
#include "Managers/TrackingManager/AdjustPlugin_Android.h"
#include "Managers/TrackingManager/AdjustPlugin_Stub.h"

namespace Velunor {

std::unique_ptr<AdjustPlugin> CreateAdjustPlugin() {
  if (Platform::UsesAndroidParts()) return std::make_unique<AdjustPlugin_Android>();
  return std::make_unique<AdjustPlugin_Stub>();
}

}  // namespace Velunor
