#pragma once
// One car of the train. A spline positioner (distance mode) on the car places it on the
// route; a trigger box collider is its contact volume; a kinematic, fully frozen rigid body
// carries it until an explosion turns it into a free, solid body that is thrown one frame
// later. The car object carries the tag "Train". Main thread only.
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplinePositioner.h"
#include "engine/task/Task.h"
#include "game/ITrain.h"

namespace Game {

class Train final : public engine::Component, public ITrain {
 public:
  // Explosion impulse: strength, radius and upward modifier.
  static constexpr float kExplosionForce = 60.0f;
  static constexpr float kExplosionRadius = 30.0f;
  static constexpr float kExplosionUpwardsModifier = 30.0f;

  double Position() const override;
  void Position(double distance) override;
  engine::Transform* GetOnTarget() const override { return _getOnTarget.get(); }
  engine::spline::SplineComputer* Spline() const;
  void Spline(engine::spline::SplineComputer* spline) override;
  void ColliderEnabled(bool enabled);

  // Distance 0, detached from any spline, contact volume a trigger again, body kinematic,
  // frozen on every axis, without gravity.
  void Clear() override;
  // Colliders entering the car's box collider; never emits when the car has none.
  engine::rx::Observable<engine::Collider*> TriggerEnter() const override;
  // Detaches from the route, makes the collider solid and the body free with gravity, then
  // applies the explosion impulse from `explosionPoint` on the next frame, unless the car is
  // gone by then. Finishes inside the call.
  engine::task::Task<> ExplodeAsync(engine::Vec3 explosionPoint) override;

  // The authored references, for cars assembled in code.
  void SetParts(engine::spline::SplinePositioner* positioner, engine::Transform* getOnTarget,
                engine::Rigidbody* rigidbody, engine::BoxCollider* boxCollider);
  engine::spline::SplinePositioner* splinePositioner() const { return _splinePositioner.get(); }
  engine::Rigidbody* rigidbody() const { return _rigidbody.get(); }
  engine::BoxCollider* boxCollider() const { return _boxCollider.get(); }

  static void Reflect(engine::content::Fields<Train>& f);

 protected:
  void OnDestroy() override;

 private:
  engine::task::Task<> ThrowNextFrame(engine::Vec3 explosionPoint);
  void TurnWheels(double distance);
  struct Wheel {
    engine::Handle<engine::Transform> transform;
    engine::Quat rest;
    float radius;
  };

  engine::Handle<engine::spline::SplinePositioner> _splinePositioner;
  engine::Handle<engine::Transform> _getOnTarget;
  engine::Handle<engine::Rigidbody> _rigidbody;
  engine::Handle<engine::BoxCollider> _boxCollider;
  // Explosion impulses waiting for the next frame; destroying one cancels it.
  std::vector<engine::task::Task<>> impulses_;
  std::vector<Wheel> wheels_;  // found on first use
  bool wheelsFound_ = false;
};

}  // namespace Game
