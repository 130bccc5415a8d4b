/*
 * Checks how decimal text is parsed, printed, compared and turned into a double. Parse yields an
 * optional, empty for refused text, so the tests check it or dereference it where the text is
 * known to be good.
 */
#include "Managers/Core/Decimal.h"

#include <gtest/gtest.h>

namespace {

using Velunor::Decimal;

TEST(Decimal, TextRoundTripsAndConvertsToTheNearestDouble) {
  // The printed form drops a plus sign and the sign of zero and adds a leading zero, but keeps
  // trailing zeros: "1.990" stays "1.990".
  const struct {
    const char* text;
    const char* shown;
    double nearest;
  } cases[] = {
      {"1.99", "1.99", 1.99},
      {"1.990", "1.990", 1.99},
      {"-0.5", "-0.5", -0.5},
      {"+20", "20", 20.0},
      {".25", "0.25", 0.25},
      {"-0.00", "0.00", 0.0},
      {"79228162514264337593543950335", "79228162514264337593543950335", 7.922816251426434e28},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001", 1e-28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = Decimal::Parse(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->ToString(), c.shown);
    // Exact equality is meant: the result must be the very double the literal gives.
    EXPECT_EQ(d->ToDouble(), c.nearest);
  }
}

TEST(Decimal, RefusesTextThatIsNoPlainDecimalOrDoesNotFit) {
  for (const char* text : {"", "-", ".", "1.2.3", "1e5", " 1", "1,5", "abc",
                           "79228162514264337593543950336",       // 2^96
                           "0.00000000000000000000000000001"}) {  // 29 places
    SCOPED_TRACE(text);
    EXPECT_FALSE(Decimal::Parse(text).has_value());
  }
}

TEST(Decimal, ComparesByValueAndBuildsFromAMantissa) {
  EXPECT_EQ(*Decimal::Parse("1.99"), *Decimal::Parse("1.9900"));
  EXPECT_FALSE(*Decimal::Parse("1.99") == *Decimal::Parse("-1.99"));
  // Both have the digits 199, so the scale must count in the comparison.
  EXPECT_FALSE(*Decimal::Parse("1.99") == *Decimal::Parse("19.9"));
  EXPECT_EQ(Decimal(199, 2), *Decimal::Parse("1.99"));
  // This value's magnitude does not fit in int64_t, so it cannot be had by plain negation.
  EXPECT_EQ(Decimal(INT64_MIN, 0).ToString(), "-9223372036854775808");
  EXPECT_EQ(Decimal().ToString(), "0");
  EXPECT_EQ(Decimal(), *Decimal::Parse("-0"));
}

}  // namespace
