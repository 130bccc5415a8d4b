/*
 * Searches the catalogue by index and converts it to and from JSON. Content loading through
 * Reflect and nlohmann's from_json both end in ReadJson, so they share its checks.
 */
#include "stages/StageInfoRepository.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "util/JsonFields.h"

const StageInfo* StageInfoRepository::Get(const IndexInfo& index) const {
  // With duplicate indexes the first entry wins. The pointer returned leads into the vector, so
  // replacing the entries invalidates it.
  const auto it = std::find_if(_stageInfos.begin(), _stageInfos.end(),
                               [&](const StageInfo& s) { return s.Index() == index; });
  return it == _stageInfos.end() ? nullptr : &*it;
}

const StageInfo* StageInfoRepository::Next(const IndexInfo& index) const {
  // Stage INT32_MAX has no successor; computing one would overflow.
  if (index.Stage() == std::numeric_limits<int32_t>::max()) return nullptr;
  // The successor is found by number, not by list position: after (0, 0, 4) this asks for (0, 0,
  // 5), and null means there is none.
  return Get(IndexInfo(0, 0, index.Stage() + 1));
}

nlohmann::ordered_json StageInfoRepository::ToJson() const {
  nlohmann::ordered_json infos = nlohmann::ordered_json::array();
  for (const StageInfo& info : _stageInfos) infos.push_back(info.ToJson());
  return {{"_stageInfos", std::move(infos)}};
}

void StageInfoRepository::ReadJson(const nlohmann::ordered_json& json, const std::string& path) {
  std::vector<StageInfo> read;
  if (const auto* infos = JsonFields::FindMember(json, "_stageInfos", path)) {
    const std::string infosPath = JsonFields::MemberPath(path, "_stageInfos");
    JsonFields::ExpectArray(*infos, infosPath);
    read.reserve(infos->size());
    for (size_t i = 0; i < infos->size(); ++i)
      read.push_back(StageInfo::FromJson((*infos)[i], JsonFields::ElementPath(infosPath, i)));
  }
  // Assigned only once each element has been read, which keeps the old entries when one throws.
  // Without a list in the JSON the catalogue becomes empty.
  _stageInfos = std::move(read);
}

void StageInfoRepository::Reflect(engine::content::Fields<StageInfoRepository>& f) {
  f.custom("_stageInfos", true,
           [](StageInfoRepository& repo, const engine::content::Json& value,
              engine::content::ReadContext& ctx) {
             try {
               // Dumping and parsing again turns the loader's JSON into the ordered kind; the
               // wrapper object restores the member ReadJson looks for.
               repo.ReadJson(nlohmann::ordered_json{{"_stageInfos", nlohmann::ordered_json::parse(value.dump())}});
             } catch (const std::runtime_error& e) {
               ctx.fail(e.what());
             }
           });
}

void to_json(nlohmann::ordered_json& json, const StageInfoRepository& value) {
  json = value.ToJson();
}
void from_json(const nlohmann::ordered_json& json, StageInfoRepository& value) {
  value.ReadJson(json);
}
