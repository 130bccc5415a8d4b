#pragma once
// Plays transform clips on the nodes below its object, at once or cross-fading.
//
// Each clip played gets one AnimationState. Play(clip) gives that state weight 1 and stops
// every other one (weight 0, rewound). Play(clip, fade, mode) moves the clip's weight towards
// 1 and every other state's towards 0: FixedSpeed changes each weight by 1/fade per second, so
// a state already partly in arrives sooner; FixedDuration makes every weight reach its goal
// after `fade` seconds, wherever it started. A state faded down to 0 stops and rewinds. A
// clip that is still playing keeps its time when played again; a stopped one (or a
// non-looping one that has reached its end) starts from 0.
//
// In LateUpdate the player advances its playing states by the frame's scaled delta time
// times their speed (looping clips wrap, others hold their last pose), then writes every
// node a curve has touched: the weighted blend of the states' values (positions and scales
// averaged, rotations as quaternions in one hemisphere, normalised), topped up with the
// node's rest pose (recorded when the player first bound it) where the weights sum below 1.
// With no state playing it writes nothing. Curves bind to their nodes once per clip; a path
// with no node is skipped with one warning naming the clip and the path. A steady set of
// states allocates nothing.
//
// Content: {"type": "AnimationPlayer", "clips": ["PassengerIdle"], "playAutomatically":
// "PassengerIdle"}; the automatic clip starts when the object wakes, unless code has
// already played one.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine::anim {

enum class FadeMode { FixedSpeed, FixedDuration };

class AnimationPlayer : public Component {
 public:
  AnimationPlayer() = default;

  AnimationState& Play(const std::shared_ptr<AnimationClip>& clip);
  AnimationState& Play(const std::shared_ptr<AnimationClip>& clip, float fadeDuration,
                       FadeMode mode = FadeMode::FixedSpeed);
  // The state last played; nullptr before the first Play.
  AnimationState* current() { return current_; }
  bool isPlaying(const AnimationClip& clip) const;

  // The clip's state, or nullptr when it has never been played here.
  AnimationState* state(const AnimationClip& clip);
  // Stops every state; the nodes keep their last pose.
  void Stop();

  // Authored clips (content "clips"), for code that picks among them.
  const std::vector<std::shared_ptr<AnimationClip>>& clips() const { return clips_; }

  static void Reflect(content::Fields<AnimationPlayer>& f);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  // A node and one of its properties, written with the blend of every state's curve on it.
  struct Target {
    Handle<Transform> transform;
    CurveProperty property = CurveProperty::Position;
    Vec3 restValue{0};  // position or scale
    Quat restRotation{1, 0, 0, 0};
    Vec3 sum{0};
    Quat rotationSum{0, 0, 0, 0};
    float weight = 0;
  };

  // One curve of a clip bound to one of the targets.
  struct Binding {
    uint32_t curve = 0;
    uint32_t target = 0;
    uint32_t cursor = 0;  // last key segment, so forward play does not search
  };
  // A clip's state as the player keeps it: the public state and what only the player uses.
  struct Track final : AnimationState {
    explicit Track(std::shared_ptr<AnimationClip> clip) : AnimationState(std::move(clip)) {}
    // Begins (or continues) play: rewinds when stopped or finished.
    void start();
    void stop();
    // Full weight at once, no fade.
    void show();
    // Moves the weight towards `goal` at `rate` per second.
    void fadeTo(float goal, float rate);
    // Ends a fade where the weight is now.
    void holdWeight() { fading = false; }
    // `deltaTime` of scaled time at the state's speed; a fade down to nothing stops it.
    void advance(float deltaTime);

    std::vector<Binding> bindings;
    bool fading = false;
    float fadeTarget = 0;
    float fadeRate = 0;  // weight per second
  };

  Track& stateFor(const std::shared_ptr<AnimationClip>& clip);
  Track* track(const AnimationClip& clip);
  void bind(Track& state);
  void advance(float deltaTime);
  void writePose();

  std::vector<std::shared_ptr<AnimationClip>> clips_;
  std::shared_ptr<AnimationClip> playAutomatically_;
  std::vector<std::unique_ptr<Track>> states_;
  std::vector<Target> targets_;
  AnimationState* current_ = nullptr;
};

}  // namespace engine::anim
