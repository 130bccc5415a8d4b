/*
 * Keeps the list of cleared stages in memory and writes it to the preferences as one JSON value.
 * GetOrCreate loads or creates the shared instance, Add and Reset change the list and mark it
 * dirty, and Save writes only when that mark is set. The queries scan the list in memory.
 */
#include "stages/StageProgressInfoRepository.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Preferences.h"
#include "util/JsonFields.h"
#include "util/PreferencesSerializer.h"

const std::string StageProgressInfoRepository::SaveKey = "StageClearInfoRepository";
std::shared_ptr<StageProgressInfoRepository> StageProgressInfoRepository::_repository;

std::shared_ptr<StageProgressInfoRepository> StageProgressInfoRepository::GetOrCreate(
    engine::Preferences& preferences) {
  // The cache is keyed by the store's address. Switching stores replaces the shared pointer, while
  // earlier holders keep their own object.
  if (!_repository || _repository->_preferences != &preferences) {
    if (auto stored =
            PreferencesSerializer::GetData<StageProgressInfoRepository>(preferences, SaveKey))
      _repository = std::make_shared<StageProgressInfoRepository>(std::move(*stored));
    else
      _repository.reset(new StageProgressInfoRepository());
    // Needed in both branches: the pointer is not part of the JSON, and Save and Delete
    // dereference it.
    _repository->_preferences = &preferences;
  }
  return _repository;
}

void StageProgressInfoRepository::Add(const StageProgressInfo& info, bool withApply) {
  // Keeps records unique. A repeat returns before the list is marked dirty or saved, whatever
  // withApply says.
  if (std::find(_stageProgressInfos.begin(), _stageProgressInfos.end(), info) !=
      _stageProgressInfos.end())
    return;
  _stageProgressInfos.push_back(info);
  _dirty = true;
  if (withApply) Save();
}

void StageProgressInfoRepository::Save() {
  if (!_dirty) return;
  // Always this object's records: after Delete() the process-wide instance may be empty
  // or a newer one, and an old holder must neither crash nor overwrite that one's data.
  PreferencesSerializer::SetData(*_preferences, SaveKey, *this);
  PreferencesSerializer::Save(*_preferences);
  // Cleared last, so if writing throws the records stay dirty and a later Save tries again.
  _dirty = false;
}

void StageProgressInfoRepository::Reset() {
  // Marked dirty first, or Save would return early on a list without pending changes and leave the
  // old records stored.
  _dirty = true;
  _stageProgressInfos.clear();
  Save();
}

void StageProgressInfoRepository::Delete() {
  _preferences->DeleteKey(SaveKey);
  // The static pointer may be the last owner, in which case this destroys the object itself; no
  // member may be touched afterwards.
  _repository.reset();
}

int StageProgressInfoRepository::CountOfWorld(int32_t world) const {
  return static_cast<int>(
      std::count_if(_stageProgressInfos.begin(), _stageProgressInfos.end(),
                    [&](const StageProgressInfo& p) { return p.Index().World() == world; }));
}

int StageProgressInfoRepository::CountsOfLevel(int32_t world, int32_t level) const {
  return static_cast<int>(std::count_if(
      _stageProgressInfos.begin(), _stageProgressInfos.end(), [&](const StageProgressInfo& p) {
        return p.Index().World() == world && p.Index().Level() == level;
      }));
}

std::optional<IndexInfo> StageProgressInfoRepository::MaxIndexOfLevel(int32_t world,
                                                                      int32_t level) const {
  std::optional<IndexInfo> best;
  // World and level are equal among the candidates, so the comparison comes down to the stage.
  for (const StageProgressInfo& p : _stageProgressInfos)
    if (p.Index().World() == world && p.Index().Level() == level && (!best || p.Index() > *best))
      best = p.Index();
  return best;
}

std::optional<IndexInfo> StageProgressInfoRepository::MaxIndexOfWorld(int32_t /*world*/) const {
  std::optional<IndexInfo> best;
  // World outranks stage in the ordering: of (0, 0, 7) and (1, 0, 0) the second wins. No records
  // give nullopt.
  for (const StageProgressInfo& p : _stageProgressInfos)
    if (!best || p.Index() > *best) best = p.Index();
  return best;
}

nlohmann::ordered_json StageProgressInfoRepository::ToJson() const {
  nlohmann::ordered_json infos = nlohmann::ordered_json::array();
  for (const StageProgressInfo& info : _stageProgressInfos) infos.push_back(info.ToJson());
  return {{"_stageProgressInfos", std::move(infos)}};
}

StageProgressInfoRepository StageProgressInfoRepository::FromJson(
    const nlohmann::ordered_json& json, const std::string& path) {
  StageProgressInfoRepository repository;
  const auto* infos = JsonFields::FindMember(json, "_stageProgressInfos", path);
  if (!infos) return repository;
  const std::string infosPath = JsonFields::MemberPath(path, "_stageProgressInfos");
  JsonFields::ExpectArray(*infos, infosPath);
  repository._stageProgressInfos.reserve(infos->size());
  // Records go straight into the list rather than through Add, so the result is not dirty and
  // repeats in the JSON are kept.
  for (size_t i = 0; i < infos->size(); ++i)
    repository._stageProgressInfos.push_back(
        StageProgressInfo::FromJson((*infos)[i], JsonFields::ElementPath(infosPath, i)));
  return repository;
}

void nlohmann::adl_serializer<StageProgressInfoRepository>::to_json(
    nlohmann::ordered_json& json, const StageProgressInfoRepository& value) {
  json = value.ToJson();
}
