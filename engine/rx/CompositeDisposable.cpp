#include "engine/rx/CompositeDisposable.h"

#include <algorithm>
#include <utility>

namespace engine::rx {

void CompositeDisposable::Add(Subscription subscription) {
  if (disposed_) {
    subscription.Dispose();
    return;
  }
  // Long-lived bags collect subscriptions that ended by themselves (First, completion);
  // drop those before the storage would grow.
  if (items_.size() == items_.capacity())
    std::erase_if(items_, [](const Subscription& s) { return s.IsDisposed(); });
  items_.push_back(std::move(subscription));
}

void CompositeDisposable::Clear() {
  // Move out first: disposing may run code that adds to this bag again.
  std::vector<Subscription> items = std::move(items_);
  items_.clear();
  for (const Subscription& s : items) s.Dispose();
}

void CompositeDisposable::Dispose() {
  disposed_ = true;
  Clear();
}

size_t CompositeDisposable::Count() const {
  return static_cast<size_t>(std::count_if(items_.begin(), items_.end(),
                                           [](const Subscription& s) { return !s.IsDisposed(); }));
}

}  // namespace engine::rx
