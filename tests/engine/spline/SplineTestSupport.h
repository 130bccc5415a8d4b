#pragma once
// Shared set-up for the spline tests: an engine with a scene, and splines on fresh objects.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/spline/SplineComputer.h"

namespace engine::spline::test {

inline std::vector<SplinePoint> Points(std::initializer_list<Vec3> positions) {
  std::vector<SplinePoint> out;
  for (const Vec3& p : positions) out.emplace_back(p);
  return out;
}

// `count` points on a quarter circle of `radius` around the origin in the XZ plane, from
// (radius, 0, 0) to (0, 0, radius).
inline std::vector<SplinePoint> QuarterCircle(float radius, int count) {
  std::vector<SplinePoint> out;
  for (int i = 0; i < count; ++i) {
    const float a =
        static_cast<float>(i) / static_cast<float>(count - 1) * std::numbers::pi_v<float> / 2;
    out.emplace_back(Vec3(radius * std::cos(a), 0, radius * std::sin(a)));
  }
  return out;
}

inline ::testing::AssertionResult Vec3Near(const Vec3& actual, const Vec3& expected,
                                           float tolerance = 1e-3f) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vec3(tolerance))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
         << ", " << expected.y << ", " << expected.z << ") within " << tolerance;
}
#define EXPECT_VEC3_NEAR(actual, ...) EXPECT_TRUE(Vec3Near(actual, __VA_ARGS__))

class SplineTest : public ::testing::Test {
 protected:
  SplineTest() { engine_.scenes().createScene("SplineTest"); }

  SplineComputer& MakeSpline(const std::vector<SplinePoint>& points,
                             SplineType type = SplineType::CatmullRom) {
    SplineComputer& s =
        GameObject::Create(engine_.context(), "Spline").addComponent<SplineComputer>();
    s.setType(type);
    s.SetPoints(points);
    return s;
  }

  Engine engine_;
};

}  // namespace engine::spline::test
