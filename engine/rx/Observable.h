#pragma once
// Observable<T>: a type-erased cold stream, that is, a recipe for "what happens on
// subscribe". Each Subscribe runs the recipe anew, so operator state (counts, throttle
// frames) belongs to one subscription and is shared by every copy of its callbacks.
// Delivery is synchronous, on the thread that produces the value (the main thread).
// There is no error channel: an exception thrown by an observer goes to whoever produced
// the value (a Subject, the usual producer, reports it and drops the observer). Operators
// return new observables and never change this one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/rx/Subscription.h"

namespace engine::rx {

// Payload of streams that only say "it happened".
struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};

template <class T>
class Observable {
 public:
  using NextFn = std::function<void(const T&)>;
  using CompletedFn = std::function<void()>;
  // Receives callbacks that are never empty.
  using SubscribeFn = std::function<Subscription(NextFn, CompletedFn)>;

  // A stream that never emits and never completes.
  Observable() = default;
  explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  Subscription Subscribe(NextFn onNext, CompletedFn onCompleted = nullptr) const {
    if (!onNext) onNext = [](const T&) {};
    if (!onCompleted) onCompleted = [] {};
    if (!subscribe_) return Subscription::Create(nullptr);
    return subscribe_(std::move(onNext), std::move(onCompleted));
  }

  Observable Where(std::function<bool(const T&)> predicate) const {
    return Observable(
        [source = *this, predicate = std::move(predicate)](NextFn next, CompletedFn done) {
          return source.Subscribe(
              [predicate, next = std::move(next)](const T& value) {
                if (predicate(value)) next(value);
              },
              std::move(done));
        });
  }

  // The first value (matching `predicate`), then completion; the upstream is disposed
  // as soon as that value arrives.
  Observable First() const {
    return Observable([source = *this](NextFn next, CompletedFn done) -> Subscription {
      struct State {
        bool finished = false;
        Subscription upstream;
        NextFn next;
        CompletedFn done;
      };
      auto state = std::make_shared<State>(State{false, {}, std::move(next), std::move(done)});
      Subscription upstream = source.Subscribe(
          [state](const T& value) {
            // Disposing the upstream may release this very callback; keep what it needs.
            const std::shared_ptr<State> keep = state;
            if (keep->finished) return;
            // Ended before delivering, so a re-entrant emission from inside `next`
            // cannot reach this observer again.
            keep->finished = true;
            std::exchange(keep->upstream, {}).Dispose();
            keep->next(value);
            keep->done();
          },
          [state] {
            if (state->finished) return;
            state->finished = true;
            state->upstream = {};
            state->done();
          });
      // A source may emit while being subscribed; the handle exists only now.
      if (state->finished) {
        upstream.Dispose();
      } else {
        state->upstream = upstream;
      }
      return upstream;
    });
  }
  Observable First(std::function<bool(const T&)> predicate) const {
    return Where(std::move(predicate)).First();
  }

  // Lets a value through, then drops values while the frame counter is below the
  // accepted frame + `frames` (frames = 10: accepted at f, dropped f..f+9, open at f+10),
  // counting frames on `time`, which must outlive the subscription.
  Observable ThrottleFirstFrame(const Time& time, int frames) const {
    return Observable([source = *this, &time, frames](NextFn next, CompletedFn done) {
      auto openFrom = std::make_shared<int64_t>(std::numeric_limits<int64_t>::min());
      return source.Subscribe(
          [openFrom, &time, frames, next = std::move(next)](const T& value) {
            const int64_t frame = time.frameCount();
            if (frame < *openFrom) return;
            *openFrom = frame + frames;
            next(value);
          },
          std::move(done));
    });
  }

  Observable<Unit> AsUnitObservable() const {
    return Observable<Unit>([source = *this](Observable<Unit>::NextFn next, CompletedFn done) {
      return source.Subscribe([next = std::move(next)](const T&) { next(Unit{}); },
                              std::move(done));
    });
  }

 private:
  SubscribeFn subscribe_;
};

// Every value of every source, in arrival order; completes when all sources have.
// Disposing the merged subscription disposes each source's.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
  using NextFn = typename Observable<T>::NextFn;
  using CompletedFn = typename Observable<T>::CompletedFn;
  return Observable<T>([sources = std::move(sources)](NextFn next,
                                                      CompletedFn done) -> Subscription {
    if (sources.empty()) {
      done();
      return {};
    }
    // One shared copy of the downstream callbacks: operators below keep per-subscription
    // state in them, which must not be split between the sources.
    struct State {
      NextFn next;
      CompletedFn done;
      size_t remaining;
      bool stopped = false;
      std::vector<Subscription> parts;
    };
    auto state =
        std::make_shared<State>(State{std::move(next), std::move(done), sources.size(), false, {}});
    state->parts.reserve(sources.size());
    for (const Observable<T>& source : sources) {
      state->parts.push_back(source.Subscribe(
          [state](const T& value) {
            if (!state->stopped) state->next(value);
          },
          [state] {
            if (state->stopped || --state->remaining > 0) return;
            state->stopped = true;
            state->parts.clear();
            state->done();
          }));
    }
    return Subscription::Create([state] {
      state->stopped = true;
      std::vector<Subscription> parts = std::move(state->parts);
      state->parts.clear();
      for (const Subscription& part : parts) part.Dispose();
    });
  });
}

template <class T>
Observable<T> Never() {
  return Observable<T>();
}

}  // namespace engine::rx
