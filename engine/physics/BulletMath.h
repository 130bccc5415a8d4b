#pragma once
// Conversions between the engine's glm types and Bullet's, and shape helpers. Internal to
// engine/physics.
#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace engine::physics {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Makes `shape` the same size as `model`, a shape of the same class: spheres, boxes and
// capsules keep their whole size in these two fields. Setting them directly, rather than
// through a local scaling, keeps what the constructor derives from the size (a sphere's or
// capsule's margin is its radius, a box's margin is taken from inside) exactly as a new shape
// would have it. The qualified call stores the margin without the class's own adjustments.
inline void CopyDimensions(btConvexInternalShape& shape, const btConvexInternalShape& model) {
  shape.btConvexInternalShape::setMargin(model.getMargin());
  shape.setImplicitShapeDimensions(model.getImplicitShapeDimensions());
}

}  // namespace engine::physics
