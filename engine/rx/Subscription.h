#pragma once
// Subscriptions: handles to one observer's registration with a stream.
//
// A Subscription is a copyable handle; every copy names the same registration. Dispose()
// ends it (once; later calls do nothing) and the observer receives nothing more from then
// on, even when it is disposed in the middle of a notification. Dropping a handle does NOT
// dispose: fire-and-forget subscriptions live as long as their source. Use
// ScopedSubscription (RAII), a CompositeDisposable, or AddTo(gameObject or component) to
// bound them.
// A default-constructed handle names nothing and reads as disposed. Main thread only.
#include <functional>
#include <memory>
#include <utility>

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace engine::rx {

class CompositeDisposable;

namespace detail {

// Shared state behind every handle of one subscription. Sources derive from it to learn
// when the observer leaves.
class SubscriptionState {
 public:
  SubscriptionState() = default;
  SubscriptionState(const SubscriptionState&) = delete;
  SubscriptionState& operator=(const SubscriptionState&) = delete;
  virtual ~SubscriptionState() = default;

  bool isDisposed() const { return disposed_; }
  void dispose() {
    if (disposed_) return;
    disposed_ = true;
    onDispose();
  }

 protected:
  // Runs once, on the first dispose() by the observer's side.
  virtual void onDispose() = 0;
  // Ends the subscription from the source's side (completion) without running onDispose.
  void expire() { disposed_ = true; }

 private:
  bool disposed_ = false;
};

}  // namespace detail

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<detail::SubscriptionState> state)
      : state_(std::move(state)) {}

  // A live subscription that runs `onDispose` (may be empty) when it is disposed.
  static Subscription Create(std::function<void()> onDispose);

  void Dispose() const {
    // A local reference: disposing may drop the last other handle to this state.
    if (const auto state = state_) state->dispose();
  }
  bool IsDisposed() const { return !state_ || state_->isDisposed(); }

  // Hands the subscription to `owner` and returns it, for chaining.
  Subscription AddTo(CompositeDisposable& owner) const;
  // Ties the subscription to the object's lifetime: it is disposed when the object is
  // destroyed (GameObject::Destroy, scene unload, engine shutdown).
  Subscription AddTo(GameObject& owner) const;
  // Ties it to the component's lifetime: disposed right after the component's OnDestroy,
  // whether the component is destroyed alone (Component::Destroy) or with its object, so
  // a callback that captured the component never outlives it.
  Subscription AddTo(Component& owner) const;

 private:
  std::shared_ptr<detail::SubscriptionState> state_;
};

// Move-only owner of one subscription; disposes it on destruction and on reassignment.
class ScopedSubscription {
 public:
  ScopedSubscription() = default;
  ScopedSubscription(Subscription subscription)  // NOLINT: implicit, `= subject.Subscribe(...)`
      : subscription_(std::move(subscription)) {}
  ~ScopedSubscription() { Dispose(); }
  ScopedSubscription(ScopedSubscription&& other) noexcept
      : subscription_(std::exchange(other.subscription_, {})) {}
  ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
    if (this != &other) {
      Dispose();
      subscription_ = std::exchange(other.subscription_, {});
    }
    return *this;
  }
  ScopedSubscription(const ScopedSubscription&) = delete;
  ScopedSubscription& operator=(const ScopedSubscription&) = delete;

  void Dispose() { std::exchange(subscription_, {}).Dispose(); }
  bool IsDisposed() const { return subscription_.IsDisposed(); }
  const Subscription& get() const { return subscription_; }
  // Gives up ownership without disposing.
  Subscription Release() { return std::exchange(subscription_, {}); }

 private:
  Subscription subscription_;
};

}  // namespace engine::rx
