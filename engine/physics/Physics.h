#pragma once
// Queries and settings of an engine's physics world, for gameplay code: each call names the
// engine (a component passes its context()). Ray casts see every collider in that world
// where its transform is at the time of the call, triggers included, and report the nearest
// hit; colliders of another engine are never seen.
#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

class EngineContext;

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
};

class Physics {
 public:
  // The nearest collider along `ray` within `maxDistance` whose layer bit is in `layerMask`
  // (bit n for layer n; -1 for all). False, with `hit` untouched, when nothing is hit or the
  // engine has no physics world.
  static bool Raycast(const EngineContext& context, const Ray& ray, RaycastHit& hit,
                      float maxDistance, int layerMask);
  static Vec3 gravity(const EngineContext& context);  // (0, -9.81, 0) unless changed
  // Throws std::logic_error when the engine has no physics world.
  static void setGravity(const EngineContext& context, const Vec3& gravity);
};

}  // namespace engine
