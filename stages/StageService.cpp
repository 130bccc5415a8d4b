#include "stages/StageService.h"

#include <utility>

void StageService::Inject(engine::di::Container& container) {
  _stageInfoRepository = container.Resolve<StageInfoRepository>();
  _progressInfoRepository = container.Resolve<StageProgressInfoRepository>();
}

const StageInfo* StageService::RestoreStageInfo() {
  if (const StageInfo* chosen = std::exchange(_restoreOverride, nullptr)) return chosen;
  // The greatest cleared index over every record, whatever its world.
  if (const std::optional<IndexInfo> cleared = _progressInfoRepository->MaxIndexOfWorld(0)) {
    if (const StageInfo* next = _stageInfoRepository->Next(*cleared)) return next;
    // Everything has been cleared: start over.
    _progressInfoRepository->Reset();
  }
  return _stageInfoRepository->Get(IndexInfo::Zero);
}

const StageInfo* StageService::NextStageInfo(const StageInfo& stageInfo) {
  if (const StageInfo* next = _stageInfoRepository->Next(stageInfo.Index())) return next;
  _progressInfoRepository->Reset();
  return _stageInfoRepository->Get(IndexInfo::Zero);
}

void StageService::SaveProgress(const StageInfo& stageInfo) {
  _progressInfoRepository->Add(StageProgressInfo(stageInfo.Index()), /*withApply=*/true);
}

bool StageService::OverrideNextRestore(const IndexInfo& index) {
  _restoreOverride = _stageInfoRepository->Get(index);
  return _restoreOverride != nullptr;
}
