/*
 * Pins down how remote config text becomes numbers and booleans, and how default values become
 * text. The number parsers return a status beside the value, so a caller can tell text that is no
 * number from a number too large for the type; ParseBool returns an empty optional for text it
 * does not know. The text form of a RemoteConfigValue has to survive the way back through these
 * parsers. RemoteConfigDefaults holds such values under unique keys, in the order they were added.
 */
#include "Managers/RemoteConfig/RemoteConfigText.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Managers/RemoteConfig/RemoteConfigDefaults.h"
#include "Managers/RemoteConfig/RemoteConfigValue.h"

namespace {

using namespace Velunor;
constexpr auto kOk = TextParseStatus::Ok;
constexpr auto kNaN = TextParseStatus::NotANumber;
constexpr auto kRange = TextParseStatus::OutOfRange;

TEST(RemoteConfigText, IntegersTellBadTextFromNumbersThatDoNotFit) {
  // Each row goes through both widths. 2147483648 is one past the 32-bit maximum and still fits 64
  // bits, while 9223372036854775808 is one past the 64-bit maximum and fits neither. White space
  // around the number and a single sign are accepted, but not a space inside it. The value in a
  // failing row is a filler and is not compared.
  const struct {
    const char* text;
    TextParseStatus int32;
    TextParseStatus int64;
    int64_t value;  // when it parses as a 64-bit integer
  } cases[] = {
      {"12", kOk, kOk, 12},
      {" -7\t", kOk, kOk, -7},
      {"+3", kOk, kOk, 3},
      {"2147483647", kOk, kOk, 2147483647},
      {"2147483648", kRange, kOk, 2147483648},
      {"4294967297", kRange, kOk, 4294967297},
      {"-9223372036854775808", kRange, kOk, INT64_MIN},
      {"9223372036854775808", kRange, kRange, 0},
      {"abc", kNaN, kNaN, 0},
      {"", kNaN, kNaN, 0},
      {"1.5", kNaN, kNaN, 0},
      {"12abc", kNaN, kNaN, 0},
      {"+-1", kNaN, kNaN, 0},
      {"1 2", kNaN, kNaN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt32(c.text).status, c.int32);
    const auto wide = ParseInt64(c.text);
    EXPECT_EQ(wide.status, c.int64);
    if (wide.ok()) {
      EXPECT_EQ(wide.value, c.value);
    }
  }
  // The lowest value has a magnitude one above the highest, so reading the digits as a positive
  // int and negating afterwards would wrongly refuse it.
  EXPECT_EQ(ParseInt32("-2147483648").value, INT32_MIN);
}

TEST(RemoteConfigText, FloatingPointNumbers) {
  // 1e40 is beyond a float, whose maximum is about 3.4e38, but fits a double; 1e400 fits neither.
  // Infinity written as a word is a valid value, whereas digits that overflow are an error.
  const struct {
    const char* text;
    TextParseStatus single;
    TextParseStatus wide;
    double value;
  } cases[] = {
      {"0.5", kOk, kOk, 0.5},
      {" -1.25E+2 ", kOk, kOk, -125.0},
      {"+.5", kOk, kOk, 0.5},
      {"12", kOk, kOk, 12.0},
      {"1e40", kRange, kOk, 1e40},
      {"1e400", kRange, kRange, 0},
      {"1e-400", kOk, kOk, 0.0},  // too small to hold reads as zero
      {"Infinity", kOk, kOk, std::numeric_limits<double>::infinity()},
      {"abc", kNaN, kNaN, 0},
      {"1.5x", kNaN, kNaN, 0},
      {"0x10", kNaN, kNaN, 0},
      {"", kNaN, kNaN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto f = ParseFloat(c.text);
    EXPECT_EQ(f.status, c.single);
    if (f.ok()) {
      // The cast happens only for rows that fit a float, so 1e40 is not converted.
      EXPECT_EQ(f.value, static_cast<float>(c.value));
    }
    const auto d = ParseDouble(c.text);
    EXPECT_EQ(d.status, c.wide);
    if (d.ok()) {
      EXPECT_EQ(d.value, c.value);
    }
  }
  // NaN is unequal to itself, so it cannot be a row in the table above.
  EXPECT_TRUE(std::isnan(ParseDouble("NaN").value));
}

TEST(RemoteConfigText, BooleansInAnyLetterCase) {
  EXPECT_EQ(ParseBool("true"), true);
  EXPECT_EQ(ParseBool(" FALSE "), false);
  EXPECT_EQ(ParseBool("True"), true);
  // An empty optional keeps "not a boolean" apart from false.
  EXPECT_EQ(ParseBool("1"), std::nullopt);
  EXPECT_EQ(ParseBool("yes"), std::nullopt);
  EXPECT_EQ(ParseBool(""), std::nullopt);
}

TEST(RemoteConfigText, DefaultValuesKeepTheirKindAndReadBackFromTheirTextForm) {
  // The kind follows the C++ type of the argument; a float has none of its own and becomes Other.
  // Its text is still that of the float: 0.1f gives "0.1", not the longer digits of the same value
  // widened to double.
  const struct {
    RemoteConfigValue value;
    RemoteConfigValue::Kind kind;
    const char* text;
  } cases[] = {
      {7, RemoteConfigValue::Kind::Int, "7"},
      {int64_t{4294967297}, RemoteConfigValue::Kind::Long, "4294967297"},
      {0.1, RemoteConfigValue::Kind::Double, "0.1"},
      {1e20, RemoteConfigValue::Kind::Double, "1E+20"},
      {true, RemoteConfigValue::Kind::Bool, "True"},
      {"hello", RemoteConfigValue::Kind::String, "hello"},
      {0.5f, RemoteConfigValue::Kind::Other, "0.5"},
      {0.1f, RemoteConfigValue::Kind::Other, "0.1"},
      {RemoteConfigValue::Other("2020-03-05"), RemoteConfigValue::Kind::Other, "2020-03-05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.kind(), c.kind);
    EXPECT_EQ(c.value.TextForm(), c.text);
  }
  // The text forms are exact: they parse back to the same number.
  EXPECT_EQ(ParseDouble(RemoteConfigValue(0.1).TextForm()).value, 0.1);
  EXPECT_EQ(ParseFloat(RemoteConfigValue(0.1f).TextForm()).value, 0.1f);
  EXPECT_EQ(ParseBool(RemoteConfigValue(false).TextForm()), false);
}

TEST(RemoteConfigText, DefaultsKeepInsertionOrderAndRefuseARepeatedKey) {
  // The keys are deliberately out of alphabetical order: a sorted map would list "a" before "b".
  RemoteConfigDefaults defaults{{"b", 1}, {"a", "x"}};
  defaults.Add("c", 2.5);
  std::vector<std::string> keys;
  for (const auto& [key, value] : defaults) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
  ASSERT_NE(defaults.Find("a"), nullptr);
  EXPECT_EQ(defaults.Find("a")->TextForm(), "x");
  EXPECT_EQ(defaults.Find("z"), nullptr);
  EXPECT_THROW(defaults.Add("b", 3), std::invalid_argument);
  // The refused Add changed nothing: the three earlier entries remain.
  EXPECT_EQ(defaults.size(), 3u);
  EXPECT_THROW((RemoteConfigDefaults{{"k", 1}, {"k", 2}}), std::invalid_argument);
}

}  // namespace
