#pragma once
// Game clocks for the frame loop. Scaled time drives gameplay, tweens and waits; unscaled
// time ignores the time scale; real time is wall-clock seconds since start-up (in a headless
// run it advances exactly with the frames, so replays are exact). Only the frame loop
// advances these clocks; everyone else reads them through the engine's context (time()).
#include <cstdint>

namespace engine {

class Time {
 public:
  // Length of one physics step. Route speeds are distances per step, so this is part of
  // the game's rules, not a tuning knob.
  static constexpr double kFixedDeltaTime = 0.02;
  // Most fixed steps run in one frame; a longer stall drops simulated time instead of
  // spiralling into ever longer catch-up frames.
  static constexpr int kMaxFixedStepsPerFrame = 8;

  double deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double fixedDeltaTime() const { return fixedDeltaTime_; }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  double realtimeSinceStartup() const { return realtime_; }
  int64_t frameCount() const { return frameCount_; }
  int64_t fixedStepCount() const { return fixedStepCount_; }
  double timeScale() const { return timeScale_; }
  void setTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
  bool inFixedStep() const { return inFixedStep_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int vSyncCount() const { return vSyncCount_; }
  void setVSyncCount(int count) { vSyncCount_ = count; }

  // Frame-loop side. beginFrame advances the frame clocks by a wall-clock delta and returns
  // how many fixed steps are due; beginFixedStep/endFixedStep bracket each of them.
  int beginFrame(double realDelta);
  void beginFixedStep();
  void endFixedStep();

 private:
  friend class Runtime;
  double deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, unscaledTime_ = 0, realtime_ = 0;
  double fixedDeltaTime_ = kFixedDeltaTime, fixedTime_ = 0;
  double timeScale_ = 1;
  int64_t frameCount_ = 0, fixedStepCount_ = 0;
  bool inFixedStep_ = false;
  int targetFrameRate_ = -1, vSyncCount_ = 1;
};

}  // namespace engine
