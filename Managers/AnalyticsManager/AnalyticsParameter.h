#pragma once
// One named value of an analytics event. The value is a 32-bit or 64-bit integer, a double
// or a string, and Type() always names the kind the value holds: only the constructors set
// them, together.
#include <cstdint>
#include <string>
#include <variant>

namespace Velunor {

class AnalyticsParameter {
 public:
  enum class ValueType : int32_t { Int = 0, Long = 1, Double = 2, String = 3 };
  using ValueHolder = std::variant<int32_t, int64_t, double, std::string>;

  AnalyticsParameter(std::string name, int32_t value);
  AnalyticsParameter(std::string name, int64_t value);
  AnalyticsParameter(std::string name, double value);
  AnalyticsParameter(std::string name, std::string value);
  // Without it a string literal would pick no constructor at all.
  AnalyticsParameter(std::string name, const char* value);

  const std::string& Name() const { return name_; }
  ValueType Type() const { return type_; }
  const ValueHolder& Value() const { return value_; }

  // The value of the matching kind; asking for another kind throws std::bad_variant_access.
  int32_t IntValue() const { return std::get<int32_t>(value_); }
  int64_t LongValue() const { return std::get<int64_t>(value_); }
  double DoubleValue() const { return std::get<double>(value_); }
  const std::string& StringValue() const { return std::get<std::string>(value_); }

  // "name=value" for logs.
  std::string ToString() const;

  friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;

 private:
  std::string name_;
  ValueHolder value_;
  ValueType type_;
};

}  // namespace Velunor
