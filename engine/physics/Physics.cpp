#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsSystem.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  if (!physics::PhysicsSystem::exists()) return false;
  return physics::PhysicsSystem::current().raycast(ray, hit, maxDistance, layerMask);
}

Vec3 Physics::gravity() {
  return physics::PhysicsSystem::exists() ? physics::PhysicsSystem::current().gravity()
                                          : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& gravity) {
  physics::PhysicsSystem::current().setGravity(gravity);
}

}  // namespace engine
