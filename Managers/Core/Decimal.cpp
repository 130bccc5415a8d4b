#include "Managers/Core/Decimal.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Velunor {

Decimal::Decimal(int64_t mantissa, int scale)
    : negative_(mantissa < 0),
      // Via unsigned arithmetic, so INT64_MIN has a magnitude too.
      magnitude_(mantissa < 0 ? Magnitude{0ULL - static_cast<uint64_t>(mantissa)}
                              : Magnitude{static_cast<uint64_t>(mantissa)}),
      scale_(std::clamp(scale, 0, kMaxScale)) {
  if (magnitude_ == 0) negative_ = false;
}

// Drops the sign of zero, so "-0" parses equal to "0" although equality compares signs first.
Decimal::Decimal(bool negative, Magnitude magnitude, int scale)
    : negative_(negative && magnitude != 0), magnitude_(magnitude), scale_(scale) {}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Magnitude magnitude = 0;
  int digits = 0;
  int scale = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // A second '.' also ends up here and is rejected.
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    // Checked after every digit: the previous value is below 2^96, so ten times it plus 9 still
    // fits in 128 bits.
    if (magnitude > MaxMagnitude()) return std::nullopt;
    ++digits;
    if (point && ++scale > kMaxScale) return std::nullopt;
  }
  // Rejects "", "-" and ".", while ".5" and "5." pass.
  if (digits == 0) return std::nullopt;
  return Decimal(negative, magnitude, scale);
}

std::string Decimal::ToString() const {
  std::string digits;
  // Digits come out lowest first, and zeros then pad them to at least one more than the scale.
  // Magnitude 5 at scale 2 becomes "5", "500", reversed "005", then "0.05".
  Magnitude m = magnitude_;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  while (static_cast<int>(digits.size()) <= scale_) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  if (scale_ > 0) digits.insert(digits.end() - scale_, '.');
  if (negative_) digits.insert(digits.begin(), '-');
  return digits;
}

double Decimal::ToDouble() const {
  // strtod rounds correctly, which digit-by-digit arithmetic in doubles would not.
  return std::strtod(ToString().c_str(), nullptr);
}

bool operator==(const Decimal& a, const Decimal& b) {
  if (a.negative_ != b.negative_) return false;
  // Equal values have equal forms once trailing zeros of the fraction are stripped.
  auto reduce = [](Decimal::Magnitude m, int scale) {
    // 1990 at scale 3 becomes 199 at scale 2. Stopping at scale 0 keeps 20 distinct from 2, and
    // zero of any scale ends as 0 at scale 0.
    while (scale > 0 && m % 10 == 0) {
      m /= 10;
      --scale;
    }
    return std::pair{m, scale};
  };
  return reduce(a.magnitude_, a.scale_) == reduce(b.magnitude_, b.scale_);
}

}  // namespace Velunor
