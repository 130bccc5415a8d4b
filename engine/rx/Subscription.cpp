#include "engine/rx/Subscription.h"

#include <algorithm>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/rx/CompositeDisposable.h"

namespace engine::rx {
namespace {

class ActionSubscription final : public detail::SubscriptionState {
 public:
  explicit ActionSubscription(std::function<void()> action) : action_(std::move(action)) {}

 private:
  void onDispose() override {
    // Released after running, so whatever it captured goes with the subscription.
    if (std::function<void()> action = std::move(action_)) action();
    action_ = nullptr;
  }
  std::function<void()> action_;
};

// Hidden helper, at most one per game object, that ends the subscriptions tied to it or to
// one of its components. OnDestroy covers live objects; the bags' destructors cover objects
// that never woke (inactive ones), which get no OnDestroy but are still deleted.
class SubscriptionBinder final : public Component {
 public:
  CompositeDisposable subscriptions;

  // The bag of `owner`'s own subscriptions, disposed right after its OnDestroy; nullptr
  // when `owner` is already destroyed.
  CompositeDisposable* bagOf(Component& owner) {
    for (const ComponentBag& b : byComponent_)
      if (b.owner == &owner) return b.bag.get();
    // A handle: should this helper be gone first, the action finds nothing to end.
    const bool alive = gameObject().atComponentEnd(
        owner, [self = Handle<SubscriptionBinder>(this), &owner] {
          if (SubscriptionBinder* binder = self.get()) binder->end(owner);
        });
    if (!alive) return nullptr;
    byComponent_.push_back({&owner, std::make_unique<CompositeDisposable>()});
    return byComponent_.back().bag.get();
  }

 protected:
  // The components' bags end with their components, which may come after this one.
  void OnDestroy() override { subscriptions.Dispose(); }

 private:
  struct ComponentBag {
    const Component* owner;
    std::unique_ptr<CompositeDisposable> bag;
  };

  void end(const Component& owner) {
    auto it = std::find_if(byComponent_.begin(), byComponent_.end(),
                           [&](const ComponentBag& b) { return b.owner == &owner; });
    if (it == byComponent_.end()) return;
    // Off the list before disposing: a disposal may run code that subscribes again.
    std::unique_ptr<CompositeDisposable> bag = std::move(it->bag);
    byComponent_.erase(it);
    bag->Dispose();
  }

  std::vector<ComponentBag> byComponent_;
};

SubscriptionBinder& BinderOf(GameObject& owner) {
  auto* binder = owner.getComponent<SubscriptionBinder>();
  return binder ? *binder : owner.addComponent<SubscriptionBinder>();
}

}  // namespace

Subscription Subscription::Create(std::function<void()> onDispose) {
  return Subscription(std::make_shared<ActionSubscription>(std::move(onDispose)));
}

Subscription Subscription::AddTo(CompositeDisposable& owner) const {
  owner.Add(*this);
  return *this;
}

Subscription Subscription::AddTo(GameObject& owner) const {
  BinderOf(owner).subscriptions.Add(*this);
  return *this;
}

Subscription Subscription::AddTo(Component& owner) const {
  if (CompositeDisposable* bag = BinderOf(owner.gameObject()).bagOf(owner)) {
    bag->Add(*this);
  } else {
    Dispose();  // its component is gone already
  }
  return *this;
}

}  // namespace engine::rx
