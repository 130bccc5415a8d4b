#pragma once
// KitEvent<Args...>: the kit's multicast event, for SDK-facing notifications (attributions,
// store events, remote-configuration updates) that may be raised on threads other than the
// engine's main thread.
//
// Guarantees:
// - Subscribe, Unsubscribe, Raise and Snapshot may be called from any thread; one mutex
//   guards the subscriber list and is never held while a subscriber runs;
// - Raise calls the subscribers as they were when it began, in subscription order, so a
//   subscriber that subscribes or unsubscribes during a raise takes effect from the next;
// - Snapshot() is the subscriber set at that moment as one callable, independent of the
//   event from then on (later subscribers are not in it); it is empty when nobody
//   subscribed, so holders can tell "no one listens" apart.
// Lives in the analytics folder because every kit service that raises one reports to
// analytics anyway; it depends on nothing of analytics.
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Velunor {

template <class... Args>
class KitEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = uint64_t;

  KitEvent() = default;
  KitEvent(const KitEvent&) = delete;
  KitEvent& operator=(const KitEvent&) = delete;

  // Returns the token that unsubscribes this handler; 0 (and nothing added) for an empty one.
  Token Subscribe(Handler handler) {
    if (!handler) return 0;
    std::lock_guard lock(mutex_);
    const Token token = ++lastToken_;
    entries_.push_back({token, std::move(handler)});
    return token;
  }
  // Unknown tokens are ignored.
  void Unsubscribe(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  bool HasSubscribers() const {
    std::lock_guard lock(mutex_);
    return !entries_.empty();
  }
  size_t SubscriberCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  // Does nothing when nobody subscribed.
  template <class... A>
  void Raise(A&&... args) const {
    for (const Handler& handler : handlers()) handler(args...);
  }

  Handler Snapshot() const {
    std::vector<Handler> list = handlers();
    if (list.empty()) return {};
    return [list = std::move(list)](Args... args) {
      for (const Handler& handler : list) handler(args...);
    };
  }

 private:
  struct Entry {
    Token token;
    Handler handler;
  };
  std::vector<Handler> handlers() const {
    std::lock_guard lock(mutex_);
    std::vector<Handler> list;
    list.reserve(entries_.size());
    for (const Entry& e : entries_) list.push_back(e.handler);
    return list;
  }

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  Token lastToken_ = 0;
};

}  // namespace Velunor
