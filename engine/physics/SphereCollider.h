#pragma once
// A sphere collider around `center`; the radius scales with the largest axis of the
// transform's lossy scale, so it stays a sphere.
// Content: {"type": "SphereCollider", "center": [0, 0, 0], "radius": 0.5, "isTrigger": false}
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;

  Vec3 center() const { return center_; }
  void setCenter(const Vec3& center);
  float radius() const { return radius_; }
  void setRadius(float radius);

  Vec3 ClosestPoint(const Vec3& position) const override;

  static void Reflect(content::Fields<SphereCollider>& f);

 protected:
  Vec3 localCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
  void resizeShape(btCollisionShape& shape, const Vec3& scale) const override;

 private:
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

}  // namespace engine
