#pragma once
// Tween and Sequence: copyable handles to tweens run by a TweenManager.
//
// A handle names one tween of one manager for as long as it lives; once the tween is killed
// (by Kill, by finishing with auto-kill on, with its sequence, or because its target was
// destroyed) or its manager is gone, every handle to it reads as inactive and every call on
// it does nothing, even after its object has been reused from the pool for another tween.
// Handles never own anything: they watch their manager through a weak reference, so one
// kept past its engine's end is merely dead.
//
// Timing rules:
//   - a tween plays from its creation; it first advances in the Tweens phase of the NEXT
//     frame, so its time counts from the frame it was made in, and a tween of duration 0
//     completes in the next frame, never inside the call that made it. Restart() follows
//     the same rule;
//   - the delay (SetDelay) comes before the duration; start values are read when the delay
//     is over (for tweens in a sequence: when the sequence reaches them);
//   - completion callbacks run in the Tweens phase in the order they were added; a
//     callback may remove itself or others, kill or restart tweens, or make new ones;
//   - a callback that throws is logged (engine/core/ErrorBoundary.h) and dropped; a
//     getter or setter that throws in the Tweens phase kills its tween (for a tween in a
//     sequence: the sequence).
// Settings (SetEase, SetDelay, ...) are meant for the frame in which the tween is made.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine {
class Object;
}

namespace engine::tween {

namespace detail {
class TweenCore;
}
class TweenManager;

using CallbackId = uint64_t;

class Tween {
 public:
  // Names no tween; reads as inactive.
  Tween() = default;

  // Not killed (a completed tween with auto-kill off stays active).
  bool IsActive() const;
  // Active, not paused and not complete.
  bool IsPlaying() const;
  bool IsComplete() const;
  // Delay plus duration (a sequence: plus the span of its children), in seconds.
  float Duration() const;
  // Seconds played since the start, delay included.
  float Elapsed() const;

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // Off: a finished tween stays (paused at its end) so that it can be restarted.
  Tween& SetAutoKill(bool autoKill);
  // On: the tween's object goes back to the pool when it is killed, for the next tween.
  Tween& SetRecyclable(bool recyclable);
  // On: advances in unscaled time (ignores the time scale).
  Tween& SetUpdate(bool unscaled);
  // The object the tween works on: once it is destroyed, the tween stops and is killed
  // without completing. Transform tweens are linked to their transform already.
  Tween& SetTarget(const Object* target);
  // Adds a completion callback (after the ones already there).
  Tween& OnComplete(std::function<void()> callback);
  // Adds a completion callback and returns its id for RemoveOnComplete (0 if inactive).
  CallbackId AddOnComplete(std::function<void()> callback);
  // Removes a callback; a callback may remove itself while it runs. False if not found.
  bool RemoveOnComplete(CallbackId id);

  // Stops the tween for good. With `complete`, it first jumps to its end and runs its
  // completion callbacks. Tweens inside a sequence are killed with their sequence only.
  void Kill(bool complete = false);
  // Jumps to the end: final values, completion callbacks (then auto-kill).
  void Complete();
  // Back to the start values and playing from the beginning, as if made this frame.
  void Restart();
  void Pause();
  void Play();

  friend bool operator==(const Tween& a, const Tween& b) {
    return a.slot_ == b.slot_ && a.serial_ == b.serial_ && !a.manager_.owner_before(b.manager_) &&
           !b.manager_.owner_before(a.manager_);
  }

 protected:
  friend class TweenManager;
  friend class TweenAwaiter;
  friend class Sequence;
  Tween(std::weak_ptr<TweenManager> manager, uint32_t slot, uint64_t serial)
      : manager_(std::move(manager)), slot_(slot), serial_(serial) {}
  // The manager that runs the tween, or nullptr once it is gone.
  TweenManager* manager() const;
  // The live tween, or nullptr.
  detail::TweenCore* core() const;

  std::weak_ptr<TweenManager> manager_;
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;  // 0: no tween
};

// A tween made of tweens placed on one timeline. Add children in the frame in which the
// sequence and the children are made, before they play; a child keeps its own delay and
// ease, the sequence's own settings (unscaled time, pause, auto-kill) govern the whole, and
// the sequence completes when its last child ends.
class Sequence : public Tween {
 public:
  Sequence() = default;
  // A new, empty, playing sequence run by `tweens`. Its children must be tweens of the
  // same manager.
  static Sequence Create(TweenManager& tweens);

  // At the end of the timeline so far.
  Sequence& Append(Tween tween);
  // At the start time of the child added last (0 in an empty sequence): plays together.
  Sequence& Join(Tween tween);
  // At `seconds` from the start of the timeline.
  Sequence& Insert(float seconds, Tween tween);
  // Extends the timeline by an empty interval.
  Sequence& AppendInterval(float seconds);

 private:
  friend class TweenManager;
  Sequence(std::weak_ptr<TweenManager> manager, uint32_t slot, uint64_t serial)
      : Tween(std::move(manager), slot, serial) {}
  void add(float at, Tween tween, bool join);
};

}  // namespace engine::tween
