#include "stages/StageService.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "engine/core/Preferences.h"

void StageService::Inject(engine::di::Container& container) {
  _stageInfoRepository = container.Resolve<StageInfoRepository>();
  _progressInfoRepository = container.Resolve<StageProgressInfoRepository>();
}

const StageInfo* StageService::RestoreStageInfo() {
  if (const StageInfo* chosen = std::exchange(_restoreOverride, nullptr)) return chosen;
  // The greatest cleared index over every record, whatever its world.
  if (const std::optional<IndexInfo> cleared = _progressInfoRepository->MaxIndexOfWorld(0)) {
    if (const StageInfo* next = _stageInfoRepository->Next(*cleared)) return next;
    if (!_stageInfoRepository->Get(*cleared)) {
      // Not the end of the catalogue but a stage it does not have (an edited or foreign
      // save): the start-over below applies, and the save as read is kept for a look.
      const std::string copy = _progressInfoRepository->preferences()
                                   .KeepCopyOfReadFile("stage outside the catalogue")
                                   .string();
      spdlog::warn(
          "StageService: the stored progress names {}, which the stage catalogue does not have; "
          "starting over from the first stage{}",
          cleared->ToString(), copy.empty() ? std::string() : " (the save as read is in " + copy + ")");
    }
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
