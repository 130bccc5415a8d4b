/*
 * Factories that turn a call into a configured tween record and hand back a handle to it. Each
 * gets its record from TweenManager::create, which already lists it as running, then fills in the
 * end value and settings. Filling it in after creation works because update skips a tween in the
 * frame it was made; start values are read later, by startUp.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {
namespace {

using detail::Property;
using detail::TweenCore;

TweenCore& Make(TweenManager& tweens, Property property, float duration) {
  TweenCore& c = tweens.create(false);
  c.property = property;
  // A negative duration becomes 0, which apply treats as already at the end, so the end value is
  // written on the first advance that reaches the delay.
  c.duration = std::max(0.0f, duration);
  return c;
}

TweenManager& TweensOf(const Transform& transform) {
  const EngineContext& context = transform.gameObject().context();
  if (!context.hasTweens())
    throw std::logic_error("a tween on " + transform.gameObject().path() +
                           ": its engine has no tweens");
  return context.tweens();
}

// The transform tweens, with the manager that made them for their handle.
struct Made {
  TweenManager& tweens;
  TweenCore& core;
  Tween handle() const { return tweens.handleOf(core); }
};

Made MakeOn(Transform& transform, Property property, float duration) {
  // Looked up before a record is taken, so a throw leaves no half-made tween running.
  TweenManager& tweens = TweensOf(transform);
  TweenCore& c = Make(tweens, property, duration);
  c.transform = &transform;
  // Lets goTo tell a target that has been destroyed from a tween that never had one, as the handle
  // is empty in both cases.
  c.hasTarget = true;
  c.target = &transform;
  return {tweens, c};
}

}  // namespace

Tween To(TweenManager& tweens, std::function<float()> getter, std::function<void(float)> setter,
         float end, float duration) {
  TweenCore& c = Make(tweens, Property::Float, duration);
  c.getFloat = std::move(getter);
  c.setFloat = std::move(setter);
  c.endFloat = end;
  return tweens.handleOf(c);
}

Tween To(TweenManager& tweens, std::function<Vec3()> getter,
         std::function<void(const Vec3&)> setter, const Vec3& end, float duration) {
  TweenCore& c = Make(tweens, Property::Vector, duration);
  c.getVector = std::move(getter);
  c.setVector = std::move(setter);
  c.endVector = end;
  return tweens.handleOf(c);
}

Tween DOMove(Transform& transform, const Vec3& end, float duration, bool snapping) {
  const Made made = MakeOn(transform, Property::Position, duration);
  TweenCore& c = made.core;
  c.endVector = end;
  c.snapping = snapping;
  return made.handle();
}

Tween DOLocalMove(Transform& transform, const Vec3& end, float duration, bool snapping) {
  const Made made = MakeOn(transform, Property::LocalPosition, duration);
  TweenCore& c = made.core;
  c.endVector = end;
  c.snapping = snapping;
  return made.handle();
}

Tween DOLocalJump(Transform& transform, const Vec3& end, float jumpPower, int jumps, float duration,
                  bool snapping) {
  const Made made = MakeOn(transform, Property::LocalJump, duration);
  TweenCore& c = made.core;
  c.endVector = end;
  c.jumpPower = jumpPower;
  // With 2 jumps the arc peaks at eased progress 0.25 and 0.75 and touches down at 0.5.
  c.jumps = std::max(1, jumps);
  c.snapping = snapping;
  return made.handle();
}

Tween DORotateQuaternion(Transform& transform, const Quat& end, float duration) {
  const Made made = MakeOn(transform, Property::Rotation, duration);
  TweenCore& c = made.core;
  // The slerp in apply needs unit quaternions; startUp may still negate this one to take the
  // shorter way.
  c.endRotation = glm::normalize(end);
  return made.handle();
}

Tween DOLocalRotateQuaternion(Transform& transform, const Quat& end, float duration) {
  const Made made = MakeOn(transform, Property::LocalRotation, duration);
  TweenCore& c = made.core;
  c.endRotation = glm::normalize(end);
  return made.handle();
}

Tween DOShakePosition(Transform& transform, float duration, const Vec3& strength, int vibrato,
                      float randomness, bool snapping, bool fadeOut) {
  const Made made = MakeOn(transform, Property::LocalShake, duration);
  TweenCore& c = made.core;
  c.shakeStrength = strength;
  // BuildShake makes vibrato times duration waypoints, but at least 2: 10 over 0.5 s gives 5, the
  // last one zero.
  c.vibrato = std::max(1, vibrato);
  c.randomness = std::clamp(randomness, 0.0f, 180.0f);
  c.snapping = snapping;
  c.fadeOut = fadeOut;
  // ShakeOffset picks waypoints by eased progress, so a curved ease would space the swings
  // unevenly in time.
  c.ease = Ease::Linear;  // the swings shrink on their own
  return made.handle();
}

}  // namespace engine::tween
