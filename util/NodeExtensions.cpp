/*
 * Position is read and written as a whole vector, so each setter copies it, replaces one
 * coordinate and writes it back. X uses world space, Z local space.
 */
#include "util/NodeExtensions.h"

namespace NodeExtensions {

float X(const engine::Transform& transform) { return transform.position().x; }

engine::Transform& SetX(engine::Transform& transform, float x) {
  engine::Vec3 p = transform.position();
  p.x = x;
  transform.setPosition(p);
  return transform;
}

float LocalZ(const engine::Transform& transform) { return transform.localPosition().z; }

engine::Transform& SetLocalZ(engine::Transform& transform, float z) {
  engine::Vec3 p = transform.localPosition();
  p.z = z;
  transform.setLocalPosition(p);
  return transform;
}

}  // namespace NodeExtensions
