/*
 * Routes each call to the installed override or, without one, to the running analytics manager. An
 * override replaces the whole set: an operation left empty does nothing or answers false and never
 * falls back to the real manager.
 */
#include "Managers/AdManager/AnalyticsHooks.h"

#include <utility>

#include "Managers/AdManager/HookOverride.h"
#include "Managers/AnalyticsManager/AnalyticsManager.h"

namespace Velunor {
namespace {
using Overrides = HookOverride<AnalyticsHooks::Operations>;
std::optional<AnalyticsHooks::Operations> overridden() { return Overrides::Get(); }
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
  // Looked up again here, so a report does not depend on an earlier HasAnalyticsManager answer.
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

void AnalyticsHooks::Override(Operations operations) { Overrides::Set(std::move(operations)); }

void AnalyticsHooks::ClearOverride() { Overrides::Clear(); }

}  // namespace Velunor
