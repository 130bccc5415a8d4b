/*
 * Logs each request at debug level and drops it; the callback is tested only for being empty,
 * which picks "registered" or "cleared".
 */
#include "Managers/TrackingManager/AdjustPlugin_Stub.h"

#include <spdlog/spdlog.h>

namespace Velunor {

void AdjustPlugin_Stub::SetOnConversion(TrackingModule::ConversionCallback onConversion) {
  spdlog::debug("Adjust (stub): attribution listener {}; no attribution will come",
                onConversion ? "registered" : "cleared");
}

void AdjustPlugin_Stub::SetPrivacyStatus(bool status) {
  spdlog::debug("Adjust (stub): tracking {}", status ? "enabled" : "disabled");
}

}  // namespace Velunor
