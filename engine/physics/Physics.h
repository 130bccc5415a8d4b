#pragma once
// Queries and settings of the running engine's physics world, for gameplay code. Ray casts
// see every collider in the world where its transform is at the time of the call, triggers
// included, and report the nearest hit.
#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
};

class Physics {
 public:
  // The nearest collider along `ray` within `maxDistance` whose layer bit is in `layerMask`
  // (bit n for layer n; -1 for all). False, with `hit` untouched, when nothing is hit or no
  // engine runs.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask);
  static Vec3 gravity();  // (0, -9.81, 0) unless changed
  static void setGravity(const Vec3& gravity);
};

}  // namespace engine
