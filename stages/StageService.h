#pragma once
// Decides which stage to play and records cleared ones: at start the stage after the
// highest cleared one, after a success the next one, after the last stage the first one
// again with all progress cleared. Answers null only when the catalogue has no first stage.
#include "engine/di/Container.h"
#include "stages/StageInfoRepository.h"
#include "stages/StageProgressInfoRepository.h"

class StageService {
 public:
  void Inject(engine::di::Container& container);

  const StageInfo* RestoreStageInfo();
  const StageInfo* NextStageInfo(const StageInfo& stageInfo);
  // Recorded and stored at once, unless already recorded.
  void SaveProgress(const StageInfo& stageInfo);

  // For the command line (--stage N): the next RestoreStageInfo answers this stage once,
  // whatever the stored progress says, and leaves the stored progress as it is. False when
  // the catalogue has no such stage.
  bool OverrideNextRestore(const IndexInfo& index);

 private:
  StageInfoRepository* _stageInfoRepository = nullptr;
  StageProgressInfoRepository* _progressInfoRepository = nullptr;
  const StageInfo* _restoreOverride = nullptr;
};
