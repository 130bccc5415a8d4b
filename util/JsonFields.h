#pragma once
// Strict readers for stored and authored JSON that report the exact field at fault.
// Every failure throws JsonFields::FieldError whose message is "<path>: <problem>", e.g.
// "_stageInfos[3]._index._stage: expected an integer", so a broken file can be fixed by
// reading the log alone. Absent members are the caller's choice (they read as nullopt).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace JsonFields {

using Json = nlohmann::ordered_json;

class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "parent.name", or "name" at the top level.
std::string MemberPath(const std::string& parent, std::string_view name);
// "parent[index]".
std::string ElementPath(const std::string& parent, size_t index);

void ExpectObject(const Json& value, const std::string& path);
void ExpectArray(const Json& value, const std::string& path);
int32_t ToInt32(const Json& value, const std::string& path);

// Member `name` of `object` (which must be an object), or nullptr when absent.
const Json* FindMember(const Json& object, std::string_view name, const std::string& path);
// The 32-bit integer member `name`, or nullopt when absent.
std::optional<int32_t> OptionalInt32(const Json& object, std::string_view name,
                                     const std::string& path);

}  // namespace JsonFields
