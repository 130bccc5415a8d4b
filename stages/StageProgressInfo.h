/*
 * Wraps a stage index as a type of its own, a progress record. Comparison, hash and text all come
 * from IndexInfo, so a change to its ordering or hash carries over to this type.
 */
#pragma once
// One cleared stage. Equal, hashed and ordered exactly as its index. Stored as
// {"_indexInfo":{...}}.
#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "stages/IndexInfo.h"

class StageProgressInfo {
 public:
  StageProgressInfo() = default;
  // Explicit, so a bare index never turns into a progress record by accident.
  explicit StageProgressInfo(const IndexInfo& index) : _indexInfo(index) {}

  const IndexInfo& Index() const { return _indexInfo; }
  void SetIndex(const IndexInfo& index) { _indexInfo = index; }

  int32_t GetHashCode() const { return _indexInfo.GetHashCode(); }
  int CompareTo(const StageProgressInfo& other) const {
    return _indexInfo.CompareTo(other._indexInfo);
  }
  // "Index: World: 0, Level: 0, Stage: 3"
  std::string ToString() const { return "Index: " + _indexInfo.ToString(); }

  nlohmann::ordered_json ToJson() const;
  static StageProgressInfo FromJson(const nlohmann::ordered_json& json,
                                    const std::string& path = "");

  // Defaulted comparison covers each member. A field added here would join equality and ordering,
  // while CompareTo and GetHashCode would still look at the index alone.
  friend bool operator==(const StageProgressInfo&, const StageProgressInfo&) = default;
  friend std::strong_ordering operator<=>(const StageProgressInfo&,
                                          const StageProgressInfo&) = default;

 private:
  IndexInfo _indexInfo;
};

void to_json(nlohmann::ordered_json& json, const StageProgressInfo& value);
void from_json(const nlohmann::ordered_json& json, StageProgressInfo& value);
std::ostream& operator<<(std::ostream& out, const StageProgressInfo& value);

template <>
struct std::hash<StageProgressInfo> {
  // Equal records must hash alike, which holds because equality too rests on the index alone.
  size_t operator()(const StageProgressInfo& value) const noexcept {
    return std::hash<IndexInfo>()(value.Index());
  }
};
