/*
 * Moves one train car along a spline by distance, rolls its wheels to match, and can blow it off
 * the rail. While it rides, Position drives both the spline positioner and the wheels.
 * ExplodeAsync lets go of the spline and hands the car to physics, with the push following a frame
 * later; Clear goes the other way and leaves the body frozen and kinematic, without a spline.
 * Parts are looked up through handles on each use, and a missing one is skipped.
 */
#include "game/Train.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/task/Awaitables.h"

namespace Game {

void Train::Reflect(engine::content::Fields<Train>& f) {
  f.required("_splinePositioner", &Train::_splinePositioner)
      .required("_getOnTarget", &Train::_getOnTarget)
      .required("_rigidbody", &Train::_rigidbody)
      .required("_boxCollider", &Train::_boxCollider);
}

void Train::SetParts(engine::spline::SplinePositioner* positioner, engine::Transform* getOnTarget,
                     engine::Rigidbody* rigidbody, engine::BoxCollider* boxCollider) {
  _splinePositioner = positioner;
  _getOnTarget = getOnTarget;
  _rigidbody = rigidbody;
  _boxCollider = boxCollider;
}

double Train::Position() const {
  const auto* positioner = _splinePositioner.get();
  return positioner ? positioner->position() : 0.0;
}

void Train::Position(double distance) {
  if (auto* positioner = _splinePositioner.get()) positioner->setPosition(distance);
  // Wheels depend on the distance alone, so they turn even when there is no positioner.
  TurnWheels(distance);
}

engine::spline::SplineComputer* Train::Spline() const {
  const auto* positioner = _splinePositioner.get();
  return positioner ? positioner->spline() : nullptr;
}

// Every child named "Wheel..." rolls about its own axle (its local y, the axis of the
// cylinder it is drawn with) by the distance travelled over its radius.
void Train::TurnWheels(double distance) {
  // The children are searched once, on the first move, and their rotation at that moment becomes
  // the rest pose; wheels added later are not picked up. The radius is half the local x scale,
  // held to at least 0.1 so the division below never meets zero.
  if (!wheelsFound_) {
    wheelsFound_ = true;
    engine::Transform& car = gameObject().transform();
    for (engine::Transform* child : car.children())
      if (child->gameObject().name().rfind("Wheel", 0) == 0)
        wheels_.push_back({engine::Handle<engine::Transform>(child), child->localRotation(),
                           std::max(0.1f, child->localScale().x * 0.5f)});
  }
  // Each angle is worked out from the rest pose, not added to the last one, so errors do not build
  // up and moving back unwinds the wheel. With radius 0.5, a distance of 2 gives 4 radians.
  for (const Wheel& wheel : wheels_)
    if (engine::Transform* t = wheel.transform.get())
      t->setLocalRotation(wheel.rest * glm::angleAxis(static_cast<float>(distance / wheel.radius),
                                                      engine::Vec3(0, 1, 0)));
}

void Train::Spline(engine::spline::SplineComputer* spline) {
  if (auto* positioner = _splinePositioner.get()) positioner->setSpline(spline);
}

void Train::ColliderEnabled(bool enabled) {
  if (auto* collider = _boxCollider.get()) collider->setEnabled(enabled);
}

void Train::Clear() {
  if (auto* positioner = _splinePositioner.get()) {
    // This goes straight to the positioner, not through Position(), so the wheels keep their angle
    // until the next move.
    positioner->setPosition(0);
    positioner->setSpline(nullptr);
  }
  if (auto* collider = _boxCollider.get()) collider->setIsTrigger(true);
  if (auto* body = _rigidbody.get()) {
    body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    body->setIsKinematic(true);
    body->setUseGravity(false);
  }
}

engine::rx::Observable<engine::Collider*> Train::TriggerEnter() const {
  if (const auto* collider = _boxCollider.get()) return collider->TriggerEnter();
  // A car without a collider hands out a stream that never fires, so callers can subscribe without
  // a check.
  return engine::rx::Never<engine::Collider*>();
}

engine::task::Task<> Train::ExplodeAsync(engine::Vec3 explosionPoint) {
  if (auto* positioner = _splinePositioner.get()) positioner->setSpline(nullptr);
  if (auto* collider = _boxCollider.get()) collider->setIsTrigger(false);
  if (auto* body = _rigidbody.get()) {
    body->setConstraints(engine::RigidbodyConstraints::None);
    body->setIsKinematic(false);
    body->setUseGravity(true);
  }
  // The body has just become dynamic; the impulse goes in on the next frame, once the
  // physics world has taken the new settings. The impulse waits on its own, so this call
  // (and a train exploding car after car) finishes at once.
  std::erase_if(impulses_, [](const engine::task::Task<>& t) { return t.IsDone(); });
  // The list keeps the waiting task alive after this call returns; finished ones were removed just
  // above, so it does not grow with each explosion.
  impulses_.push_back(ThrowNextFrame(explosionPoint));
  co_return;
}

engine::task::Task<> Train::ThrowNextFrame(engine::Vec3 explosionPoint) {
  // The handle is copied before the wait and resolved after it, so a body destroyed in between
  // means no push. The point is taken by value because the caller's copy may be gone by then.
  const engine::Handle<engine::Rigidbody> body = _rigidbody;
  co_await engine::task::NextFrame(context());
  if (engine::Rigidbody* rb = body.get())
    rb->AddExplosionForce(kExplosionForce, explosionPoint, kExplosionRadius,
                          kExplosionUpwardsModifier, engine::ForceMode::Impulse);
}

// Dropping the tasks cancels pushes still waiting for their frame.
void Train::OnDestroy() { impulses_.clear(); }

}  // namespace Game
