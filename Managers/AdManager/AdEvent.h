#pragma once
// One ad event: a list of handlers that may be raised from any thread (the SDK's callback
// thread raises most ad events).
//
// Guarantees:
// - Invoke calls the handlers subscribed when it starts, in subscription order, outside the
//   list's lock, so a handler may subscribe, dispose or raise events itself;
// - a handler disposed before Invoke reaches it is skipped; one running on another thread
//   while it is disposed may still finish that one call;
// - Invoke with no handlers does nothing.
// The returned Subscription is disposed on the subscriber's own thread.
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/rx/Subscription.h"

namespace Velunor {

template <class... Args>
class AdEvent {
 public:
  // Handlers take the values by reference: raising a failure does not copy its message.
  using Handler = std::function<void(const Args&...)>;

  AdEvent() : core_(std::make_shared<Core>()) {}
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  engine::rx::Subscription Subscribe(Handler handler) {
    auto entry = std::make_shared<Entry>(std::move(handler));
    {
      std::lock_guard lock(core_->mutex);
      core_->entries.push_back(entry);
    }
    return engine::rx::Subscription::Create(
        [weakCore = std::weak_ptr<Core>(core_), weakEntry = std::weak_ptr<Entry>(entry)] {
          const std::shared_ptr<Entry> e = weakEntry.lock();
          if (e) e->alive.store(false);
          if (const std::shared_ptr<Core> core = weakCore.lock()) {
            std::lock_guard lock(core->mutex);
            auto& list = core->entries;
            list.erase(std::remove(list.begin(), list.end(), e), list.end());
          }
        });
  }

  bool HasSubscribers() const {
    std::lock_guard lock(core_->mutex);
    return !core_->entries.empty();
  }

  void Invoke(const Args&... args) const {
    // The snapshot stays on the stack while the handlers are few (an event has one or two),
    // so raising an event allocates nothing; a longer list is copied to the heap.
    std::array<std::shared_ptr<Entry>, kInlineHandlers> inlineSnapshot;
    std::vector<std::shared_ptr<Entry>> heapSnapshot;
    size_t count = 0;
    {
      std::lock_guard lock(core_->mutex);
      const auto& entries = core_->entries;
      if (entries.empty()) return;
      count = entries.size();
      if (count <= kInlineHandlers)
        std::copy(entries.begin(), entries.end(), inlineSnapshot.begin());
      else
        heapSnapshot = entries;
    }
    const std::shared_ptr<Entry>* snapshot =
        count <= kInlineHandlers ? inlineSnapshot.data() : heapSnapshot.data();
    for (size_t i = 0; i < count; ++i)
      if (snapshot[i]->alive.load()) snapshot[i]->handler(args...);
  }

 private:
  static constexpr size_t kInlineHandlers = 4;
  struct Entry {
    explicit Entry(Handler h) : handler(std::move(h)) {}
    Handler handler;
    std::atomic<bool> alive{true};
  };
  struct Core {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace Velunor
