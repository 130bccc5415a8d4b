#include "Managers/AdManager/AnalyticsHooks.h"

#include <mutex>
#include <optional>
#include <utility>

#include "Managers/Core/KitReset.h"

#if __has_include("Managers/AnalyticsManager/AnalyticsManager.h")
#include "Managers/AnalyticsManager/AnalyticsManager.h"
#define VELUNOR_HAS_ANALYTICS_MANAGER 1
#else
#define VELUNOR_HAS_ANALYTICS_MANAGER 0
#endif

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
#if VELUNOR_HAS_ANALYTICS_MANAGER
  return AnalyticsManager::Instance() != nullptr;
#else
  return false;
#endif
}

void AnalyticsHooks::LogAdImpression(AdType adType) {
  if (auto ops = overridden()) {
    if (ops->logAdImpression) ops->logAdImpression(adType);
    return;
  }
#if VELUNOR_HAS_ANALYTICS_MANAGER
  if (AnalyticsManager* analytics = AnalyticsManager::Instance())
    analytics->LogAdImpression(adType);
#else
  (void)adType;
#endif
}

void AnalyticsHooks::LogAdClick(AdType adType) {
  if (auto ops = overridden()) {
    if (ops->logAdClick) ops->logAdClick(adType);
    return;
  }
#if VELUNOR_HAS_ANALYTICS_MANAGER
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) analytics->LogAdClick(adType);
#else
  (void)adType;
#endif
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
