#pragma once
// Runs every tween of one engine; owned by engine::Engine and reached through its context
// (EngineContext::tweens()). Each handle knows the manager that made it.
//
// In the frame loop's Tweens phase it advances each playing top-level tween by the frame's
// scaled delta time (unscaled for tweens set so), runs completion callbacks there, and
// kills finished tweens whose auto-kill is on. Killed tweens leave the lists only once no
// pass is running, so callbacks may kill, restart or make tweens freely. Tween records live
// in a table of slots; a recyclable record goes back to a pool when killed and is reused by
// the next tween, so steady play allocates nothing. A tween whose target object has been
// destroyed stops without touching it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/loop/FrameLoop.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

namespace detail {
class TweenCore;
}

class TweenManager {
 public:
  explicit TweenManager(FrameLoop& loop);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Tweens not killed (sequences and their children count one each).
  size_t activeCount() const;
  // Recycled records waiting for reuse.
  size_t pooledCount() const { return pool_.size(); }
  // Records allocated since start-up (pool reuse does not count).
  size_t allocatedCount() const { return allocated_; }

  // Kills every tween, without completing any.
  void KillAll();

  // The Tweens phase.
  void update();

  // For the tween handles and factories.
  detail::TweenCore& create(bool sequence);
  detail::TweenCore* find(uint32_t slot, uint64_t serial) const;
  Tween handleOf(const detail::TweenCore& core) const;
  Sequence sequenceOf(const detail::TweenCore& core) const;
  void kill(detail::TweenCore& core, bool complete);
  void complete(detail::TweenCore& core);
  void restart(detail::TweenCore& core);
  bool nest(detail::TweenCore& sequence, detail::TweenCore& child, double at, bool join);
  CallbackId addListener(detail::TweenCore& core, std::function<void()> fn, bool onKillToo);
  bool removeListener(detail::TweenCore& core, CallbackId id);

 private:
  // Moves a tween to `position` seconds (delay included) and applies its values; runs its
  // completion callbacks when it reaches its end.
  void goTo(detail::TweenCore& core, double position);
  void startUp(detail::TweenCore& core);
  // Writes the value for `local` seconds after the delay. False when the target is gone.
  bool apply(detail::TweenCore& core, double local);
  void rewind(detail::TweenCore& core);
  void invoke(detail::TweenCore& core, bool killing);
  void release(detail::TweenCore& core);
  void markKilled(detail::TweenCore& core);
  void targetLost(detail::TweenCore& core);
  // Releases killed records once no pass is running.
  void settle();

  // Counts a pass (update or callbacks) during which records must stay where they are.
  struct Busy {
    explicit Busy(TweenManager& m) : m(m) { ++m.busy_; }
    ~Busy() {
      if (--m.busy_ == 0) m.settle();
    }
    TweenManager& m;
  };

  FrameLoop& loop_;
  FrameLoop::HookId hook_ = 0;
  // Owns nothing (its deleter does nothing): handles hold weak references to it, which
  // expire when the manager goes.
  std::shared_ptr<TweenManager> self_;
  uint64_t nextSerial_ = 1;
  std::vector<std::unique_ptr<detail::TweenCore>> slots_;  // null where free
  std::vector<uint32_t> freeSlots_;
  std::vector<std::unique_ptr<detail::TweenCore>> pool_;
  std::vector<detail::TweenCore*> running_;  // top-level tweens, creation order
  std::vector<detail::TweenCore*> killed_;   // killed, not yet released
  size_t allocated_ = 0;
  int busy_ = 0;
  bool runningDirty_ = false;  // running_ holds killed or nested tweens
  bool settling_ = false;
};

}  // namespace engine::tween
