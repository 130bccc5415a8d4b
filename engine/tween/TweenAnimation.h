#pragma once
// An authored position shake on a scene object (the camera shake). Its shape (duration,
// strength, vibrato, randomness) is set in the scene; Restart() plays it from its
// beginning: a shake already running starts over, back at the position it started from,
// and several restarts within one frame give one shake starting in that frame. The tween
// is made on the first restart and kept (auto-kill off) for the component's life.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

class TweenAnimation : public Component {
 public:
  void Restart();
  // Stops the shake where it is (the next Restart plays it again).
  void Pause() { tween_.Pause(); }
  bool IsPlaying() const { return tween_.IsPlaying(); }
  Tween tween() const { return tween_; }

  float duration = 0.5f;
  Vec3 strength{1, 1, 1};
  int vibrato = 10;
  float randomness = 90;
  bool snapping = false;
  bool fadeOut = true;
  float delay = 0;
  bool ignoreTimeScale = false;
  bool autoPlay = false;  // play once when the component starts

  static void Reflect(content::Fields<TweenAnimation>& f);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Tween tween_;
};

}  // namespace engine::tween
