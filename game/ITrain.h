#pragma once
// One train car as the train system drives it: its distance along the route, the point
// riders jump to, the route it follows, the reset to a frozen, contact-only car, the stream
// of colliders entering its contact volume, and the explosion that throws it off the route.
// Main thread only.
#include "engine/core/Math.h"
#include "engine/rx/Observable.h"
#include "engine/task/Task.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace engine::spline {
class SplineComputer;
}

namespace Game {

class ITrain {
 public:
  virtual ~ITrain() = default;

  // Distance from the route's start, in world units.
  virtual double Position() const = 0;
  virtual void Position(double distance) = 0;
  virtual engine::Transform* GetOnTarget() const = 0;
  // The route to follow; nullptr detaches the car.
  virtual void Spline(engine::spline::SplineComputer* spline) = 0;
  virtual void Clear() = 0;
  virtual engine::rx::Observable<engine::Collider*> TriggerEnter() const = 0;
  virtual engine::task::Task<> ExplodeAsync(engine::Vec3 explosionPoint) = 0;
};

}  // namespace Game
