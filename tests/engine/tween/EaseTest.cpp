/*
 * Evaluates the easing curves at fixed points and compares them with known values. One test walks
 * a table for the end points, the midpoint and inputs outside 0 to 1; the other checks that paired
 * In and Out curves are point reflections of each other.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

namespace engine::tween {
namespace {

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndHasItsKnownMidpoint) {
  struct Case {
    Ease ease;
    // The value at t = 0.5. InQuad gives 0.5 * 0.5 = 0.25; the Back and Elastic curves leave the 0
    // to 1 range here, so only the input is clamped, not the output.
    float half;
  };
  // clang-format off
  const Case cases[] = {
      {Ease::Unset, 0.75f},  // the default, OutQuad
      {Ease::Linear, 0.5f},
      {Ease::InSine, 0.292893f},      {Ease::OutSine, 0.707107f},    {Ease::InOutSine, 0.5f},
      {Ease::InQuad, 0.25f},          {Ease::OutQuad, 0.75f},        {Ease::InOutQuad, 0.5f},
      {Ease::InCubic, 0.125f},        {Ease::OutCubic, 0.875f},      {Ease::InOutCubic, 0.5f},
      {Ease::InQuart, 0.0625f},       {Ease::OutQuart, 0.9375f},     {Ease::InOutQuart, 0.5f},
      {Ease::InQuint, 0.03125f},      {Ease::OutQuint, 0.96875f},    {Ease::InOutQuint, 0.5f},
      {Ease::InExpo, 0.03125f},       {Ease::OutExpo, 0.96875f},     {Ease::InOutExpo, 0.5f},
      {Ease::InCirc, 0.133975f},      {Ease::OutCirc, 0.866025f},    {Ease::InOutCirc, 0.5f},
      {Ease::InElastic, -0.015625f},  {Ease::OutElastic, 1.015625f}, {Ease::InOutElastic, 0.5f},
      {Ease::InBack, -0.0876975f},    {Ease::OutBack, 1.0876975f},   {Ease::InOutBack, 0.5f},
      {Ease::InBounce, 0.234375f},    {Ease::OutBounce, 0.765625f},  {Ease::InOutBounce, 0.5f},
  };
  // clang-format on
  ASSERT_EQ(std::size(cases), 32u) << "Linear, the thirty In/Out/InOut curves and Unset";
  for (const Case& c : cases) {
    // Prints the curve's number with a failure, since the checks are the same for the whole table.
    SCOPED_TRACE(static_cast<int>(c.ease));
    // The ends are compared exactly, so a finished tween can land on its end value without
    // rounding error.
    EXPECT_EQ(Evaluate(c.ease, 0), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1), 1.0f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5);
    EXPECT_EQ(Evaluate(c.ease, -3), 0.0f) << "clamped below";
    EXPECT_EQ(Evaluate(c.ease, 7), 1.0f) << "clamped above";
  }
}

TEST(Ease, InAndOutFormsMirrorEachOther) {
  const std::pair<Ease, Ease> pairs[] = {
      {Ease::InSine, Ease::OutSine},     {Ease::InQuad, Ease::OutQuad},
      {Ease::InExpo, Ease::OutExpo},     {Ease::InBack, Ease::OutBack},
      {Ease::InBounce, Ease::OutBounce}, {Ease::InCirc, Ease::OutCirc}};
  // Example for InQuad at t = 0.3: 1 - 0.7 * 0.7 = 0.51, which is what OutQuad gives at 0.3.
  for (auto [in, out] : pairs)
    for (float t : {0.1f, 0.3f, 0.62f, 0.9f})
      EXPECT_NEAR(Evaluate(out, t), 1 - Evaluate(in, 1 - t), 1e-5)
          << static_cast<int>(in) << " at " << t;
}

}  // namespace
}  // namespace engine::tween
