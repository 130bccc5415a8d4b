#pragma once
// A car driving along its own road spline and crossing the train's route. Guarantees: its
// authored speed, direction and lane are in its follower from the moment it is loaded;
// a contact with a collider tagged "Train" stops it for good at once and throws it away
// by an explosion impulse one frame later; contacts with anything else change nothing.
// Pending explosions are cancelled when the car is destroyed. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "engine/task/Task.h"

namespace Game {

class Car final : public engine::Component {
 public:
  enum class Lane : int32_t { Center = 0, Left = 1, Right = 2 };

  // Side offset of the Left lane from the road's line (x across, y up).
  static constexpr engine::Vec2 kLeftLaneOffset{-5, 0};
  static constexpr float kExplosionForce = 60;
  static constexpr float kExplosionRadius = 30;
  static constexpr float kExplosionUpwardsModifier = 30;
  static constexpr float kExplosionAngularDrag = 0.1f;

  void StartMove();
  void StopMove();
  engine::task::Task<> ProcessExplodeAsync(engine::Vec3 explosionPoint);

  // Copies speed, direction and lane into the follower.
  void OnValidate() override;
  static void Reflect(engine::content::Fields<Car>& f);

  engine::spline::SplineFollower* Follower() const { return _splineFollower.get(); }
  float Speed() const { return _speed; }
  Lane CarLane() const { return _lane; }

 protected:
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Handle<engine::spline::SplineFollower> _splineFollower;
  float _speed = 30;
  engine::spline::SplineDirection _direction = engine::spline::SplineDirection::Forward;
  Lane _lane = Lane::Center;

  // Explosions in flight; destroying the car destroys them, which cancels their waits.
  std::vector<engine::task::Task<>> explosions_;
};

}  // namespace Game
