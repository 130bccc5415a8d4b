#pragma once
// Names of the physics server's entries, and what the server asks back of the components
// that hold them. The server (PhysicsSystem) owns every Bullet object, shape and body, and
// records which rigid body each collider belongs to; a Collider or Rigidbody keeps only the
// id of its entry and asks the server.
//
// An id is an index and a generation: freeing an entry bumps its slot's generation, so an id
// kept past that reads as absent instead of naming whichever entry reuses the slot.
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

class btCollisionShape;

namespace engine {
class Collider;
}

namespace engine::physics {

template <class Tag>
struct Id {
  static constexpr uint32_t kNone = ~0u;
  uint32_t index = kNone;
  uint32_t generation = 0;

  explicit operator bool() const { return index != kNone; }
  bool operator==(const Id&) const = default;
};

struct ColliderTag;
struct BodyTag;
using ColliderId = Id<ColliderTag>;
using BodyId = Id<BodyTag>;

// Velocities a body keeps while no collider simulates it, handed to the next one that does.
struct Motion {
  Vec3 velocity{0, 0, 0};
  Vec3 angularVelocity{0, 0, 0};
};

// What the server needs from a collider component in the world.
class ColliderLink {
 public:
  // Offset of the shape's centre from the object's origin, in the object's local space.
  virtual Vec3 localCenter() const = 0;
  // The Bullet shape for the current settings under the given absolute lossy scale.
  virtual std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const = 0;
  // Gives `shape`, made by buildShape with the same settings, the dimensions buildShape would
  // give it under `scale`, in place: an animated scale keeps its shape object.
  virtual void resizeShape(btCollisionShape& shape, const Vec3& scale) const = 0;
  // Another collider started overlapping this one (the stream part of a trigger report).
  virtual void triggerEntered(Collider& other) = 0;
  // The server is going away while the collider is still in it: forget the id.
  virtual void leftWorld() = 0;

 protected:
  ~ColliderLink() = default;
};

// What the server needs from a Rigidbody component in the world.
class BodyLink {
 public:
  // The server is going away while the body is still in it; `kept` is its last motion.
  virtual void leftWorld(const Motion& kept) = 0;

 protected:
  ~BodyLink() = default;
};

}  // namespace engine::physics
