#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {
namespace {

using detail::Property;
using detail::TweenCore;

TweenCore& Make(Property property, float duration) {
  TweenCore& c = TweenManager::current().create(false);
  c.property = property;
  c.duration = std::max(0.0f, duration);
  return c;
}

TweenCore& MakeOn(Transform& transform, Property property, float duration) {
  TweenCore& c = Make(property, duration);
  c.transform = &transform;
  c.hasTarget = true;
  c.target = &transform;
  return c;
}

}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration) {
  TweenCore& c = Make(Property::Float, duration);
  c.getFloat = std::move(getter);
  c.setFloat = std::move(setter);
  c.endFloat = end;
  return TweenManager::handleOf(c);
}

Tween To(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& end,
         float duration) {
  TweenCore& c = Make(Property::Vector, duration);
  c.getVector = std::move(getter);
  c.setVector = std::move(setter);
  c.endVector = end;
  return TweenManager::handleOf(c);
}

Tween DOMove(Transform& transform, const Vec3& end, float duration, bool snapping) {
  TweenCore& c = MakeOn(transform, Property::Position, duration);
  c.endVector = end;
  c.snapping = snapping;
  return TweenManager::handleOf(c);
}

Tween DOLocalMove(Transform& transform, const Vec3& end, float duration, bool snapping) {
  TweenCore& c = MakeOn(transform, Property::LocalPosition, duration);
  c.endVector = end;
  c.snapping = snapping;
  return TweenManager::handleOf(c);
}

Tween DOLocalJump(Transform& transform, const Vec3& end, float jumpPower, int jumps, float duration,
                  bool snapping) {
  TweenCore& c = MakeOn(transform, Property::LocalJump, duration);
  c.endVector = end;
  c.jumpPower = jumpPower;
  c.jumps = std::max(1, jumps);
  c.snapping = snapping;
  return TweenManager::handleOf(c);
}

Tween DORotateQuaternion(Transform& transform, const Quat& end, float duration) {
  TweenCore& c = MakeOn(transform, Property::Rotation, duration);
  c.endRotation = glm::normalize(end);
  return TweenManager::handleOf(c);
}

Tween DOLocalRotateQuaternion(Transform& transform, const Quat& end, float duration) {
  TweenCore& c = MakeOn(transform, Property::LocalRotation, duration);
  c.endRotation = glm::normalize(end);
  return TweenManager::handleOf(c);
}

Tween DOShakePosition(Transform& transform, float duration, const Vec3& strength, int vibrato,
                      float randomness, bool snapping, bool fadeOut) {
  TweenCore& c = MakeOn(transform, Property::LocalShake, duration);
  c.shakeStrength = strength;
  c.vibrato = std::max(1, vibrato);
  c.randomness = std::clamp(randomness, 0.0f, 180.0f);
  c.snapping = snapping;
  c.fadeOut = fadeOut;
  c.ease = Ease::Linear;  // the swings shrink on their own
  return TweenManager::handleOf(c);
}

}  // namespace engine::tween
