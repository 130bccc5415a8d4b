#pragma once
// Moves its object along a spline at `followSpeed` world units per second in `direction`,
// in scaled time on Update (or per physics step on FixedUpdate), offset sideways by
// `motionOffset` (x along the sample's right, y along its up). At an end: Loop jumps to the
// other end (carrying the overshoot), PingPong turns around, Default stops there. The object
// faces the way it travels (backwards when going Backward). With `follow` off it stays put,
// but still follows changes of the spline. Starts at `startPosition` (a percent).
#include <cstdint>
#include <limits>

#include "engine/content/Registry.h"
#include "engine/spline/SplineUser.h"

namespace engine::spline {

class SplineFollower : public SplineUser {
 public:
  enum class WrapMode { Default, Loop, PingPong };
  enum class UpdateMethod { Update, FixedUpdate };

  float followSpeed() const { return followSpeed_; }
  void setFollowSpeed(float speed) { followSpeed_ = speed; }
  SplineDirection direction() const { return direction_; }
  void setDirection(SplineDirection direction);
  Vec2 motionOffset() const { return motionOffset_; }
  void setMotionOffset(const Vec2& offset);
  bool follow() const { return follow_; }
  void setFollow(bool follow) { follow_ = follow; }
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
  UpdateMethod updateMethod() const { return updateMethod_; }
  void setUpdateMethod(UpdateMethod method) { updateMethod_ = method; }
  double startPosition() const { return startPosition_; }
  // Also moves the follower there.
  void setStartPosition(double percent);
  double percent() const { return percent_; }
  // Moves the follower to `percent` (clamped to [0, 1]) at once.
  void setPercent(double percent);

  static void Reflect(content::Fields<SplineFollower>& f);

 protected:
  void Awake() override { place(); }
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void onSplineChanged() override { place(); }

 private:
  void advance(double seconds);
  void place();

  float followSpeed_ = 1;
  SplineDirection direction_ = SplineDirection::Forward;
  Vec2 motionOffset_{0, 0};
  bool follow_ = true;
  WrapMode wrapMode_ = WrapMode::Default;
  UpdateMethod updateMethod_ = UpdateMethod::Update;
  double startPosition_ = 0;
  double percent_ = 0;
  const SplineComputer* placedOn_ = nullptr;
  uint64_t placedVersion_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace engine::spline
