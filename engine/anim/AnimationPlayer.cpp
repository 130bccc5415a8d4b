/*
 * Blends any number of playing clips onto the transforms below an object. Play finds or creates
 * one state per clip and binds its curves to targets, where a target is one property of one node
 * and is shared by all clips that animate it. Every LateUpdate first moves times and fade weights
 * forward, then sums the weighted samples per target and writes the result to the nodes. Bindings
 * refer to targets by index, so entries in the target list must not be removed or reordered.
 */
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
  // Comes first because it throws on a null clip, before any running state has been touched.
  Track& s = stateFor(clip);
  s.start();
  s.show();
  for (auto& other : states_)
    if (other.get() != &s) other->stop();
  current_ = &s;
  return s;
}

AnimationState& AnimationPlayer::Play(const std::shared_ptr<AnimationClip>& clip,
                                      float fadeDuration, FadeMode mode) {
  // A zero, negative or NaN duration becomes a hard switch, which also keeps the divisions below
  // away from zero.
  if (!(fadeDuration > 0)) return Play(clip);
  Track& s = stateFor(clip);
  // Must precede the loop, which skips states that are not playing and would otherwise never fade
  // the target in.
  s.start();
  for (auto& st : states_) {
    if (!st->playing()) continue;
    const float goal = st.get() == &s ? 1.0f : 0.0f;
    const float distance = std::abs(goal - st->weight());
    if (distance == 0) {
      // Already there: the target plays on; another state at 0 (just started and faded out
      // again within one frame) stops, as any state faded down to nothing does.
      if (goal == 0)
        st->stop();
      else
        st->holdWeight();
      continue;
    }
    // Going from weight 0.4 to 1 with a duration of 0.5, FixedSpeed moves at 2 per second and
    // arrives after 0.3 seconds; the other mode moves at 1.2 per second and takes the full 0.5.
    st->fadeTo(goal, mode == FadeMode::FixedSpeed ? 1 / fadeDuration : distance / fadeDuration);
  }
  current_ = &s;
  return s;
}

bool AnimationPlayer::isPlaying(const AnimationClip& clip) const {
  for (const auto& st : states_)
    if (&st->clip() == &clip) return st->playing();
  return false;
}

AnimationState* AnimationPlayer::state(const AnimationClip& clip) { return track(clip); }

// Clips are matched by address, not by name, so two clips with the same name get separate states.
AnimationPlayer::Track* AnimationPlayer::track(const AnimationClip& clip) {
  for (auto& st : states_)
    if (&st->clip() == &clip) return st.get();
  return nullptr;
}

void AnimationPlayer::Stop() {
  for (auto& st : states_) st->stop();
}

AnimationPlayer::Track& AnimationPlayer::stateFor(const std::shared_ptr<AnimationClip>& clip) {
  if (!clip) throw std::invalid_argument("AnimationPlayer::Play: no clip");
  if (Track* existing = track(*clip)) return *existing;
  // States are held by pointer, so current_ and the references returned by Play survive growth of
  // the list.
  states_.push_back(std::make_unique<Track>(clip));
  Track& s = *states_.back();
  bind(s);
  return s;
}

// Runs once per state, so paths are resolved against the hierarchy as it is at the clip's first
// Play.
void AnimationPlayer::bind(Track& state) {
  const std::vector<AnimationCurve>& curves = state.clip().curves();
  state.bindings.reserve(curves.size());
  for (size_t c = 0; c < curves.size(); ++c) {
    const AnimationCurve& curve = curves[c];
    Transform* node = transform().find(curve.path);
    if (!node) {
      spdlog::warn(
          "AnimationPlayer on '{}': clip '{}' animates '{}', which is not below it; "
          "that curve is skipped",
          gameObject().path(), state.clip().name(), curve.path);
      continue;
    }
    auto it = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) {
      return t.transform.get() == node && t.property == curve.property;
    });
    if (it == targets_.end()) {
      Target t;
      t.transform = node;
      t.property = curve.property;
      // The rest pose is whatever the node holds when its target is first created; writePose falls
      // back to it wherever the clips' weights add up to less than 1.
      t.restValue =
          curve.property == CurveProperty::Scale ? node->localScale() : node->localPosition();
      t.restRotation = node->localRotation();
      targets_.push_back(t);
      it = targets_.end() - 1;
    }
    // Skipped curves leave gaps, so a binding stores its curve index instead of relying on its
    // position.
    state.bindings.push_back(
        {static_cast<uint32_t>(c), static_cast<uint32_t>(it - targets_.begin()), 0});
  }
}

void AnimationPlayer::Track::start() {
  // A clip that does not loop stays at its end once there, so playing it again must rewind; one
  // still under way carries on from its current time.
  const bool finished = !clip_->loop() && time_ >= clip_->length();
  if (!playing_ || finished) time_ = 0;
  playing_ = true;
}

void AnimationPlayer::Track::stop() {
  playing_ = false;
  fading = false;
  weight_ = 0;
  time_ = 0;
}

void AnimationPlayer::Track::show() {
  weight_ = 1;
  fading = false;
}

void AnimationPlayer::Track::fadeTo(float goal, float rate) {
  fadeTarget = goal;
  fadeRate = rate;
  fading = true;
}

// Reaching the end of a clip that does not loop does not stop the state: it goes on holding the
// last pose until stopped or faded out.
void AnimationPlayer::Track::advance(float deltaTime) {
  if (!playing_) return;
  // Kept within the clip so a long-running loop does not lose float precision.
  time_ = clip_->localTime(time_ + deltaTime * speed_);
  if (!fading) return;
  const float step = fadeRate * deltaTime;
  // The min and max land exactly on the target instead of passing it, which is what makes the
  // exact comparison below work.
  weight_ = weight_ < fadeTarget ? std::min(fadeTarget, weight_ + step)
                                 : std::max(fadeTarget, weight_ - step);
  if (weight_ != fadeTarget) return;
  fading = false;
  if (weight_ <= 0) stop();
}

void AnimationPlayer::advance(float deltaTime) {
  for (auto& s : states_) s->advance(deltaTime);
}

void AnimationPlayer::writePose() {
  bool any = false;
  for (Target& t : targets_) {
    t.sum = Vec3(0);
    t.rotationSum = Quat(0, 0, 0, 0);
    t.weight = 0;
  }
  for (const auto& ptr : states_) {
    Track& s = *ptr;
    if (!s.playing() || !(s.weight() > 0)) continue;
    any = true;
    const float w = s.weight();
    const float at = s.clip().localTime(s.time());
    const std::vector<AnimationCurve>& curves = s.clip().curves();
    for (Binding& b : s.bindings) {
      const Vec3 v = curves[b.curve].Evaluate(at, b.cursor);
      Target& t = targets_[b.target];
      if (t.property == CurveProperty::Rotation) {
        Quat q = EulerDegrees(v);
        // q and -q are the same rotation, but adding them with opposite signs would cancel out, so
        // each is flipped to the side of the sum so far.
        if (glm::dot(t.rotationSum, q) < 0) q = -q;
        t.rotationSum += q * w;
      } else {
        t.sum += v * w;
      }
      t.weight += w;
    }
  }
  // With nothing playing the nodes are left alone and keep the last pose written.
  if (!any) return;
  for (Target& t : targets_) {
    Transform* node = t.transform.get();
    if (!node) continue;
    if (t.property == CurveProperty::Rotation) {
      Quat q = t.rotationSum;
      // The rest rotation fills the missing weight; a target that no active clip drives has weight
      // 0 and returns fully to rest.
      if (t.weight < 1) {
        const Quat rest = glm::dot(q, t.restRotation) < 0 ? -t.restRotation : t.restRotation;
        q += rest * (1 - t.weight);
      }
      const float len = glm::length(q);
      // Opposing rotations can sum to almost nothing, and dividing by that length would give
      // garbage.
      node->setLocalRotation(len > 1e-6f ? q / len : t.restRotation);
    } else {
      // Weight 0.3 at 10 over a rest of 0 gives 3. Weights 1 and 0.5 at 4 and 10 sum to 9, divided
      // by 1.5 gives 6.
      const Vec3 v = t.weight < 1 ? t.sum + t.restValue * (1 - t.weight) : t.sum / t.weight;
      if (t.property == CurveProperty::Position)
        node->setLocalPosition(v);
      else
        node->setLocalScale(v);
    }
  }
}

void AnimationPlayer::Awake() {
  // A Play call made before Awake has set current_ and takes precedence over the automatic clip.
  if (playAutomatically_ && !current_) Play(playAutomatically_);
}

void AnimationPlayer::LateUpdate() {
  // Advancing first makes the pose show this frame's time and weights, not those of the previous
  // frame.
  advance(static_cast<float>(context().time().deltaTime()));
  writePose();
}

void AnimationPlayer::Reflect(content::Fields<AnimationPlayer>& f) {
  f.optional("clips", &AnimationPlayer::clips_)
      .optional("playAutomatically", &AnimationPlayer::playAutomatically_);
}

}  // namespace engine::anim
