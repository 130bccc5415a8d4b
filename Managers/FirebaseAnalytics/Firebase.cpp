/*
 * A single atomic flag makes the shared set-up run once.
 */
#include "Managers/FirebaseAnalytics/Firebase.h"

#include <atomic>

#include <spdlog/spdlog.h>

namespace Velunor {
namespace {

std::atomic<bool>& initialized() {
  static auto* const created = new std::atomic<bool>();  // never freed: SDK threads may reach it
  return *created;
}

}  // namespace

void Firebase::Initialize() {
  // exchange sets the flag and returns its old value in one step, so of several simultaneous first
  // callers just one goes on.
  if (initialized().exchange(true)) return;
  spdlog::debug("Firebase: platform set-up done");
}

bool Firebase::IsInitialized() { return initialized().load(); }

void Firebase::restoreInitialState() {
  auto& s = initialized();
  s.store(false);
}

}  // namespace Velunor
