#include "Managers/FirebaseAnalytics/Firebase.h"

#include <atomic>

#include <spdlog/spdlog.h>

#include "Managers/Core/KitReset.h"

namespace Velunor {
namespace {

std::atomic<bool>& initialized() {
  static std::atomic<bool>* flag = [] {
    auto* created = new std::atomic<bool>(false);
    AddKitResetHook([created] { created->store(false); });
    return created;
  }();
  return *flag;
}

}  // namespace

void Firebase::Initialize() {
  if (initialized().exchange(true)) return;
  spdlog::debug("Firebase: platform set-up done");
}

bool Firebase::IsInitialized() { return initialized().load(); }

}  // namespace Velunor
