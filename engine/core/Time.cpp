#include "engine/core/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {

int Time::beginFrame(double realDelta) {
  realDelta = std::max(0.0, realDelta);
  ++frameCount_;
  realtime_ += realDelta;
  unscaledDeltaTime_ = realDelta;
  unscaledTime_ += realDelta;
  // A stall (debugger, window drag) must not dump seconds of scaled time into one frame.
  const double capped = std::min(realDelta, fixedDeltaTime_ * kMaxFixedStepsPerFrame);
  deltaTime_ = capped * timeScale_;
  time_ += deltaTime_;
  // Fixed steps catch up with scaled time. The tiny tolerance absorbs the rounding of
  // summing 1/60 s frames so that exactly five steps fall into every six frames.
  int steps = 0;
  while (fixedTime_ + fixedDeltaTime_ <= time_ + 1e-9 && steps < kMaxFixedStepsPerFrame) {
    ++steps;
    fixedTime_ += fixedDeltaTime_;
  }
  if (steps == kMaxFixedStepsPerFrame && fixedTime_ + fixedDeltaTime_ <= time_) fixedTime_ = time_;
  fixedTime_ -= steps * fixedDeltaTime_;  // beginFixedStep advances it again, step by step
  return steps;
}

void Time::beginFixedStep() {
  assert(!inFixedStep_);
  fixedTime_ += fixedDeltaTime_;
  ++fixedStepCount_;
  inFixedStep_ = true;
}

void Time::endFixedStep() { inFixedStep_ = false; }

}  // namespace engine
