/*
 * Reports stage starts and completions to the analytics manager, which must be set by constructor
 * or Inject before the first report.
 */
#include "services/AnalyticsService.h"

#include <fmt/format.h>

#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "engine/di/Container.h"

void AnalyticsService::Inject(engine::di::Container& container) {
  _analytics = container.Resolve<Velunor::AnalyticsManager>();
}

void AnalyticsService::LogStageStart(const IndexInfo& indexInfo) {
  _analytics->LogStartLevel(IndexInfoAnalyticsServiceExtension::ToAnalyticsString(indexInfo));
}

void AnalyticsService::LogStageAchieved(const IndexInfo& indexInfo) {
  // Built by the same function as the start report, so both carry identical text for a stage.
  _analytics->LogAchieveLevel(IndexInfoAnalyticsServiceExtension::ToAnalyticsString(indexInfo));
}

std::string IndexInfoAnalyticsServiceExtension::ToAnalyticsString(const IndexInfo& indexInfo) {
  // Widened so that the last stage number of a 32-bit index still prints correctly.
  return fmt::format("{:03d}", static_cast<int64_t>(indexInfo.Stage()) + 1);
}
