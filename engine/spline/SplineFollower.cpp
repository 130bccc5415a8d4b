/*
 * Keeps a place on the curve as a percent and turns it into the object's position and rotation. On
 * each step advance() converts the percent to a distance, moves and wraps that, converts it back
 * and calls place(), which evaluates the curve and writes the transform. Moving in distance keeps
 * the speed even, because equal percents cover unequal lengths when segments differ. place() also
 * records the spline and version it used, and LateUpdate() compares against these to catch later
 * edits.
 */
#include "engine/spline/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ContentFields.h"

namespace engine::spline {

void SplineFollower::setDirection(SplineDirection direction) {
  if (direction == direction_) return;
  direction_ = direction;
  place();  // the facing flips
}

void SplineFollower::setMotionOffset(const Vec2& offset) {
  motionOffset_ = offset;
  place();
}

void SplineFollower::setStartPosition(double percent) {
  startPosition_ = std::clamp(percent, 0.0, 1.0);
  setPercent(startPosition_);
}

void SplineFollower::setPercent(double percent) {
  percent_ = std::clamp(percent, 0.0, 1.0);
  place();
}

// Update and FixedUpdate test the same setting for different values, so just one of them advances
// the follower and it never moves twice.
void SplineFollower::Update() {
  if (updateMethod_ == UpdateMethod::Update) advance(context().time().deltaTime());
}

void SplineFollower::FixedUpdate() {
  if (updateMethod_ == UpdateMethod::FixedUpdate) advance(context().time().fixedDeltaTime());
}

void SplineFollower::LateUpdate() {
  const SplineComputer* s = spline();
  if (s && (s != placedOn_ || s->version() != placedVersion_)) place();
}

void SplineFollower::advance(double seconds) {
  const SplineComputer* s = spline();
  if (!s) return;
  const double length = s->CalculateLength();
  if (follow_ && length > 0 && seconds > 0 && followSpeed_ != 0) {
    const double sign = direction_ == SplineDirection::Forward ? 1.0 : -1.0;
    double d = s->DistanceAtPercent(percent_) + sign * followSpeed_ * seconds;
    switch (wrapMode_) {
      case WrapMode::Default:
        d = std::clamp(d, 0.0, length);
        break;
      case WrapMode::Loop:
        // fmod keeps the sign of d, hence the correction below: with length 10, 23 becomes 3,
        // while -3 stays -3 and is lifted to 7.
        d = std::fmod(d, length);
        if (d < 0) d += length;
        break;
      case WrapMode::PingPong:
        // Reflect the overshoot off each end it passes, turning around every time.
        for (int bounces = 0; (d < 0 || d > length) && bounces < 16; ++bounces) {
          // With length 10, a d of 23 reflects to -3 and then to 3, and the direction ends up
          // Forward again.
          if (d > length) {
            d = 2 * length - d;
            direction_ = SplineDirection::Backward;
          } else {
            d = -d;
            direction_ = SplineDirection::Forward;
          }
        }
        // A step of very many lengths can use up the 16 bounces with d still outside; this puts it
        // on an end.
        d = std::clamp(d, 0.0, length);
        break;
    }
    percent_ = s->PercentAtDistance(d);
  }
  place();
}

void SplineFollower::place() {
  const SplineComputer* s = spline();
  // Stored even when null, so that a spline appearing later differs from it and LateUpdate()
  // places the object.
  placedOn_ = s;
  if (!s) return;
  placedVersion_ = s->version();
  const SplineSample sample = s->Evaluate(percent_);
  const Vec3 position =
      sample.position + sample.right * motionOffset_.x + sample.up * motionOffset_.y;
  const Vec3 facing = direction_ == SplineDirection::Forward ? sample.forward : -sample.forward;
  transform().setPositionAndRotation(position, LookRotation(facing, sample.up));
}

void SplineFollower::Reflect(content::Fields<SplineFollower>& f) {
  using content::Json;
  using content::ReadContext;
  SplineField(f);
  f.optional("followSpeed", &SplineFollower::followSpeed_)
      .optional("direction", &SplineFollower::direction_)
      .optional("follow", &SplineFollower::follow_)
      .optional("wrapMode", &SplineFollower::wrapMode_)
      .optional("motionOffset", &SplineFollower::motionOffset_)
      .optional("updateMethod", &SplineFollower::updateMethod_);
  f.custom("startPosition", false, [](SplineFollower& c, const Json& j, ReadContext& ctx) {
    double percent = 0;
    content::ReadValue(j, percent, ctx);
    if (percent < 0 || percent > 1)
      ctx.fail("a percent must be within 0 and 1, found " + ctx.show(j));
    // percent_ is set too, because the place() in Awake reads that one.
    c.startPosition_ = c.percent_ = percent;
  });
  content::EnabledField(f);
}

}  // namespace engine::spline
