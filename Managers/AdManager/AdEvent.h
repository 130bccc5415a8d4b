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
  using Handler = std::function<void(Args...)>;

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
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(core_->mutex);
      if (core_->entries.empty()) return;
      snapshot = core_->entries;
    }
    for (const auto& entry : snapshot)
      if (entry->alive.load()) entry->handler(args...);
  }

 private:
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
