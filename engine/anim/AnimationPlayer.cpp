#include "engine/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine::anim {

AnimationState& AnimationPlayer::Play(const std::shared_ptr<AnimationClip>& clip) {
  AnimationState& s = stateFor(clip);
  start(s);
  s.weight_ = 1;
  s.fading_ = false;
  for (auto& other : states_)
    if (other.get() != &s) stop(*other);
  current_ = &s;
  return s;
}

AnimationState& AnimationPlayer::Play(const std::shared_ptr<AnimationClip>& clip,
                                      float fadeDuration, FadeMode mode) {
  if (!(fadeDuration > 0)) return Play(clip);
  AnimationState& s = stateFor(clip);
  start(s);
  for (auto& st : states_) {
    if (!st->playing_) continue;
    const float goal = st.get() == &s ? 1.0f : 0.0f;
    const float distance = std::abs(goal - st->weight_);
    if (distance == 0) {
      // Already there: the target plays on; another state at 0 (just started and faded out
      // again within one frame) stops, as any state faded down to nothing does.
      if (goal == 0)
        stop(*st);
      else
        st->fading_ = false;
      continue;
    }
    st->fadeTarget_ = goal;
    st->fadeRate_ = mode == FadeMode::FixedSpeed ? 1 / fadeDuration : distance / fadeDuration;
    st->fading_ = true;
  }
  current_ = &s;
  return s;
}

bool AnimationPlayer::isPlaying(const AnimationClip& clip) const {
  for (const auto& st : states_)
    if (st->clip_.get() == &clip) return st->playing_;
  return false;
}

AnimationState* AnimationPlayer::state(const AnimationClip& clip) {
  for (auto& st : states_)
    if (st->clip_.get() == &clip) return st.get();
  return nullptr;
}

void AnimationPlayer::Stop() {
  for (auto& st : states_) stop(*st);
}

AnimationState& AnimationPlayer::stateFor(const std::shared_ptr<AnimationClip>& clip) {
  if (!clip) throw std::invalid_argument("AnimationPlayer::Play: no clip");
  if (AnimationState* existing = state(*clip)) return *existing;
  states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(clip)));
  AnimationState& s = *states_.back();
  bind(s);
  return s;
}

void AnimationPlayer::bind(AnimationState& state) {
  const std::vector<AnimationCurve>& curves = state.clip_->curves();
  state.bindings_.reserve(curves.size());
  for (size_t c = 0; c < curves.size(); ++c) {
    const AnimationCurve& curve = curves[c];
    Transform* node = transform().find(curve.path);
    if (!node) {
      spdlog::warn(
          "AnimationPlayer on '{}': clip '{}' animates '{}', which is not below it; "
          "that curve is skipped",
          gameObject().path(), state.clip_->name(), curve.path);
      continue;
    }
    auto it = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) {
      return t.transform.get() == node && t.property == curve.property;
    });
    if (it == targets_.end()) {
      Target t;
      t.transform = node;
      t.property = curve.property;
      t.restValue =
          curve.property == CurveProperty::Scale ? node->localScale() : node->localPosition();
      t.restRotation = node->localRotation();
      targets_.push_back(t);
      it = targets_.end() - 1;
    }
    state.bindings_.push_back(
        {static_cast<uint32_t>(c), static_cast<uint32_t>(it - targets_.begin()), 0});
  }
}

void AnimationPlayer::start(AnimationState& state) {
  const bool finished = !state.clip_->loop() && state.time_ >= state.clip_->length();
  if (!state.playing_ || finished) state.time_ = 0;
  state.playing_ = true;
}

void AnimationPlayer::stop(AnimationState& state) {
  state.playing_ = false;
  state.fading_ = false;
  state.weight_ = 0;
  state.time_ = 0;
}

void AnimationPlayer::advance(float deltaTime) {
  for (auto& ptr : states_) {
    AnimationState& s = *ptr;
    if (!s.playing_) continue;
    // Kept within the clip so a long-running loop does not lose float precision.
    s.time_ = s.clip_->localTime(s.time_ + deltaTime * s.speed_);
    if (!s.fading_) continue;
    const float step = s.fadeRate_ * deltaTime;
    s.weight_ = s.weight_ < s.fadeTarget_ ? std::min(s.fadeTarget_, s.weight_ + step)
                                          : std::max(s.fadeTarget_, s.weight_ - step);
    if (s.weight_ != s.fadeTarget_) continue;
    s.fading_ = false;
    if (s.weight_ <= 0) stop(s);
  }
}

void AnimationPlayer::writePose() {
  bool any = false;
  for (Target& t : targets_) {
    t.sum = Vec3(0);
    t.rotationSum = Quat(0, 0, 0, 0);
    t.weight = 0;
  }
  for (const auto& ptr : states_) {
    AnimationState& s = *ptr;
    if (!s.playing_ || !(s.weight_ > 0)) continue;
    any = true;
    const float w = s.weight_;
    const float at = s.clip_->localTime(s.time_);
    const std::vector<AnimationCurve>& curves = s.clip_->curves();
    for (AnimationState::Binding& b : s.bindings_) {
      const Vec3 v = curves[b.curve].Evaluate(at, b.cursor);
      Target& t = targets_[b.target];
      if (t.property == CurveProperty::Rotation) {
        Quat q = EulerDegrees(v);
        if (glm::dot(t.rotationSum, q) < 0) q = -q;
        t.rotationSum += q * w;
      } else {
        t.sum += v * w;
      }
      t.weight += w;
    }
  }
  if (!any) return;
  for (Target& t : targets_) {
    Transform* node = t.transform.get();
    if (!node) continue;
    if (t.property == CurveProperty::Rotation) {
      Quat q = t.rotationSum;
      if (t.weight < 1) {
        const Quat rest = glm::dot(q, t.restRotation) < 0 ? -t.restRotation : t.restRotation;
        q += rest * (1 - t.weight);
      }
      const float len = glm::length(q);
      node->setLocalRotation(len > 1e-6f ? q / len : t.restRotation);
    } else {
      const Vec3 v = t.weight < 1 ? t.sum + t.restValue * (1 - t.weight) : t.sum / t.weight;
      if (t.property == CurveProperty::Position)
        node->setLocalPosition(v);
      else
        node->setLocalScale(v);
    }
  }
}

void AnimationPlayer::Awake() {
  if (playAutomatically_ && !current_) Play(playAutomatically_);
}

void AnimationPlayer::LateUpdate() {
  advance(static_cast<float>(context().time().deltaTime()));
  writePose();
}

void AnimationPlayer::Reflect(content::Fields<AnimationPlayer>& f) {
  f.optional("clips", &AnimationPlayer::clips_)
      .optional("playAutomatically", &AnimationPlayer::playAutomatically_);
}

}  // namespace engine::anim
