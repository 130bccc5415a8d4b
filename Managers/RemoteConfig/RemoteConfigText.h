#pragma once
// Text forms of remote-configuration values and the number parsing the getters share.
//
// Parsing accepts what the stores send: surrounding white space, a leading sign, and for
// floating-point numbers a fraction, an exponent, "Infinity" and "NaN". The result tells a
// text that is no number of the kind apart from one that is but does not fit the type;
// callers treat the two differently. A floating-point text too small to represent reads
// as zero, not as out of range.
// Text forms: integers in decimal, floating-point numbers in their shortest exact
// round-trip form ("0.5", "1E+20"), booleans as "True" and "False".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velunor {

enum class TextParseStatus { Ok, NotANumber, OutOfRange };

template <class T>
struct TextParse {
  TextParseStatus status = TextParseStatus::NotANumber;
  T value{};
  bool ok() const { return status == TextParseStatus::Ok; }
};

TextParse<int32_t> ParseInt32(std::string_view text);
TextParse<int64_t> ParseInt64(std::string_view text);
TextParse<float> ParseFloat(std::string_view text);
TextParse<double> ParseDouble(std::string_view text);
// "true" or "false" in any letter case, with surrounding white space.
std::optional<bool> ParseBool(std::string_view text);

std::string ToText(int32_t value);
std::string ToText(int64_t value);
std::string ToText(float value);
std::string ToText(double value);
std::string ToText(bool value);

}  // namespace Velunor
