/*
 * Hash, three-way comparison, text and JSON forms of a stage position. The free to_json and
 * from_json are the hooks nlohmann finds by argument-dependent lookup; they go through ToJson and
 * FromJson, so both routes share one format.
 */
#include "stages/IndexInfo.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "util/JsonFields.h"

int32_t IndexInfo::GetHashCode() const {
  // Unsigned arithmetic wraps by definition; signed overflow would be undefined.
  uint32_t hash = static_cast<uint32_t>(_world);
  // World 0, level 1, stage 2 gives 0, then 0 ^ 1 = 1, then 397 ^ 2 = 399.
  hash = (hash * 397u) ^ static_cast<uint32_t>(_level);
  hash = (hash * 397u) ^ static_cast<uint32_t>(_stage);
  return static_cast<int32_t>(hash);
}

int IndexInfo::CompareTo(const IndexInfo& other) const {
  // The first differing member decides: (0, 1, 0) against (0, 0, 9) gives 1.
  const auto order = *this <=> other;
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string IndexInfo::ToString() const {
  return "World: " + std::to_string(_world) + ", Level: " + std::to_string(_level) +
         ", Stage: " + std::to_string(_stage);
}

nlohmann::ordered_json IndexInfo::ToJson() const {
  return {{"_world", _world}, {"_level", _level}, {"_stage", _stage}};
}

IndexInfo IndexInfo::FromJson(const nlohmann::ordered_json& json, const std::string& path) {
  using JsonFields::OptionalInt32;
  return IndexInfo(OptionalInt32(json, "_world", path).value_or(0),
                   OptionalInt32(json, "_level", path).value_or(0),
                   OptionalInt32(json, "_stage", path).value_or(0));
}

void to_json(nlohmann::ordered_json& json, const IndexInfo& value) { json = value.ToJson(); }
void from_json(const nlohmann::ordered_json& json, IndexInfo& value) {
  // FromJson builds the whole value first, so a throw leaves the target as it was.
  value = IndexInfo::FromJson(json);
}
std::ostream& operator<<(std::ostream& out, const IndexInfo& value) {
  return out << value.ToString();
}
