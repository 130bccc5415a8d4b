#pragma once
// Position of a stage in the catalogue: world, level, stage. A plain value: ordered by
// world, then level, then stage; hashed as ((world * 397) ^ level) * 397 ^ stage in
// wrapping 32-bit arithmetic, because stored data and the product's rules depend on that
// exact value. Stored as {"_world":w,"_level":l,"_stage":s}, members in that order.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

class IndexInfo {
 public:
  static const IndexInfo Zero;

  constexpr IndexInfo() = default;
  constexpr IndexInfo(int32_t world, int32_t level, int32_t stage)
      : _world(world), _level(level), _stage(stage) {}

  constexpr int32_t World() const { return _world; }
  constexpr int32_t Level() const { return _level; }
  constexpr int32_t Stage() const { return _stage; }
  void SetWorld(int32_t world) { _world = world; }
  void SetLevel(int32_t level) { _level = level; }
  void SetStage(int32_t stage) { _stage = stage; }

  bool Equals(const IndexInfo& other) const { return *this == other; }
  // Anything that is not an IndexInfo (a StageInfo, nullptr, ...) is never equal.
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, IndexInfo>) bool Equals(
      const T& /*other*/) const {
    return false;
  }

  int32_t GetHashCode() const;
  // -1, 0 or 1.
  int CompareTo(const IndexInfo& other) const;
  // "World: 0, Level: 0, Stage: 3"
  std::string ToString() const;

  nlohmann::ordered_json ToJson() const;
  // Absent members read as 0; a wrong type throws JsonFields::FieldError naming
  // `path`.member.
  static IndexInfo FromJson(const nlohmann::ordered_json& json, const std::string& path = "");

  friend constexpr bool operator==(const IndexInfo&, const IndexInfo&) = default;
  friend constexpr std::strong_ordering operator<=>(const IndexInfo&, const IndexInfo&) = default;

 private:
  // Declaration order is the comparison order.
  int32_t _world = 0;
  int32_t _level = 0;
  int32_t _stage = 0;
};

inline constexpr IndexInfo IndexInfo::Zero{};

void to_json(nlohmann::ordered_json& json, const IndexInfo& value);
void from_json(const nlohmann::ordered_json& json, IndexInfo& value);
std::ostream& operator<<(std::ostream& out, const IndexInfo& value);

template <>
struct std::hash<IndexInfo> {
  size_t operator()(const IndexInfo& value) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(value.GetHashCode()));
  }
};
