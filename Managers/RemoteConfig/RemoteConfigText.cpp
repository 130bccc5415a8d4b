/*
 * Converts between configuration values and text. The parsers trim white space, drop one leading
 * plus and require the whole remaining text to be consumed, so a partly numeric text counts as no
 * number. The floating-point parser takes a second step to tell overflow from underflow, which
 * from_chars reports with the same error. ToText writes forms that the parser of the same type
 * reads back to the same value.
 */
#include "Managers/RemoteConfig/RemoteConfigText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace Velunor {
namespace {

// The result is a view into the caller's text, and empty when there is only white space, which the
// number parsers report as NotANumber.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// from_chars refuses a leading '+', which the stores may send.
std::string_view StripPlus(std::string_view text) {
  // "+5" becomes "5". A lone "+", "+-5" and "++5" stay as they are, so from_chars rejects them
  // instead of reading "+-5" as -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') return text.substr(1);
  return text;
}

template <class T>
TextParse<T> ParseInteger(std::string_view text) {
  text = StripPlus(Trim(text));
  TextParse<T> out;
  if (text.empty()) return out;
  // On overflow from_chars still moves past all the digits, so the end check comes first: as an
  // int32, "99999999999" is OutOfRange but "99999999999x" is NotANumber.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out.value);
  if (end != text.data() + text.size()) {
    // For "12abc" from_chars has already stored 12, so the value is cleared.
    out.value = {};
    return out;  // junk after the digits, or no digits at all
  }
  if (error == std::errc::result_out_of_range) {
    out.status = TextParseStatus::OutOfRange;
  } else if (error == std::errc()) {
    out.status = TextParseStatus::Ok;
  }
  return out;
}

template <class T>
TextParse<T> ParseFloating(std::string_view text) {
  text = StripPlus(Trim(text));
  TextParse<T> out;
  if (text.empty()) return out;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return out;
  if (error == std::errc()) {
    out.status = TextParseStatus::Ok;
    out.value = value;
    return out;
  }
  if (error != std::errc::result_out_of_range) return out;
  // Out of range is either too large (an error) or too small (zero or subnormal).
  const std::string copy(text);
  errno = 0;
  // Reading as double settles the case: as a float, "1e39" exceeds the maximum and is OutOfRange,
  // while "1e-50" narrows to 0 and is Ok. As a double, "1e400" becomes infinite here. The copy
  // supplies the terminating null that strtod needs.
  const double wide = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(wide) || std::fabs(wide) > static_cast<double>(std::numeric_limits<T>::max())) {
    out.status = TextParseStatus::OutOfRange;
    return out;
  }
  out.status = TextParseStatus::Ok;
  out.value = static_cast<T>(wide);
  return out;
}

template <class T>
std::string FloatingText(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest form of a double takes at most 24 characters, so the buffer suffices.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // to_chars writes "1e+20", while the text form used here is "1E+20".
  const size_t e = text.find('e');
  if (e != std::string::npos) text[e] = 'E';
  return text;
}

}  // namespace

TextParse<int32_t> ParseInt32(std::string_view text) { return ParseInteger<int32_t>(text); }
TextParse<int64_t> ParseInt64(std::string_view text) { return ParseInteger<int64_t>(text); }
TextParse<float> ParseFloat(std::string_view text) { return ParseFloating<float>(text); }
TextParse<double> ParseDouble(std::string_view text) { return ParseFloating<double>(text); }

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  // Folds ASCII capitals only, adding 32 ('T' 84 to 't' 116), so the words compared against must
  // be in lower case.
  auto equalsIgnoringCase = [text](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equalsIgnoringCase("true")) return true;
  if (equalsIgnoringCase("false")) return false;
  return std::nullopt;
}

std::string ToText(int32_t value) { return std::to_string(value); }
std::string ToText(int64_t value) { return std::to_string(value); }
std::string ToText(float value) { return FloatingText(value); }
std::string ToText(double value) { return FloatingText(value); }
std::string ToText(bool value) { return value ? "True" : "False"; }

}  // namespace Velunor
