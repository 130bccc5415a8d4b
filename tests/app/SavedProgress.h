#pragma once
// Test helper: what a preferences file written by the game says about the player's progress.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The cleared stages (0-based) stored in a preferences file; empty when there is no file.
inline std::vector<int> ClearedStages(const std::filesystem::path& prefs) {
  std::ifstream in(prefs, std::ios::binary);
  if (!in) return {};
  const auto json = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  const auto progress =
      nlohmann::json::parse(json.at("StageClearInfoRepository").get<std::string>());
  std::vector<int> stages;
  for (const auto& info : progress.at("_stageProgressInfos"))
    stages.push_back(info.at("_indexInfo").value("_stage", 0));
  return stages;
}
