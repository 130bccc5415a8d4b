/*
 * Measures how long a tween record runs and brings a record back to a blank state for its next
 * use. TweenManager calls reserve on a new record, then reset, and assigns slot and serial
 * afterwards, since reset leaves those two alone.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>

namespace engine::tween::detail {

double TweenCore::span() const {
  if (!isSequence) return duration;
  double end = intervalEnd;
  // fullLength adds the child's own delay and recurses into nested sequences: a child at 1 with
  // delay 0.5 and duration 2 ends at 3.5.
  for (const Child& child : children) end = std::max(end, child.start + child.core->fullLength());
  return end;
}

void TweenCore::reserve() {
  constexpr size_t kChildren = 8, kListeners = 4;
  if (children.capacity() < kChildren) children.reserve(kChildren);
  if (listeners.capacity() < kListeners) listeners.reserve(kListeners);
}

void TweenCore::reset(bool sequence) {
  isSequence = sequence;
  property = Property::None;
  duration = 0;
  delay = 0;
  ease = kDefaultEase;
  autoKill = true;
  recyclable = false;
  unscaled = false;
  snapping = false;
  hasTarget = false;
  target = nullptr;
  transform = nullptr;
  getFloat = nullptr;
  setFloat = nullptr;
  getVector = nullptr;
  setVector = nullptr;
  startFloat = endFloat = 0;
  startVector = endVector = Vec3(0);
  startRotation = endRotation = Quat(1, 0, 0, 0);
  jumpPower = 0;
  jumps = 1;
  shakeStrength = Vec3(0);
  vibrato = 10;
  randomness = 90;
  fadeOut = true;
  waypoints.clear();
  position = 0;
  holdFrame = -1;
  startedUp = false;
  playing = true;
  complete = false;
  killed = false;
  targetLost = false;
  parent = nullptr;
  listeners.clear();
  // Ids start over with each reuse, so one is unique only within a single life of the record.
  nextListenerId = 1;
  invoking = 0;
  children.clear();
  lastStart = 0;
  intervalEnd = 0;
}

}  // namespace engine::tween::detail
