#pragma once
// The process-wide record of cleared stages, stored in the preferences under
// "StageClearInfoRepository" as compact JSON:
//   {"_stageProgressInfos":[{"_indexInfo":{"_world":0,"_level":0,"_stage":0}}, ...]}
// Members are written in declaration order and only stored fields are written; on reading,
// absent members take zero or empty values and unknown members are ignored.
//
// GetOrCreate() reads the given store once; later calls with the same store return the same
// instance (another store gets an instance of its own, read from it). The instance is
// shared: whoever holds it keeps a valid object even after Delete(). The store outlives
// every holder (the program's outlives its engine and application).
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "stages/IStageProgressInfoRepository.h"

namespace engine {
class Preferences;
}

class StageProgressInfoRepository final : public IStageProgressInfoRepository {
 public:
  static const std::string SaveKey;

  static std::shared_ptr<StageProgressInfoRepository> GetOrCreate(engine::Preferences& preferences);
  // The store the records are kept in.
  engine::Preferences& preferences() const { return *_preferences; }

  void Add(const StageProgressInfo& info, bool withApply) override;
  void Save() override;
  void Reset() override;
  void Delete() override;

  std::span<const StageProgressInfo> StageProgressInfos() const override {
    return _stageProgressInfos;
  }
  int Count() const override { return static_cast<int>(_stageProgressInfos.size()); }
  int CountOfWorld(int32_t world) const override;
  int CountsOfLevel(int32_t world, int32_t level) const override;
  std::optional<IndexInfo> MaxIndexOfLevel(int32_t world, int32_t level) const override;
  // `world` does not narrow the search: the product's unlock rule relies on the greatest
  // stage cleared anywhere.
  std::optional<IndexInfo> MaxIndexOfWorld(int32_t world) const override;
  bool IsDirty() const { return _dirty; }

  nlohmann::ordered_json ToJson() const;
  // Throws JsonFields::FieldError naming the field path on a wrong value type.
  static StageProgressInfoRepository FromJson(const nlohmann::ordered_json& json,
                                              const std::string& path = "");

  // Drops the process-wide instance without touching storage; for tests that install a
  // fresh preferences store.
  static void ResetForTests() { _repository.reset(); }

 private:
  StageProgressInfoRepository() = default;

  static std::shared_ptr<StageProgressInfoRepository> _repository;

  std::vector<StageProgressInfo> _stageProgressInfos;  // stored
  bool _dirty = false;                                 // not stored
  engine::Preferences* _preferences = nullptr;         // not stored
};

// nlohmann reads types without a public default constructor through a serializer that
// returns the value.
template <>
struct nlohmann::adl_serializer<StageProgressInfoRepository> {
  static StageProgressInfoRepository from_json(const nlohmann::ordered_json& json) {
    return StageProgressInfoRepository::FromJson(json);
  }
  static void to_json(nlohmann::ordered_json& json, const StageProgressInfoRepository& value);
};
