#pragma once
// One entry of the stage catalogue: where the stage sits, and the scene that plays it.
// Stored as {"_index":{...}}.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "stages/IndexInfo.h"

class StageInfo {
 public:
  StageInfo() = default;
  explicit StageInfo(const IndexInfo& index) : _index(index) {}

  const IndexInfo& Index() const { return _index; }
  void SetIndex(const IndexInfo& index) { _index = index; }

  // "Stage" + (stage + 1): stage 0 plays in "Stage1", stage 9 in "Stage10". World and
  // level do not take part: every world reuses the same stage scenes.
  std::string Scene() const;

  nlohmann::ordered_json ToJson() const;
  static StageInfo FromJson(const nlohmann::ordered_json& json, const std::string& path = "");

 private:
  IndexInfo _index;
};

void to_json(nlohmann::ordered_json& json, const StageInfo& value);
void from_json(const nlohmann::ordered_json& json, StageInfo& value);
