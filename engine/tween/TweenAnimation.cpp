/*
 * Turns fields read from content into one shake tween and replays it; Start runs it when autoPlay
 * is set, and OnDestroy kills it.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {

void TweenAnimation::Reflect(content::Fields<TweenAnimation>& f) {
  f.optional("duration", &TweenAnimation::duration)
      .optional("strength", &TweenAnimation::strength)
      .optional("vibrato", &TweenAnimation::vibrato)
      .optional("randomness", &TweenAnimation::randomness)
      .optional("snapping", &TweenAnimation::snapping)
      .optional("fadeOut", &TweenAnimation::fadeOut)
      .optional("delay", &TweenAnimation::delay)
      .optional("ignoreTimeScale", &TweenAnimation::ignoreTimeScale)
      .optional("autoPlay", &TweenAnimation::autoPlay);
}

void TweenAnimation::Restart() {
  if (tween_.IsActive()) {
    tween_.Restart();
    return;
  }
  // The fields are handed over only here, so a restart of a live tween does not pass on values
  // changed since. Auto-kill is off to keep the finished tween active for the branch above.
  tween_ = DOShakePosition(transform(), duration, strength, vibrato, randomness, snapping, fadeOut);
  tween_.SetDelay(delay).SetUpdate(ignoreTimeScale).SetAutoKill(false);
}

void TweenAnimation::Start() {
  if (autoPlay) Restart();
}

void TweenAnimation::OnDestroy() { tween_.Kill(); }

}  // namespace engine::tween
