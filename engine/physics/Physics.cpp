/*
 * Forwards each call to the context's physics system if it has one. Without one, a ray cast misses
 * and gravity reads as the default, but setting gravity throws, because there is nowhere to keep
 * the value.
 */
#include "engine/physics/Physics.h"

#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

bool Physics::Raycast(const EngineContext& context, const Ray& ray, RaycastHit& hit,
                      float maxDistance, int layerMask) {
  if (!context.hasPhysics()) return false;
  return context.physics().raycast(ray, hit, maxDistance, layerMask);
}

Vec3 Physics::gravity(const EngineContext& context) {
  return context.hasPhysics() ? context.physics().gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const EngineContext& context, const Vec3& gravity) {
  if (!context.hasPhysics())
    throw std::logic_error("physics: this engine has no world to set gravity in");
  context.physics().setGravity(gravity);
}

}  // namespace engine
