/*
 * Passes a car's authored settings to its spline follower, switches following on and off, and
 * turns a contact with the train into a delayed explosion. The first half of the explosion runs
 * inside the contact callback: it drops the follower and prepares the rigidbody. The impulse
 * follows after a one-frame wait, and the car holds the task meanwhile.
 */
#include "game/Car.h"

#include <algorithm>

#include "app/Constants/TagsConstant.h"
#include "engine/core/GameObject.h"
#include "engine/task/Awaitables.h"
#include "util/SceneObjectExtensions.h"

namespace Game {

void Car::Reflect(engine::content::Fields<Car>& f) {
  f.required("_splineFollower", &Car::_splineFollower)
      .optional("_speed", &Car::_speed)
      .optional("_direction", &Car::_direction)
      .optional("_lane", &Car::_lane);
}

void Car::OnValidate() {
  engine::spline::SplineFollower* follower = _splineFollower.get();
  if (!follower) return;
  follower->setFollowSpeed(_speed);
  follower->setDirection(_direction);
  switch (_lane) {
    case Lane::Center:
      follower->setMotionOffset({0, 0});
      break;
    case Lane::Left:
      follower->setMotionOffset(kLeftLaneOffset);
      break;
    case Lane::Right:
      // Left as authored on the follower.
      break;
  }
}

void Car::StartMove() {
  if (engine::spline::SplineFollower* follower = _splineFollower.get()) follower->setFollow(true);
}

void Car::StopMove() {
  if (engine::spline::SplineFollower* follower = _splineFollower.get()) follower->setFollow(false);
}

void Car::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag(TagsConstant::Train)) return;
  // Finished tasks are dropped before a new one is added, so the list does not grow with every
  // contact.
  std::erase_if(explosions_, [](const engine::task::Task<>& t) { return t.IsDone(); });
  explosions_.push_back(ProcessExplodeAsync(other.gameObject().transform().position()));
}

engine::task::Task<> Car::ProcessExplodeAsync(engine::Vec3 explosionPoint) {
  if (engine::spline::SplineFollower* follower = _splineFollower.get()) {
    // Destruction waits for the end of the frame; the car stops at the contact itself.
    follower->setFollow(false);
    engine::Component::Destroy(follower);
  }
  // With the handle empty, later calls to StartMove, StopMove and OnValidate do nothing, so the
  // wreck cannot be set driving again.
  _splineFollower = nullptr;
  // The collider becomes solid, so the thrown car can bump into things instead of passing through
  // them.
  if (engine::Collider* collider = gameObject().getComponent<engine::Collider>())
    collider->setIsTrigger(false);
  engine::Rigidbody& body =
      SceneObjectExtensions::AddComponentEnsureSingle<engine::Rigidbody>(gameObject());
  body.setAngularDrag(kExplosionAngularDrag);
  // The body may be destroyed during the wait, so a handle is carried across it rather than the
  // reference; if it comes back empty, the impulse is skipped.
  const engine::Handle<engine::Rigidbody> bodyHandle(&body);

  co_await engine::task::NextFrame(context());

  if (engine::Rigidbody* b = bodyHandle.get())
    b->AddExplosionForce(kExplosionForce, explosionPoint, kExplosionRadius,
                         kExplosionUpwardsModifier, engine::ForceMode::Impulse);
}

}  // namespace Game
