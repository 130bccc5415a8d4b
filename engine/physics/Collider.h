#pragma once
// Base of the collider shapes. A collider is in the physics world while it is enabled on a
// live object (joins in OnEnable, leaves in OnDisable); leaving forgets its overlaps, so
// re-entering gives a new overlap begin. It may switch between trigger and solid at any
// time. Its size follows the transform's lossy scale and its `center` is an offset in the
// object's local space. In the world, its Bullet object and its attachment live in the
// physics system; the collider holds the id of that entry.
//
// Trigger enter: once per overlap begin with another collider, when at least one of the two
// is a trigger and at least one has a rigid body (kinematic counts). After the physics step
// both sides hear of it: first through TriggerEnter(), then every enabled component of each
// object through OnTriggerEnter(other).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"

class btCollisionShape;

namespace engine {

namespace physics {
class PhysicsSystem;
}
class Rigidbody;

class Collider : public Component, private physics::ColliderLink {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool isTrigger);
  // The rigid body on this object or the nearest ancestor, while it is enabled.
  Rigidbody* attachedRigidbody() const;
  // Colliders that start overlapping this one (see the header comment).
  rx::Observable<Collider*> TriggerEnter() const { return triggerEnter_.AsObservable(); }

  // The point of the collider's volume nearest to `position` (the position itself when it
  // lies inside), in world space.
  virtual Vec3 ClosestPoint(const Vec3& position) const = 0;
  // In the physics world now.
  bool inWorld() const { return world_ != nullptr; }
  // Its entry in the physics world while in it (empty otherwise).
  physics::ColliderId physicsId() const { return id_; }

 protected:
  Collider() = default;
  void OnEnable() override;
  void OnDisable() override;

  // Local-space offset of the shape's centre from the object's origin.
  Vec3 localCenter() const override = 0;
  // The Bullet shape for the current settings under the given absolute lossy scale.
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) const override = 0;
  void resizeShape(btCollisionShape& shape, const Vec3& scale) const override = 0;
  // Settings of the shape changed: rebuild it now when in the world.
  void shapeChanged();

  // World pose of the shape's centre: position and rotation.
  Vec3 worldCenter() const;

  bool isTrigger_ = false;

 private:
  void triggerEntered(Collider& other) override;
  void leftWorld() override;
  void leave();

  physics::PhysicsSystem* world_ = nullptr;
  physics::ColliderId id_;
  rx::Subject<Collider*> triggerEnter_;
};

}  // namespace engine
