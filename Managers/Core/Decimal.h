#pragma once
// An exact decimal number as stores quote prices: a sign, a magnitude below 2^96 and a
// scale of 0 to 28 decimal places (value = magnitude / 10^scale). Text round-trips exactly
// ("1.990" stays 1.990); comparison is by value, so 1.99 == 1.990. ToDouble gives the
// double nearest to the exact value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velunor {

class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  Decimal() = default;
  // mantissa / 10^scale; scale is clamped to 0..kMaxScale.
  Decimal(int64_t mantissa, int scale);

  // Plain decimal text: optional sign, digits, optional '.' and digits ("1.99", "-0.5",
  // "20"). Anything else, more than 28 decimal places or a magnitude of 2^96 or more gives
  // nothing.
  static std::optional<Decimal> Parse(std::string_view text);

  std::string ToString() const;
  double ToDouble() const;
  bool IsNegative() const { return negative_; }
  int Scale() const { return scale_; }

  friend bool operator==(const Decimal& a, const Decimal& b);

 private:
  using Magnitude = unsigned __int128;
  Decimal(bool negative, Magnitude magnitude, int scale);
  static Magnitude MaxMagnitude() { return (Magnitude{1} << 96) - 1; }

  bool negative_ = false;
  Magnitude magnitude_ = 0;
  int scale_ = 0;
};

}  // namespace Velunor
