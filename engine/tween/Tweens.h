#pragma once
// Making tweens. Each function starts a new playing tween (see Tween.h for the timing
// rules) whose start value is read when it first advances past its delay. Value tweens run
// on the manager they are given; transform tweens on the one of the transform's engine, and
// are linked to their transform: destroying it stops them. A transform whose engine has no
// tweens is refused with std::logic_error.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

class TweenManager;

// A value reached through a getter/setter pair: a field, a camera's orthographic size.
// Link it to the object that owns the value with SetTarget, so it stops when that goes.
Tween To(TweenManager& tweens, std::function<float()> getter, std::function<void(float)> setter,
         float end, float duration);
Tween To(TweenManager& tweens, std::function<Vec3()> getter,
         std::function<void(const Vec3&)> setter, const Vec3& end, float duration);

// World position; with `snapping`, every written value is rounded to whole units.
Tween DOMove(Transform& transform, const Vec3& end, float duration, bool snapping = false);
Tween DOLocalMove(Transform& transform, const Vec3& end, float duration, bool snapping = false);
// Local position to `end` in `jumps` arcs of height `jumpPower` (local units, along +y).
// The target is local, so a jump onto a moving parent lands on it.
Tween DOLocalJump(Transform& transform, const Vec3& end, float jumpPower, int jumps, float duration,
                  bool snapping = false);
// World / local rotation to `end`, always along the shorter way round.
Tween DORotateQuaternion(Transform& transform, const Quat& end, float duration);
Tween DOLocalRotateQuaternion(Transform& transform, const Quat& end, float duration);
// Shakes the local position around where it is when the shake starts, and comes back
// there: about `vibrato` swings a second, each at most `strength` per axis and roughly
// opposite the last one (up to `randomness` degrees off), shrinking to nothing when
// `fadeOut`. The swings are drawn from the run's seeded random source. Its ease is Linear.
Tween DOShakePosition(Transform& transform, float duration, const Vec3& strength, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true);

}  // namespace engine::tween
