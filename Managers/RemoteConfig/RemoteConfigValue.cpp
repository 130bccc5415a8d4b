/*
 * Stores a value as a kind plus one of three fields: integer_ serves Int, Long and Bool, number_
 * serves Double, and text_ serves String and Other. TextForm uses the kind to choose the field and
 * the matching ToText overload.
 */
#include "Managers/RemoteConfig/RemoteConfigValue.h"

#include <utility>

#include "Managers/RemoteConfig/RemoteConfigText.h"

namespace Velunor {

RemoteConfigValue::RemoteConfigValue(int32_t value) : kind_(Kind::Int), integer_(value) {}
RemoteConfigValue::RemoteConfigValue(int64_t value) : kind_(Kind::Long), integer_(value) {}
RemoteConfigValue::RemoteConfigValue(double value) : kind_(Kind::Double), number_(value) {}
RemoteConfigValue::RemoteConfigValue(bool value) : kind_(Kind::Bool), integer_(value ? 1 : 0) {}
RemoteConfigValue::RemoteConfigValue(std::string value)
    : kind_(Kind::String), text_(std::move(value)) {}
// A null pointer becomes the empty string, since std::string must not be built from null.
RemoteConfigValue::RemoteConfigValue(const char* value)
    : RemoteConfigValue(std::string(value ? value : "")) {}
// The text is made while the value is still a float: 0.1f gives "0.1", where widening to double
// first would give "0.10000000149011612".
RemoteConfigValue::RemoteConfigValue(float value) : kind_(Kind::Other), text_(ToText(value)) {}

RemoteConfigValue RemoteConfigValue::Other(std::string text) {
  return RemoteConfigValue(Kind::Other, std::move(text));
}

std::string RemoteConfigValue::TextForm() const {
  switch (kind_) {
    case Kind::Int:
      return ToText(static_cast<int32_t>(integer_));
    case Kind::Long:
      return ToText(integer_);
    case Kind::Double:
      return ToText(number_);
    case Kind::Bool:
      // The comparison selects the bool overload, giving "True" rather than "1".
      return ToText(integer_ != 0);
    case Kind::String:
    case Kind::Other:
      break;
  }
  return text_;
}

}  // namespace Velunor
