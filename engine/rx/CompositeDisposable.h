#pragma once
// A bag of subscriptions ended together. Clear() disposes what it holds and stays usable;
// Dispose() disposes what it holds and everything added afterwards, at once. Destroying the
// bag disposes it, so a component member ends its subscriptions with the component.
#include <cstddef>
#include <vector>

#include "engine/rx/Subscription.h"

namespace engine::rx {

class CompositeDisposable {
 public:
  CompositeDisposable() = default;
  ~CompositeDisposable() { Dispose(); }
  CompositeDisposable(const CompositeDisposable&) = delete;
  CompositeDisposable& operator=(const CompositeDisposable&) = delete;

  void Add(Subscription subscription);
  void Clear();
  void Dispose();
  // Held subscriptions that are still live.
  size_t Count() const;
  bool IsDisposed() const { return disposed_; }

 private:
  std::vector<Subscription> items_;
  bool disposed_ = false;
};

}  // namespace engine::rx
