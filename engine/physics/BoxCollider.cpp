/*
 * Keeps a box's centre and size and turns them into a Bullet box for the physics system, which
 * asks for a new shape or, when only the scale has changed, for new dimensions in place. The
 * setters store first and then call shapeChanged, which reads the stored values. ClosestPoint
 * works from the same fields without Bullet.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"

namespace engine {
namespace {

// Bullet's default collision margin, taken from inside the box so its outline stays exact.
constexpr float kBoxMargin = 0.04f;

void SetMargin(btBoxShape& box, const Vec3& half) {
  // Thin boxes get a thinner margin, or it would turn them inside out.
  const float smallest = std::min({half.x, half.y, half.z});
  // A box 0.05 thick has a half extent of 0.025, so its margin is 0.0125 instead of 0.04.
  box.setMargin(std::min(kBoxMargin, smallest * 0.5f));
}

}  // namespace

void BoxCollider::setCenter(const Vec3& center) {
  center_ = center;
  shapeChanged();
}

void BoxCollider::setSize(const Vec3& size) {
  size_ = glm::abs(size);
  shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const Vec3& scale) const {
  const Vec3 half = size_ * scale * 0.5f;
  auto box = std::make_unique<btBoxShape>(physics::ToBt(half));
  SetMargin(*box, half);
  return box;
}

void BoxCollider::resizeShape(btCollisionShape& shape, const Vec3& scale) const {
  const Vec3 half = size_ * scale * 0.5f;
  btBoxShape model(physics::ToBt(half));
  SetMargin(model, half);
  physics::CopyDimensions(static_cast<btBoxShape&>(shape), model);
}

Vec3 BoxCollider::ClosestPoint(const Vec3& position) const {
  const Transform& t = transform();
  const Quat rotation = t.rotation();
  const Vec3 centre = worldCenter();
  const Vec3 half = size_ * glm::abs(t.lossyScale()) * 0.5f;
  const Vec3 local = glm::inverse(rotation) * (position - centre);
  // In the box's own frame each axis clamps separately: with a half extent of 1, a local x of 3
  // becomes 1, and a point inside stays put.
  return centre + rotation * glm::clamp(local, -half, half);
}

void BoxCollider::Reflect(content::Fields<BoxCollider>& f) {
  f.optional("center", &BoxCollider::center_)
      .custom("size", false,
              [](BoxCollider& b, const content::Json& v, content::ReadContext& ctx) {
                content::ReadValue(v, b.size_, ctx);
                if (b.size_.x < 0 || b.size_.y < 0 || b.size_.z < 0)
                  ctx.fail("a box size cannot be negative, found " + ctx.show(v));
              })
      .optional("isTrigger", &BoxCollider::isTrigger_);
}

}  // namespace engine
