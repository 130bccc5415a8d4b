#pragma once
// Read-only view of the stage catalogue, in catalogue order. Lookups answer nullptr for a
// stage that is not in the catalogue; the pointers stay valid as long as the repository.
#include <span>

#include "stages/IndexInfo.h"
#include "stages/StageInfo.h"

class IStageInfoRepository {
 public:
  virtual ~IStageInfoRepository() = default;

  virtual std::span<const StageInfo> StageInfos() const = 0;
  auto begin() const { return StageInfos().begin(); }
  auto end() const { return StageInfos().end(); }

  // The first entry whose index equals `index`, or nullptr.
  virtual const StageInfo* Get(const IndexInfo& index) const = 0;
  const StageInfo* operator[](const IndexInfo& index) const { return Get(index); }
  // The entry after `index`: always (0, 0, index.Stage + 1). The catalogue is one flat run
  // of stages, so world and level are deliberately not carried over.
  virtual const StageInfo* Next(const IndexInfo& index) const = 0;
  virtual bool HasNext(const IndexInfo& index) const = 0;

 protected:
  IStageInfoRepository() = default;
  IStageInfoRepository(const IStageInfoRepository&) = default;
  IStageInfoRepository& operator=(const IStageInfoRepository&) = default;
};
