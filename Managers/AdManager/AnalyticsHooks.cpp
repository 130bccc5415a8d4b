#include "Managers/AdManager/AnalyticsHooks.h"

#include <mutex>
#include <optional>
#include <utility>

#include "Managers/Core/KitReset.h"

#include "Managers/AnalyticsManager/AnalyticsManager.h"

namespace Velunor {
namespace {

struct HookState {
  std::mutex mutex;
  std::optional<AnalyticsHooks::Operations> overridden;
};

HookState& state() {
  static HookState* s = [] {
    auto* created = new HookState();
    AddKitResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->overridden.reset();
    });
    return created;
  }();
  return *s;
}

std::optional<AnalyticsHooks::Operations> overridden() {
  HookState& s = state();
  std::lock_guard lock(s.mutex);
  return s.overridden;
}

}  // namespace

bool AnalyticsHooks::HasAnalyticsManager() {
  if (auto ops = overridden()) return ops->hasAnalyticsManager && ops->hasAnalyticsManager();
  return AnalyticsManager::Instance() != nullptr;
}

void AnalyticsHooks::LogAdImpression(AdType adType) {
  if (auto ops = overridden()) {
    if (ops->logAdImpression) ops->logAdImpression(adType);
    return;
  }
  if (AnalyticsManager* analytics = AnalyticsManager::Instance())
    analytics->LogAdImpression(adType);
}

void AnalyticsHooks::LogAdClick(AdType adType) {
  if (auto ops = overridden()) {
    if (ops->logAdClick) ops->logAdClick(adType);
    return;
  }
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) analytics->LogAdClick(adType);
}

void AnalyticsHooks::Override(Operations operations) {
  HookState& s = state();
  std::lock_guard lock(s.mutex);
  s.overridden = std::move(operations);
}

void AnalyticsHooks::ClearOverride() {
  HookState& s = state();
  std::lock_guard lock(s.mutex);
  s.overridden.reset();
}

}  // namespace Velunor
