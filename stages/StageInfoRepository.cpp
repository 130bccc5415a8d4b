#include "stages/StageInfoRepository.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "util/JsonFields.h"

const StageInfo* StageInfoRepository::Get(const IndexInfo& index) const {
  const auto it = std::find_if(_stageInfos.begin(), _stageInfos.end(),
                               [&](const StageInfo& s) { return s.Index() == index; });
  return it == _stageInfos.end() ? nullptr : &*it;
}

const StageInfo* StageInfoRepository::Next(const IndexInfo& index) const {
  // Stage INT32_MAX has no successor; computing one would overflow.
  if (index.Stage() == std::numeric_limits<int32_t>::max()) return nullptr;
  return Get(IndexInfo(0, 0, index.Stage() + 1));
}

nlohmann::ordered_json StageInfoRepository::ToJson() const {
  nlohmann::ordered_json infos = nlohmann::ordered_json::array();
  for (const StageInfo& info : _stageInfos) infos.push_back(info.ToJson());
  return {{"_stageInfos", std::move(infos)}};
}

StageInfoRepository StageInfoRepository::FromJson(const nlohmann::ordered_json& json,
                                                  const std::string& path) {
  StageInfoRepository repository;
  const auto* infos = JsonFields::FindMember(json, "_stageInfos", path);
  if (!infos) return repository;
  const std::string infosPath = JsonFields::MemberPath(path, "_stageInfos");
  JsonFields::ExpectArray(*infos, infosPath);
  repository._stageInfos.reserve(infos->size());
  for (size_t i = 0; i < infos->size(); ++i)
    repository._stageInfos.push_back(
        StageInfo::FromJson((*infos)[i], JsonFields::ElementPath(infosPath, i)));
  return repository;
}

void to_json(nlohmann::ordered_json& json, const StageInfoRepository& value) {
  json = value.ToJson();
}
void from_json(const nlohmann::ordered_json& json, StageInfoRepository& value) {
  value = StageInfoRepository::FromJson(json);
}
