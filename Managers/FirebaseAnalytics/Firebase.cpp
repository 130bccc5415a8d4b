#include "Managers/FirebaseAnalytics/Firebase.h"

#include <atomic>

#include <spdlog/spdlog.h>

#include "Managers/Core/KitReset.h"

namespace Velunor {
namespace {

std::atomic<bool>& initialized() {
  return KitStatic<std::atomic<bool>>([](auto& state) { state.store(false); });
}

}  // namespace

void Firebase::Initialize() {
  if (initialized().exchange(true)) return;
  spdlog::debug("Firebase: platform set-up done");
}

bool Firebase::IsInitialized() { return initialized().load(); }

}  // namespace Velunor
