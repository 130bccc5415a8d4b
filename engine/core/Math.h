#pragma once
// The math types of the engine: glm vectors and quaternions, plus the few conversions the
// game needs in Unity-like conventions (left-handed is not used: Y is up, Z is forward,
// angles in degrees on the authoring side).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

// A half-line from `origin` along the unit vector `direction` (screen rays, ray casts).
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned rectangle given by its minimum corner and its size (screen rectangles use
// pixels with the origin at the bottom-left).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(const Vec2& p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees, applied as Z, then X, then Y (yaw last), the
// order authoring tools use for a Y-up world.
Quat EulerDegrees(const Vec3& degrees);
// Euler angles in degrees of a rotation, each wrapped into [0, 360).
Vec3 ToEulerDegrees(const Quat& q);
// Rotation that looks along `forward` with `up` as the up direction; identity for a zero
// forward vector.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

}  // namespace engine
