#pragma once
// A box collider: `size` along the object's local axes around `center`, both scaled by the
// transform's lossy scale.
// Content: {"type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 1], "isTrigger": false}
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;

  Vec3 center() const { return center_; }
  void setCenter(const Vec3& center);
  Vec3 size() const { return size_; }
  void setSize(const Vec3& size);

  Vec3 ClosestPoint(const Vec3& position) const override;

  static void Reflect(content::Fields<BoxCollider>& f);

 protected:
  Vec3 localCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const override;
  void resizeShape(btCollisionShape& shape, const Vec3& scale) const override;

 private:
  Vec3 center_{0, 0, 0};
  Vec3 size_{1, 1, 1};
};

}  // namespace engine
