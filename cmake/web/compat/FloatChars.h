// Shortest round-trip float and double text, the way std::to_chars writes it, and the
// matching reader. The web build's libc++ (13) has neither for floating point, and the text
// must be the desktop's byte for byte: the stored progress, the replays and the state digest
// are written with it. Built on printf's and strtod's correctly rounded conversions (musl's on
// the web); the desktop's tests compare it against std::to_chars/from_chars.
#pragma once
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace railsketch::float_chars {

struct ToResult {
  char* ptr;
  std::errc ec;
};
struct FromResult {
  const char* ptr;
  std::errc ec;
};

namespace detail {

template <class T>
T Parse(const char* text) {
  if constexpr (sizeof(T) == sizeof(float))
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

// The decimal digits (no sign, no point, no trailing zeros) and the exponent of the first one
// of the shortest decimal that reads back as `value` (finite, above zero); of several, the
// nearest.
template <class T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
  constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  char buffer[64];
  for (int precision = 1; precision <= kMaxDigits; ++precision) {
    // The nearest decimal of `precision` digits, correctly rounded.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
    const char* e = std::strchr(buffer, 'e');
    std::string nearest;
    for (const char* c = buffer; c != e; ++c)
      if (*c != '.') nearest += *c;
    const int nearestExponent = std::atoi(e + 1);
    const auto reads = [&](const std::string& d, int exp) {
      std::string text = d.substr(0, 1) + "." + d.substr(1) + "e" + std::to_string(exp);
      return Parse<T>(text.c_str()) == value;
    };
    std::string found;
    int foundExponent = 0;
    if (reads(nearest, nearestExponent)) {
      found = nearest;
      foundExponent = nearestExponent;
    } else {
      // Next to a power of two the interval that reads back is lopsided: a neighbour of the
      // nearest decimal can be inside it when the nearest is not.
      for (int step : {1, -1}) {
        std::string d = nearest;
        int exp = nearestExponent;
        int i = static_cast<int>(d.size()) - 1;
        if (step > 0) {
          while (i >= 0 && d[i] == '9') d[i--] = '0';
          if (i < 0) {
            d.insert(d.begin(), '1');
            d.pop_back();
            ++exp;
          } else {
            ++d[i];
          }
        } else {
          while (i >= 0 && d[i] == '0') d[i--] = '9';
          if (i < 0) continue;
          --d[i];
          if (d[0] == '0') {
            if (d.size() == 1) continue;
            d.erase(d.begin());
            d.push_back('9');
            --exp;
          }
        }
        if (reads(d, exp)) {
          found = d;
          foundExponent = exp;
          break;
        }
      }
    }
    if (!found.empty()) {
      while (found.size() > 1 && found.back() == '0') found.pop_back();
      digits = found;
      exponent = foundExponent;
      return;
    }
  }
}

template <class T>
ToResult Write(char* first, char* last, T value) {
  std::string text;
  if (std::signbit(value)) text += '-';
  if (std::isnan(value)) {
    text += "nan";
  } else if (std::isinf(value)) {
    text += "inf";
  } else if (value == 0) {
    text += '0';
  } else {
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::fabs(value), digits, exponent);
    const int count = static_cast<int>(digits.size());
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    scientific += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);
    // Fixed notation's length; a tie goes to fixed.
    int fixedLength = 0;
    if (exponent < 0)
      fixedLength = 2 + (-exponent - 1) + count;
    else if (count <= exponent + 1)
      fixedLength = exponent + 1;
    else
      fixedLength = count + 1;
    if (fixedLength > static_cast<int>(scientific.size())) {
      text += scientific;
    } else if (exponent < 0) {
      text += "0." + std::string(-exponent - 1, '0') + digits;
    } else if (count <= exponent + 1) {
      // A whole number is written exactly, not as its shortest digits padded with zeros.
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(static_cast<double>(value)));
      text += buffer;
    } else {
      text += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    }
  }
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

inline bool StartsWithNoCase(const char* first, const char* last, const char* word) {
  for (; *word != '\0'; ++word, ++first)
    if (first == last || (*first | 0x20) != *word) return false;
  return true;
}

// The general format: an optional '-', then digits with an optional point and an optional
// exponent, or inf, infinity, nan, nan(chars). No '+', no spaces, no hexadecimal.
template <class T>
FromResult Read(const char* first, const char* last, T& value) {
  const char* at = first;
  const bool negative = at != last && *at == '-';
  if (negative) ++at;
  if (StartsWithNoCase(at, last, "inf")) {
    at += StartsWithNoCase(at, last, "infinity") ? 8 : 3;
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return {at, std::errc()};
  }
  if (StartsWithNoCase(at, last, "nan")) {
    at += 3;
    if (at != last && *at == '(') {
      const char* p = at + 1;
      while (p != last && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) ++p;
      if (p != last && *p == ')') at = p + 1;
    }
    value = negative ? -std::nan("") : std::nan("");
    return {at, std::errc()};
  }
  bool anyDigit = false, nonZero = false;
  while (at != last && *at >= '0' && *at <= '9') {
    anyDigit = true;
    nonZero |= *at != '0';
    ++at;
  }
  if (at != last && *at == '.') {
    ++at;
    while (at != last && *at >= '0' && *at <= '9') {
      anyDigit = true;
      nonZero |= *at != '0';
      ++at;
    }
  }
  if (!anyDigit) return {first, std::errc::invalid_argument};
  if (at != last && (*at == 'e' || *at == 'E')) {
    const char* p = at + 1;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (p != last && *p >= '0' && *p <= '9') {
      while (p != last && *p >= '0' && *p <= '9') ++p;
      at = p;
    }
  }
  const std::string text(first, at);
  const T parsed = Parse<T>(text.c_str());
  if (std::isinf(parsed) || (parsed == 0 && nonZero)) return {at, std::errc::result_out_of_range};
  value = parsed;
  return {at, std::errc()};
}

}  // namespace detail

inline ToResult ToChars(char* first, char* last, float value) {
  return detail::Write(first, last, value);
}
inline ToResult ToChars(char* first, char* last, double value) {
  return detail::Write(first, last, value);
}
inline FromResult FromChars(const char* first, const char* last, float& value) {
  return detail::Read(first, last, value);
}
inline FromResult FromChars(const char* first, const char* last, double& value) {
  return detail::Read(first, last, value);
}

}  // namespace railsketch::float_chars
