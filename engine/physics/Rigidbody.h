#pragma once
// A simulated body for the colliders of its object. Kinematic bodies follow their transform
// every fixed step (moved by code or tweens) and push dynamic ones; dynamic bodies fall,
// collide and write their pose back to the transform after each step. Settings may change
// at run time, including kinematic -> dynamic; a switch to dynamic starts at rest.
//
// The body simulates the first of its object's colliders to join the world ("primary");
// further colliders on the object and colliders on child objects are attached to the body
// (attachedRigidbody() names it, they count as having a body for trigger reports) but follow
// their transforms like kinematic parts. A body with no collider is not simulated. While
// enabled, the Bullet body and the list of what is attached live in the physics system; the
// component holds the id of that entry and its settings.
//
// Content: {"type": "Rigidbody", "mass": 1, "drag": 0, "angularDrag": 0.05, "useGravity": true,
//           "isKinematic": false, "constraints": ["FreezeRotation", "FreezePositionY"]}
#include <cstdint>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsIds.h"

class btRigidBody;

namespace engine {

namespace physics {
class PhysicsSystem;
}
class Collider;

enum class ForceMode {
  Force,           // newtons, spread over the next step
  Impulse,         // momentum, at once
  VelocityChange,  // velocity, at once, whatever the mass
  Acceleration     // acceleration over the next step, whatever the mass
};

// Axes a body may not move along or turn around, in world space. Values are bit flags.
enum RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126
};

class Rigidbody final : public Component, private physics::BodyLink {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float mass);
  // Unity-style drag: each step velocity is divided by (1 + drag * dt).
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float angularDrag);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool useGravity);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool isKinematic);
  uint32_t constraints() const { return constraints_; }
  void setConstraints(uint32_t constraints);

  Vec3 velocity() const;
  void setVelocity(const Vec3& velocity);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(const Vec3& angularVelocity);
  // World position of the centre of mass (the primary collider's centre), or the
  // transform's position while the body is not simulated.
  Vec3 worldCenterOfMass() const;

  // Forces act on dynamic bodies only; kinematic or unsimulated bodies ignore them.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& position,
                          ForceMode mode = ForceMode::Force);
  // Pushes the body away from `explosionPosition` if the closest point of its collider lies
  // within `explosionRadius` (a radius of 0 reaches everywhere). The push points from the
  // centre, moved down by `upwardsModifier`, to the centre of mass; its strength falls off
  // linearly from `explosionForce` at the centre to 0 at the radius. It acts at that
  // closest point, so an off-centre blast also spins the body.
  void AddExplosionForce(float explosionForce, const Vec3& explosionPosition, float explosionRadius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  // The collider the body simulates, if any.
  Collider* primaryCollider() const;
  // Between OnEnable and OnDisable: colliders on this object and below may attach to it.
  bool attachable() const { return active_; }

  static void Reflect(content::Fields<Rigidbody>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void leftWorld(const physics::Motion& kept) override;
  void leave();
  // The simulated Bullet body, or nullptr while the body has no collider of its own.
  btRigidBody* body() const;
  // Velocities while not simulated: the world's entry while in one, else our own.
  physics::Motion& kept();
  const physics::Motion& kept() const;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  uint32_t constraints_ = None;

  bool active_ = false;  // between OnEnable and OnDisable: colliders may attach
  physics::PhysicsSystem* world_ = nullptr;
  physics::BodyId id_;
  // Kept while out of any world, handed to it on joining.
  physics::Motion motion_;
};

}  // namespace engine
