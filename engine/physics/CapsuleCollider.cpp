/*
 * Describes a capsule by radius, total height and axis, and derives its world size in one place,
 * scaledDimensions. Building, resizing and ClosestPoint all go through that method, so the Bullet
 * shape and the nearest-point answer agree. The setters clamp their value, store it and then call
 * shapeChanged, which rebuilds the shape while the collider is in the world.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"

namespace engine {

void CapsuleCollider::setCenter(const Vec3& center) {
  center_ = center;
  shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = std::max(radius, 0.0f);
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = std::max(height, 0.0f);
  shapeChanged();
}

void CapsuleCollider::setDirection(int direction) {
  // The value indexes vector components in scaledDimensions and ClosestPoint, so it must stay
  // within 0..2.
  direction_ = std::clamp(direction, 0, 2);
  shapeChanged();
}

void CapsuleCollider::scaledDimensions(float& radius, float& halfSegment) const {
  const Vec3 scale = glm::abs(transform().lossyScale());
  // Here a is the capsule's axis, b and c the two across it. With direction 1, radius 0.5, height
  // 2 and scale (1, 2, 3), the radius is 0.5 * 3 = 1.5 and the half segment 2 * 2 * 0.5 - 1.5 =
  // 0.5.
  const int a = direction_, b = (direction_ + 1) % 3, c = (direction_ + 2) % 3;
  radius = radius_ * std::max(scale[b], scale[c]);
  halfSegment = std::max(0.0f, height_ * scale[a] * 0.5f - radius);
}

// The scale argument is unused because scaledDimensions reads the transform's lossy scale itself.
std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(const Vec3& /*scale*/) const {
  float radius = 0, halfSegment = 0;
  scaledDimensions(radius, halfSegment);
  // Bullet takes the length between the cap centres, not the total height.
  const float segment = 2 * halfSegment;
  switch (direction_) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(radius, segment);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(radius, segment);
    default:
      return std::make_unique<btCapsuleShape>(radius, segment);
  }
}

void CapsuleCollider::resizeShape(btCollisionShape& shape, const Vec3& /*scale*/) const {
  float radius = 0, halfSegment = 0;
  scaledDimensions(radius, halfSegment);
  const float segment = 2 * halfSegment;
  auto& capsule = static_cast<btCapsuleShape&>(shape);
  // The direction is a setting: changing it builds a new shape, so the class still fits.
  switch (direction_) {
    case 0:
      physics::CopyDimensions(capsule, btCapsuleShapeX(radius, segment));
      break;
    case 2:
      physics::CopyDimensions(capsule, btCapsuleShapeZ(radius, segment));
      break;
    default:
      physics::CopyDimensions(capsule, btCapsuleShape(radius, segment));
      break;
  }
}

Vec3 CapsuleCollider::ClosestPoint(const Vec3& position) const {
  float radius = 0, halfSegment = 0;
  scaledDimensions(radius, halfSegment);
  const Vec3 centre = worldCenter();
  Vec3 axis(0);
  axis[direction_] = 1;
  axis = transform().rotation() * axis;
  // The nearest point of the inner segment: project onto the axis, then stop at the cap centres.
  const float along = std::clamp(glm::dot(position - centre, axis), -halfSegment, halfSegment);
  const Vec3 core = centre + axis * along;
  const Vec3 offset = position - core;
  const float distance = glm::length(offset);
  // A position on the segment itself has distance 0 and returns here, before the division below.
  if (distance <= radius) return position;
  return core + offset * (radius / distance);
}

void CapsuleCollider::Reflect(content::Fields<CapsuleCollider>& f) {
  using content::Json;
  using content::ReadContext;
  f.optional("center", &CapsuleCollider::center_)
      .custom("radius", false,
              [](CapsuleCollider& c, const Json& v, ReadContext& ctx) {
                content::ReadValue(v, c.radius_, ctx);
                if (c.radius_ < 0) ctx.fail("a radius cannot be negative, found " + ctx.show(v));
              })
      .custom("height", false,
              [](CapsuleCollider& c, const Json& v, ReadContext& ctx) {
                content::ReadValue(v, c.height_, ctx);
                if (c.height_ < 0) ctx.fail("a height cannot be negative, found " + ctx.show(v));
              })
      .custom("direction", false,
              [](CapsuleCollider& c, const Json& v, ReadContext& ctx) {
                content::ReadValue(v, c.direction_, ctx);
                if (c.direction_ < 0 || c.direction_ > 2)
                  ctx.fail("direction must be 0 (x), 1 (y) or 2 (z), found " + ctx.show(v));
              })
      .optional("isTrigger", &CapsuleCollider::isTrigger_);
}

}  // namespace engine
