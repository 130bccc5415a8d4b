/*
 * Derives a stage's scene name from its index and moves the entry to and from JSON, leaving the
 * nested index to IndexInfo.
 */
#include "stages/StageInfo.h"

#include <nlohmann/json.hpp>

#include "util/JsonFields.h"

std::string StageInfo::Scene() const {
  // In 64 bits so that stage INT32_MAX gives a name rather than overflow.
  return "Stage" + std::to_string(static_cast<int64_t>(_index.Stage()) + 1);
}

nlohmann::ordered_json StageInfo::ToJson() const { return {{"_index", _index.ToJson()}}; }

StageInfo StageInfo::FromJson(const nlohmann::ordered_json& json, const std::string& path) {
  StageInfo info;
  // On null, info keeps its default index 0, 0, 0; the extended path lets an error inside the
  // index name its whole route.
  if (const auto* index = JsonFields::FindMember(json, "_index", path))
    info._index = IndexInfo::FromJson(*index, JsonFields::MemberPath(path, "_index"));
  return info;
}

void to_json(nlohmann::ordered_json& json, const StageInfo& value) { json = value.ToJson(); }
void from_json(const nlohmann::ordered_json& json, StageInfo& value) {
  value = StageInfo::FromJson(json);
}
