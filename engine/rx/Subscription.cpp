#include "engine/rx/Subscription.h"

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

// Hidden helper, at most one per game object, that ends the subscriptions tied to it.
// OnDestroy covers live objects; the bag's destructor covers objects that never woke
// (inactive ones), which get no OnDestroy but are still deleted.
class SubscriptionBinder final : public Component {
 public:
  CompositeDisposable subscriptions;

 protected:
  void OnDestroy() override { subscriptions.Dispose(); }
};

}  // namespace

Subscription Subscription::Create(std::function<void()> onDispose) {
  return Subscription(std::make_shared<ActionSubscription>(std::move(onDispose)));
}

Subscription Subscription::AddTo(CompositeDisposable& owner) const {
  owner.Add(*this);
  return *this;
}

Subscription Subscription::AddTo(GameObject& owner) const {
  auto* binder = owner.getComponent<SubscriptionBinder>();
  if (!binder) binder = &owner.addComponent<SubscriptionBinder>();
  binder->subscriptions.Add(*this);
  return *this;
}

Subscription Subscription::AddTo(Component& owner) const { return AddTo(owner.gameObject()); }

}  // namespace engine::rx
