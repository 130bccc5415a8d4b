/*
 * Checks that the constructor chosen for a value fixes the reported type, and that reading it as
 * another type throws.
 */
#include "Managers/AnalyticsManager/AnalyticsParameter.h"

#include <gtest/gtest.h>

namespace {

using Velunor::AnalyticsParameter;
using Type = AnalyticsParameter::ValueType;

TEST(AnalyticsParameter, TypeFollowsTheKindOfTheValue) {
  EXPECT_EQ(AnalyticsParameter("n", int32_t{1}).Type(), Type::Int);
  EXPECT_EQ(AnalyticsParameter("n", int64_t{1}).Type(), Type::Long);
  EXPECT_EQ(AnalyticsParameter("n", 1.5).Type(), Type::Double);
  EXPECT_EQ(AnalyticsParameter("n", std::string("s")).Type(), Type::String);
  // A literal is a string, not a pointer turned into something else.
  const AnalyticsParameter literal("ad_type", "Interstitial");
  EXPECT_EQ(literal.Type(), Type::String);
  EXPECT_EQ(literal.StringValue(), "Interstitial");
  // Pins the number of the enumerator, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(Type::String), 3);
  // The getter does not convert: asking a string for an integer throws.
  EXPECT_THROW(literal.IntValue(), std::bad_variant_access);
}

}  // namespace
