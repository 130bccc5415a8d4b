#pragma once
// A capsule collider around `center`: total length `height` (caps included) along the local
// axis `direction` (0 x, 1 y, 2 z). The height scales with that axis of the lossy scale, the
// radius with the larger of the other two. A height below twice the radius gives a sphere.
// Content: {"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 0.5, "height": 2,
//           "direction": 1, "isTrigger": false}
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() = default;

  Vec3 center() const { return center_; }
  void setCenter(const Vec3& center);
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);
  int direction() const { return direction_; }
  void setDirection(int direction);  // clamped to 0..2

  Vec3 ClosestPoint(const Vec3& position) const override;

  static void Reflect(content::Fields<CapsuleCollider>& f);

 protected:
  Vec3 localCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
  void resizeShape(btCollisionShape& shape, const Vec3& scale) const override;

 private:
  // Scaled radius and half length of the inner segment.
  void scaledDimensions(float& radius, float& halfSegment) const;

  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace engine
