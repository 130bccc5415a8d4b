#pragma once
// Internal: the state of one tween or sequence, owned by the TweenManager. One plain
// record serves every kind of tween so that a pooled record can become any kind; its
// vectors keep their storage across reuses, so a recycled tween allocates nothing.
// Nothing outside engine/tween uses this header.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

namespace engine::tween::detail {

// What a tween writes each time it advances.
enum class Property : uint8_t {
  None,           // sequences and intervals
  Float,          // through a getter/setter pair
  Vector,         // through a getter/setter pair
  Position,       // world position of a transform
  LocalPosition,  // local position
  Rotation,       // world rotation, along the shortest way
  LocalRotation,  // local rotation, along the shortest way
  LocalJump,      // local position with an arc of `jumpPower` on top
  LocalShake,     // local position around its start, along random waypoints
};

class TweenCore {
 public:
  struct Child {
    TweenCore* core;
    double start;
  };
  struct Listener {
    uint64_t id;
    std::function<void()> fn;
    bool onKillToo;  // also runs when the tween is killed before completing
    bool removed;
  };

  // Back to a fresh tween of the given kind; keeps vector storage.
  void reset(bool sequence);
  // Room for a few children and listeners, so that a reused record of any past kind takes
  // a small sequence's children or a few callbacks without allocating.
  void reserve();
  // Seconds after the delay: the duration, or the end of a sequence's last child.
  double span() const;
  double fullLength() const { return delay + span(); }

  // Identity.
  uint32_t slot = 0;
  uint64_t serial = 0;
  bool isSequence = false;

  // Settings.
  Property property = Property::None;
  double duration = 0;
  double delay = 0;
  Ease ease = kDefaultEase;
  bool autoKill = true;
  bool recyclable = false;
  bool unscaled = false;
  bool snapping = false;
  bool hasTarget = false;
  Handle<Object> target;
  Handle<Transform> transform;
  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<Vec3()> getVector;
  std::function<void(const Vec3&)> setVector;
  float startFloat = 0, endFloat = 0;
  Vec3 startVector{0}, endVector{0};
  Quat startRotation{1, 0, 0, 0}, endRotation{1, 0, 0, 0};
  float jumpPower = 0;
  int jumps = 1;
  Vec3 shakeStrength{0};
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;
  std::vector<Vec3> waypoints;  // shake offsets; the last one is zero

  // State.
  double position = 0;     // seconds since the start, delay included
  int64_t holdFrame = -1;  // the frame it was made or restarted in: not advanced then
  bool startedUp = false;  // start values read
  bool playing = true;
  bool complete = false;
  bool killed = false;
  bool targetLost = false;  // inside a sequence: skipped from then on
  TweenCore* parent = nullptr;
  std::vector<Listener> listeners;
  uint64_t nextListenerId = 1;
  int invoking = 0;  // callback passes running on this tween

  // Sequences.
  std::vector<Child> children;
  double lastStart = 0;    // where Join places the next child
  double intervalEnd = 0;  // end of the last AppendInterval
};

}  // namespace engine::tween::detail
