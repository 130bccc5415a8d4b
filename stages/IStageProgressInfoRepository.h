#pragma once
// The player's record of cleared stages, in the order they were cleared.
#include <cstdint>
#include <optional>
#include <span>

#include "stages/IndexInfo.h"
#include "stages/StageProgressInfo.h"

class IStageProgressInfoRepository {
 public:
  virtual ~IStageProgressInfoRepository() = default;

  // Records `info` unless an equal record exists (then nothing at all happens); with
  // `withApply` the record is stored at once.
  virtual void Add(const StageProgressInfo& info, bool withApply) = 0;
  // Stores the records and flushes the preferences, if anything changed.
  virtual void Save() = 0;
  // Forgets every record and stores the empty record at once.
  virtual void Reset() = 0;
  // Removes the stored record from the preferences (no flush) and drops the process-wide
  // instance, so that the next lookup reads storage again.
  virtual void Delete() = 0;

  virtual std::span<const StageProgressInfo> StageProgressInfos() const = 0;
  auto begin() const { return StageProgressInfos().begin(); }
  auto end() const { return StageProgressInfos().end(); }

  virtual int Count() const = 0;
  virtual int CountOfWorld(int32_t world) const = 0;
  virtual int CountsOfLevel(int32_t world, int32_t level) const = 0;
  // The greatest index recorded in (world, level), or nullopt when there is none.
  virtual std::optional<IndexInfo> MaxIndexOfLevel(int32_t world, int32_t level) const = 0;
  // The greatest index recorded in ANY world, or nullopt when nothing is recorded.
  virtual std::optional<IndexInfo> MaxIndexOfWorld(int32_t world) const = 0;

 protected:
  IStageProgressInfoRepository() = default;
  IStageProgressInfoRepository(const IStageProgressInfoRepository&) = default;
  IStageProgressInfoRepository& operator=(const IStageProgressInfoRepository&) = default;
};
