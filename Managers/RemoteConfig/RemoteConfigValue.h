#pragma once
// A local default of remote configuration: a 32-bit or 64-bit integer, a double, a bool, a
// string, or any other value, which is kept by its text form (a float among them, so it
// is installed as text). The kind decides how a platform installs it; TextForm() is what a
// stub reads back.
#include <cstdint>
#include <string>
#include <utility>

namespace Velunor {

class RemoteConfigValue {
 public:
  enum class Kind { Int, Long, Double, Bool, String, Other };

  RemoteConfigValue(int32_t value);      // NOLINT: implicit so default maps read naturally
  RemoteConfigValue(int64_t value);      // NOLINT
  RemoteConfigValue(double value);       // NOLINT
  RemoteConfigValue(bool value);         // NOLINT
  RemoteConfigValue(std::string value);  // NOLINT
  // Without it a string literal would become a bool.
  RemoteConfigValue(const char* value);  // NOLINT
  RemoteConfigValue(float value);        // NOLINT: an "other" value, by its text form
  // Any other value, given by its text form.
  static RemoteConfigValue Other(std::string text);

  Kind kind() const { return kind_; }
  int64_t integer() const { return integer_; }       // Int (widened), Long, Bool (0 or 1)
  double number() const { return number_; }          // Double
  const std::string& text() const { return text_; }  // String, Other
  std::string TextForm() const;

  friend bool operator==(const RemoteConfigValue&, const RemoteConfigValue&) = default;

 private:
  RemoteConfigValue(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  int64_t integer_ = 0;
  double number_ = 0;
  std::string text_;
};

}  // namespace Velunor
