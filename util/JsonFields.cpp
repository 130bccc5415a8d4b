/*
 * Reads typed values out of parsed JSON and throws a FieldError that names where the bad value
 * sits. Callers extend the path with MemberPath and ElementPath as they descend, giving for
 * example a.b[2]; an empty path means the top level.
 */
#include "util/JsonFields.h"

#include <limits>

namespace JsonFields {
namespace {

[[noreturn]] void Fail(const std::string& path, std::string_view problem, const Json& value) {
  throw FieldError((path.empty() ? std::string("(top level)") : path) + ": " +
                   std::string(problem) + ", found " + value.type_name());
}

}  // namespace

std::string MemberPath(const std::string& parent, std::string_view name) {
  return parent.empty() ? std::string(name) : parent + "." + std::string(name);
}

std::string ElementPath(const std::string& parent, size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

void ExpectObject(const Json& value, const std::string& path) {
  if (!value.is_object()) Fail(path, "expected an object", value);
}

void ExpectArray(const Json& value, const std::string& path) {
  if (!value.is_array()) Fail(path, "expected an array", value);
}

int32_t ToInt32(const Json& value, const std::string& path) {
  // Must come first, since is_number_integer also accepts unsigned values: 18446744073709551615
  // read as int64_t would turn into -1 and pass the range check.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return static_cast<int32_t>(u);
  } else if (value.is_number_integer()) {
    const auto i = value.get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(i);
  } else {
    // Floating-point values end here too, even whole ones such as 1.0.
    Fail(path, "expected an integer", value);
  }
  throw FieldError(path + ": integer " + value.dump() + " does not fit in 32 bits");
}

// Returns null only for an absent member. One holding JSON null is found, so OptionalInt32 throws
// for it instead of returning nullopt. The pointer refers into the object and must not outlive it.
const Json* FindMember(const Json& object, std::string_view name, const std::string& path) {
  ExpectObject(object, path);
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<int32_t> OptionalInt32(const Json& object, std::string_view name,
                                     const std::string& path) {
  const Json* member = FindMember(object, name, path);
  if (!member) return std::nullopt;
  return ToInt32(*member, MemberPath(path, name));
}

}  // namespace JsonFields
