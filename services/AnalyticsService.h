#pragma once
// Stage starts and completions, reported to the kit's analytics under the stage's level
// text ("001" for the first stage). The analytics manager measures the time between a start
// and its completion. Main thread only.
#include <string>

#include "stages/IndexInfo.h"

namespace engine::di {
class Container;
}
namespace Velunor {
class AnalyticsManager;
}

class AnalyticsService final {
 public:
  AnalyticsService() = default;
  explicit AnalyticsService(Velunor::AnalyticsManager* analytics) : _analytics(analytics) {}

  void Inject(engine::di::Container& container);

  void LogStageStart(const IndexInfo& indexInfo);
  void LogStageAchieved(const IndexInfo& indexInfo);

 private:
  Velunor::AnalyticsManager* _analytics = nullptr;
};

namespace IndexInfoAnalyticsServiceExtension {
// The stage number counted from 1, at least three digits: stage 0 -> "001", 999 -> "1000".
// World and level are not part of it.
std::string ToAnalyticsString(const IndexInfo& indexInfo);
}  // namespace IndexInfoAnalyticsServiceExtension
