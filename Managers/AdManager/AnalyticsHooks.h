#pragma once
// The ad manager's reach into the analytics manager: whether one runs, and the impression
// and click reports, skipped while AnalyticsManager::Instance() is empty. Tests replace the
// operations with stand-ins. Called on the SDK's callback thread as well as the main thread.
#include <functional>

#include "Managers/Core/KitEnums.h"

namespace Velunor {

class AnalyticsHooks {
 public:
  struct Operations {
    std::function<bool()> hasAnalyticsManager;
    std::function<void(AdType)> logAdImpression;
    std::function<void(AdType)> logAdClick;
  };

  // Whether AnalyticsManager::Instance() exists.
  static bool HasAnalyticsManager();
  static void LogAdImpression(AdType adType);
  static void LogAdClick(AdType adType);

  // Replaces the operations until ClearOverride (the tests' kit reset clears it too).
  static void Override(Operations operations);
  static void ClearOverride();
};

}  // namespace Velunor
