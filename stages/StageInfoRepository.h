#pragma once
// The stage catalogue, a configuration asset: a list of stages in play order, authored in
// content and never changed at run time. Stored as {"_stageInfos":[{"_index":{...}}, ...]};
// reading it reports a wrong type with the full field path
// ("_stageInfos[3]._index._stage: expected an integer").
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/Registry.h"
#include "stages/IStageInfoRepository.h"

// An asset: loaded by name from the content's resources ("StageInfoRepository").
class StageInfoRepository final : public engine::Asset, public IStageInfoRepository {
 public:
  StageInfoRepository() = default;
  explicit StageInfoRepository(std::vector<StageInfo> stageInfos)
      : _stageInfos(std::move(stageInfos)) {}

  std::span<const StageInfo> StageInfos() const override { return _stageInfos; }
  const StageInfo* Get(const IndexInfo& index) const override;
  const StageInfo* Next(const IndexInfo& index) const override;
  bool HasNext(const IndexInfo& index) const override { return Next(index) != nullptr; }

  nlohmann::ordered_json ToJson() const;
  // Replaces the entries with those of `json`. Throws JsonFields::FieldError (a
  // std::runtime_error) naming the field path; the entries are unchanged then.
  void ReadJson(const nlohmann::ordered_json& json, const std::string& path = "");

  static void Reflect(engine::content::Fields<StageInfoRepository>& f);

 private:
  std::vector<StageInfo> _stageInfos;
};

void to_json(nlohmann::ordered_json& json, const StageInfoRepository& value);
void from_json(const nlohmann::ordered_json& json, StageInfoRepository& value);
