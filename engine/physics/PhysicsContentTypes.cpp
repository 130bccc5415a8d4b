/*
 * Adds the three collider classes and Rigidbody to the shared content registry under the type
 * names that content uses.
 */
#include "engine/physics/PhysicsContentTypes.h"

#include "engine/content/Registry.h"
#include "engine/physics/Physics.h"

namespace engine {

void RegisterPhysicsContentTypes() {
  content::Registry& r = content::Registry::instance();
  r.component<BoxCollider>("BoxCollider");
  r.component<SphereCollider>("SphereCollider");
  r.component<CapsuleCollider>("CapsuleCollider");
  r.component<Rigidbody>("Rigidbody");
}

}  // namespace engine
