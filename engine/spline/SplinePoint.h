#pragma once
// The value types of a spline: control points as authored or drawn, and the samples that
// evaluation returns (a position with an orthonormal frame: forward along the curve, up from
// the interpolated point normals, right = up x forward, so X right, Y up, Z forward like a
// mesh's own axes).
#include <cstdint>

#include "engine/core/Math.h"

namespace engine::spline {

enum class SplineType { CatmullRom, BSpline, Bezier, Linear };
enum class SplineDirection { Forward, Backward };
enum class SplinePointType { SmoothMirrored, SmoothFree, Broken };
// World: points are world positions. Local: points are relative to the SplineComputer's
// transform and follow it when it moves; evaluation always answers in world space.
enum class SplineSpace { World, Local };

struct SplinePoint {
  SplinePointType type = SplinePointType::SmoothMirrored;
  Vec3 position{};
  Vec3 tangent{};   // Bezier handle before the point
  Vec3 tangent2{};  // Bezier handle after the point
  Vec3 normal{0, 1, 0};
  float size = 1;
  Color color{};  // white

  SplinePoint() = default;
  explicit SplinePoint(const Vec3& p) : position(p), tangent(p), tangent2(p) {}

  friend bool operator==(const SplinePoint&, const SplinePoint&) = default;
};

struct SplineSample {
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  Vec3 up{0, 1, 0};
  Vec3 right{1, 0, 0};
  float size = 1;
  Color color{};
  double percent = 0;
};

}  // namespace engine::spline
