// The web build's float text (cmake/web/compat/FloatChars.h) against the desktop's
// std::to_chars/from_chars: the same bytes, or stored progress and digests would differ.
#include "cmake/web/compat/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

template <class T>
std::string DesktopText(T value) {
  // The shortest text that reads back to the same float or double fits easily in 64 characters.
  // to_chars writes no terminating zero, so the string is cut at the returned pointer.
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

template <class T>
std::string FallbackText(T value) {
  char buffer[64];
  const auto r = railsketch::float_chars::ToChars(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buffer, r.ptr);
}

// Values where the choice of notation, the digit count or the rounding is easy to get wrong.
template <class T>
std::vector<T> EdgeValues() {
  using L = std::numeric_limits<T>;
  // Both zeros are listed because their texts differ in the sign. 16777216 is 2^24 and
  // 9007199254740992 is 2^53, where float and double stop holding every whole number. NaN is left
  // out.
  std::vector<T> values = {T(0), -T(0), T(1), T(-1), T(0.1), T(0.2), T(0.3), T(1) / T(3),
                           T(100), T(1200), T(123456), T(0.001), T(1e-5), T(1e-7), T(1e9),
                           T(1e10), T(1e15), T(1e16), T(1e21), T(1e22), T(16777216),
                           T(33554432), T(4294967296.0), T(9007199254740992.0), T(2.5),
                           T(0.5), T(1e-30), T(3.4e38), L::max(), L::lowest(), L::min(),
                           L::denorm_min(), L::epsilon(), L::infinity(), -L::infinity()};
  // Powers of two, where the interval that reads back is lopsided, and their neighbours.
  for (int e = L::min_exponent - L::digits; e < L::max_exponent; e += 3) {
    // The first exponent gives the smallest subnormal: for float, -125 - 24 = -149. Steps of three
    // then end at 2^127 for float and 2^1023 for double, the largest finite powers.
    const T p = std::ldexp(T(1), e);
    values.insert(values.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity())});
  }
  // Whole numbers around the end of exact integers, written exactly in fixed notation.
  for (T v = T(1); v < T(1e20); v *= T(7)) values.insert(values.end(), {v, v + 1, v * 10 - 1});
  return values;
}

// Returns twice `count` values: first random bit patterns, then decimals from -100 to 100 in steps
// of 0.001. `Bits` must be as wide as T, or bit_cast does not compile.
template <class Bits, class T>
std::vector<T> RandomValues(int count) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(20261226);
  std::vector<T> values;
  while (static_cast<int>(values.size()) < count) {
    // Random bits spread the values over all exponents, very small to very large, where a uniform
    // range would give mostly large ones. For float, the low 32 bits are used.
    const T v = std::bit_cast<T>(static_cast<Bits>(random()));
    // Infinities and NaNs are dropped without being counted, so the loop still delivers `count`
    // finite values.
    if (std::isfinite(v)) values.push_back(v);
  }
  // Short decimals, the kind the game stores (positions, seconds, volumes).
  for (int i = 0; i < count; ++i)
    values.push_back(static_cast<T>(static_cast<int>(random() % 200001) - 100000) / T(1000));
  return values;
}

TEST(FloatCharsWrite, MatchesTheDesktopOnEdgeAndRandomValues) {
  for (const float v : EdgeValues<float>()) EXPECT_EQ(FallbackText(v), DesktopText(v)) << v;
  for (const double v : EdgeValues<double>()) EXPECT_EQ(FallbackText(v), DesktopText(v)) << v;
  // ASSERT stops at the first mismatch instead of printing thousands. The bits are shown because a
  // printed float is rounded and may not identify the value.
  for (const float v : RandomValues<uint32_t, float>(20000))
    ASSERT_EQ(FallbackText(v), DesktopText(v)) << std::bit_cast<uint32_t>(v);
  for (const double v : RandomValues<uint64_t, double>(20000))
    ASSERT_EQ(FallbackText(v), DesktopText(v)) << std::bit_cast<uint64_t>(v);
}

TEST(FloatCharsWrite, ReportsABufferTooSmall) {
  char buffer[4];
  // "0.125" needs five characters and the buffer has four. As with std::to_chars, the pointer must
  // then be the end of the buffer.
  const auto r = railsketch::float_chars::ToChars(buffer, buffer + sizeof buffer, 0.125);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buffer + sizeof buffer);
}

template <class T>
using FloatCharsBits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

template <class T>
void ExpectSameRead(const std::string& text) {
  // Both start at 42 because from_chars leaves its target alone on failure; for text such as "abc"
  // the comparison below then checks that the fallback does so too.
  T desktop = T(42), fallback = T(42);
  const char* first = text.data();
  const char* last = first + text.size();
  const auto d = std::from_chars(first, last, desktop);
  const auto f = railsketch::float_chars::FromChars(first, last, fallback);
  EXPECT_EQ(f.ec, d.ec) << text;
  // The offset shows how much was consumed: "1.5e" is read as 1.5 and stops after three
  // characters, before the unfinished exponent.
  EXPECT_EQ(f.ptr - first, d.ptr - first) << text;
  // NaN has many bit patterns, so only being NaN is compared. Other results are compared by bits,
  // which tells -0 from 0.
  if (std::isnan(desktop))
    EXPECT_TRUE(std::isnan(fallback)) << text;
  else
    EXPECT_EQ(std::bit_cast<FloatCharsBits<T>>(fallback), std::bit_cast<FloatCharsBits<T>>(desktop))
        << text;
}

TEST(FloatCharsRead, MatchesTheDesktopOnATableOfTexts) {
  // Several texts are valid only in part or not at all: from_chars takes no leading plus or space,
  // and reads "0x1p3" as 0, stopping at the x. 9007199254740993 is 2^53 + 1, halfway between two
  // doubles, and "1e-46" is too small for float but ordinary for double.
  const std::vector<std::string> texts = {
      "0", "-0", "1", "0.1", "-2.5", "1e5", "1E5", "1e+05", "1e-07", ".5", "5.", "1.5e",
      "1.5e+", "2e-x", "12abc", "1.2.3", "", "-", ".", "+1", " 1", "e5", "inf", "-inf",
      "INF", "Infinity", "infinit", "nan", "-nan", "nan(123)", "nan(", "NaN", "1e400",
      "-1e400", "1e-400", "0e-400", "0.000", "4e-320", "3.4028236e38", "1e-46",
      "0.30000000000000004", "123456789012345678901234567890", "0x1p3", "9007199254740993",
      "2.2250738585072011e-308", "00012", "1e0000000000000000000000005"};
  for (const std::string& text : texts) {
    ExpectSameRead<double>(text);
    ExpectSameRead<float>(text);
  }
}

TEST(FloatCharsRead, ReadsBackWhatItWrites) {
  for (const double v : RandomValues<uint64_t, double>(5000)) {
    char buffer[64];
    const auto w = railsketch::float_chars::ToChars(buffer, buffer + sizeof buffer, v);
    double back = 0;
    const auto r = railsketch::float_chars::FromChars(buffer, w.ptr, back);
    ASSERT_EQ(r.ec, std::errc());
    // The reader must consume the whole text; stopping early could still give a plausible number.
    ASSERT_EQ(r.ptr, w.ptr);
    ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v));
  }
}

}  // namespace
