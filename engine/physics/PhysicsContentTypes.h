#pragma once
// Registers the physics components (colliders, Rigidbody) with the content registry.
namespace engine {
void RegisterPhysicsContentTypes();
}
