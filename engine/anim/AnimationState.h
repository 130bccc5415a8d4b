#pragma once
// The play state of one clip on one AnimationPlayer: time, speed and blend weight. The
// player owns it and keeps it at the same address for its own lifetime, so a reference
// returned by Play stays valid. A stopped state has weight 0 and time 0. What only the
// player needs (its curves' bindings, a fade under way) lives in the player's record, which
// extends this one.
#include <memory>

#include "engine/anim/AnimationClip.h"

namespace engine::anim {

class AnimationState {
 public:
  const AnimationClip& clip() const { return *clip_; }
  // Seconds since the clip started, as played (a looping clip wraps it into its length).
  float time() const { return time_; }
  void setTime(float seconds) { time_ = seconds; }
  float weight() const { return weight_; }
  // Play-rate multiplier on scaled time; negative plays backwards.
  float speed() const { return speed_; }
  void setSpeed(float speed) { speed_ = speed; }
  float length() const { return clip_->length(); }
  // Playing: contributes to the pose now or is fading in.
  bool playing() const { return playing_; }

 protected:
  explicit AnimationState(std::shared_ptr<AnimationClip> clip) : clip_(std::move(clip)) {}
  ~AnimationState() = default;

  std::shared_ptr<AnimationClip> clip_;
  float time_ = 0;
  float weight_ = 0;
  float speed_ = 1;
  bool playing_ = false;
};

}  // namespace engine::anim
