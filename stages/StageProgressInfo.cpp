/*
 * Converts one progress record to and from JSON and streams its text form. The index sits under
 * _indexInfo, not the _index that StageInfo uses, so the two records are not interchangeable as
 * JSON.
 */
#include "stages/StageProgressInfo.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "util/JsonFields.h"

nlohmann::ordered_json StageProgressInfo::ToJson() const {
  return {{"_indexInfo", _indexInfo.ToJson()}};
}

StageProgressInfo StageProgressInfo::FromJson(const nlohmann::ordered_json& json,
                                              const std::string& path) {
  StageProgressInfo info;
  // On null the record keeps index 0, 0, 0, which reads as the first stage.
  if (const auto* index = JsonFields::FindMember(json, "_indexInfo", path))
    info._indexInfo = IndexInfo::FromJson(*index, JsonFields::MemberPath(path, "_indexInfo"));
  return info;
}

void to_json(nlohmann::ordered_json& json, const StageProgressInfo& value) {
  json = value.ToJson();
}
void from_json(const nlohmann::ordered_json& json, StageProgressInfo& value) {
  value = StageProgressInfo::FromJson(json);
}
std::ostream& operator<<(std::ostream& out, const StageProgressInfo& value) {
  return out << value.ToString();
}
