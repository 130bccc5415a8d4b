/*
 * Builds analytics parameters and turns them into text for logs. Each typed constructor sets the
 * variant and its matching type tag in the same initializer list, and nothing changes them
 * afterwards, so the two cannot drift apart. ToString reads the variant alone and never needs the
 * tag.
 */
#include "Managers/AnalyticsManager/AnalyticsParameter.h"

#include <utility>

#include <fmt/format.h>

namespace Velunor {

AnalyticsParameter::AnalyticsParameter(std::string name, int32_t value)
    : name_(std::move(name)), value_(value), type_(ValueType::Int) {}
AnalyticsParameter::AnalyticsParameter(std::string name, int64_t value)
    : name_(std::move(name)), value_(value), type_(ValueType::Long) {}
AnalyticsParameter::AnalyticsParameter(std::string name, double value)
    : name_(std::move(name)), value_(value), type_(ValueType::Double) {}
AnalyticsParameter::AnalyticsParameter(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)), type_(ValueType::String) {}
// A null pointer becomes the empty string, because constructing std::string from null is
// undefined.
AnalyticsParameter::AnalyticsParameter(std::string name, const char* value)
    : AnalyticsParameter(std::move(name), std::string(value ? value : "")) {}

std::string AnalyticsParameter::ToString() const {
  return std::visit(
      [this](const auto& v) {
        // Strings are quoted so that a log tells text from numbers: level="3" for the string,
        // level=3 for the integer.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          return fmt::format("{}=\"{}\"", name_, v);
        } else {
          return fmt::format("{}={}", name_, v);
        }
      },
      value_);
}

}  // namespace Velunor
