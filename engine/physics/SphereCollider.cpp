/*
 * Supplies the Bullet sphere for a collider and answers closest-point queries against the same
 * scaled radius. The setters report each change through shapeChanged(), while content loading
 * fills the fields directly.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"

namespace engine {
namespace {

float ScaledRadius(float radius, const Vec3& scale) {
  // Radius 0.5 under scale (1, 3, 2) gives 1.5.
  return radius * std::max({scale.x, scale.y, scale.z});
}

}  // namespace

void SphereCollider::setCenter(const Vec3& center) {
  center_ = center;
  shapeChanged();
}

void SphereCollider::setRadius(float radius) {
  radius_ = std::max(radius, 0.0f);
  shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(const Vec3& scale) const {
  return std::make_unique<btSphereShape>(ScaledRadius(radius_, scale));
}

// Updates the existing shape in place from a temporary sphere; the cast requires a shape that
// buildShape made.
void SphereCollider::resizeShape(btCollisionShape& shape, const Vec3& scale) const {
  physics::CopyDimensions(static_cast<btSphereShape&>(shape),
                          btSphereShape(ScaledRadius(radius_, scale)));
}

Vec3 SphereCollider::ClosestPoint(const Vec3& position) const {
  const Vec3 centre = worldCenter();
  const float radius = ScaledRadius(radius_, glm::abs(transform().lossyScale()));
  const Vec3 offset = position - centre;
  const float distance = glm::length(offset);
  // A point inside is its own closest point. This also covers the centre, so the division below
  // never sees a distance of 0.
  if (distance <= radius) return position;
  return centre + offset * (radius / distance);
}

void SphereCollider::Reflect(content::Fields<SphereCollider>& f) {
  f.optional("center", &SphereCollider::center_)
      .custom("radius", false,
              [](SphereCollider& s, const content::Json& v, content::ReadContext& ctx) {
                content::ReadValue(v, s.radius_, ctx);
                // Loading refuses a negative radius, whereas setRadius raises it to 0.
                if (s.radius_ < 0) ctx.fail("a radius cannot be negative, found " + ctx.show(v));
              })
      .optional("isTrigger", &SphereCollider::isTrigger_);
}

}  // namespace engine
