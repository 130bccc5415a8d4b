#pragma once
// Vibration cues. The desktop and the shipped game have no vibration backend, so each cue
// returns at once; the game calls PlayDraw while the route is drawn.
class HapticFeedbackService final {
 public:
  void PlayDraw() {}
  void PlaySuccess() {}
  void PlayError() {}
};
