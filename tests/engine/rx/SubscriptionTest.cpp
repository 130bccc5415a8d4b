/*
 * Follows a subscription through its different owners. Bare handles share one registration and end
 * it only when told to; scoped and composite owners end it when they are destroyed; game objects
 * and components end it when their own destruction is carried out during a frame. A Subject is the
 * source throughout, and IsDisposed on a kept handle or HasObservers on the source shows whether
 * the registration is gone.
 */
#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Subscription.h"

namespace engine::rx {
namespace {

TEST(Subscription, HandlesShareOneRegistrationAndDroppingDoesNotDispose) {
  Subject<int> s;
  int got = 0;
  // The returned handle is dropped at once, yet this observer goes on counting: it makes up one of
  // the two calls for 1 and the only call for 2, which gives 3.
  s.Subscribe([&](int) { ++got; });  // fire and forget
  const Subscription held = s.Subscribe([&](int) { ++got; });
  const Subscription copy = held;
  s.OnNext(1);
  EXPECT_EQ(got, 2);
  copy.Dispose();
  EXPECT_TRUE(held.IsDisposed());
  s.OnNext(2);
  EXPECT_EQ(got, 3);

  int runs = 0;
  const Subscription action = Subscription::Create([&] { ++runs; });
  action.Dispose();
  action.Dispose();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(Subscription().IsDisposed());
}

TEST(Subscription, ScopedSubscriptionDisposesOnDestructionAndMoves) {
  Subject<int> s;
  Subscription inner;
  {
    ScopedSubscription outer;
    {
      ScopedSubscription scoped = s.Subscribe([](int) {});
      // A plain handle does not own the registration, so it can watch from outside what the scoped
      // owners do to it.
      inner = scoped.get();
      // Ownership moves to `outer`, which lives one block longer; `scoped` then has nothing left
      // to end when its block closes.
      outer = std::move(scoped);
    }
    EXPECT_FALSE(inner.IsDisposed()) << "the moved-from owner must not dispose";
  }
  EXPECT_TRUE(inner.IsDisposed());
  EXPECT_FALSE(s.HasObservers());

  ScopedSubscription released = s.Subscribe([](int) {});
  // Release hands the registration over without ending it, so the Dispose that follows has nothing
  // to act on.
  const Subscription kept = released.Release();
  released.Dispose();
  EXPECT_FALSE(kept.IsDisposed());
}

TEST(CompositeDisposable, ClearKeepsItUsableDisposeEndsLaterAdditions) {
  struct Case {
    const char* name;
    bool dispose;  // Dispose() rather than Clear()
  };
  for (const Case c : {Case{"Clear", false}, Case{"Dispose", true}}) {
    SCOPED_TRACE(c.name);
    Subject<int> s;
    CompositeDisposable bag;
    // AddTo gives the handle back, so a subscription can be put in the bag and still be watched.
    const Subscription a = s.Subscribe([](int) {}).AddTo(bag);
    s.Subscribe([](int) {}).AddTo(bag);
    EXPECT_EQ(bag.Count(), 2u);
    if (c.dispose) {
      bag.Dispose();
    } else {
      bag.Clear();
    }
    EXPECT_TRUE(a.IsDisposed());
    EXPECT_FALSE(s.HasObservers());
    // A cleared bag takes this one and counts it; a disposed bag ends it on arrival and does not
    // keep it.
    const Subscription later = s.Subscribe([](int) {}).AddTo(bag);
    EXPECT_EQ(later.IsDisposed(), c.dispose);
    EXPECT_EQ(bag.IsDisposed(), c.dispose);
    EXPECT_EQ(bag.Count(), c.dispose ? 0u : 1u);
  }
}

TEST(CompositeDisposable, DestructionDisposesAndEndedOnesAreNotCounted) {
  Subject<int> s;
  Subscription a;
  {
    CompositeDisposable bag;
    a = s.Subscribe([](int) {}).AddTo(bag);
    s.AsObservable().First().Subscribe([](int) {}).AddTo(bag);
    // This value ends the First() subscription while it is in the bag, so the count drops from 2
    // to 1 without a call to the bag.
    s.OnNext(1);
    EXPECT_EQ(bag.Count(), 1u) << "First ended by itself";
  }
  EXPECT_TRUE(a.IsDisposed());
}

TEST(Subscription, AddToGameObjectDisposesWhenTheObjectIsDestroyed) {
  Engine engine;
  engine.scenes().createScene("Main");
  Subject<int> s;
  GameObject& live = GameObject::Create(engine.context(), "Live");
  GameObject& inactive = GameObject::Create(engine.context(), "Inactive");
  // Deactivated before anything is attached, so the object's end cannot be noticed through
  // OnDestroy.
  inactive.setActive(false);
  struct Marker : Component {};
  Component& marker = live.addComponent<Marker>();

  const Subscription onLive = s.Subscribe([](int) {}).AddTo(live);
  const Subscription viaComponent = s.Subscribe([](int) {}).AddTo(marker);
  const Subscription onInactive = s.Subscribe([](int) {}).AddTo(inactive);
  // The two are Marker and one helper, which serves both the subscription tied to the object and
  // the one tied to its component.
  EXPECT_EQ(live.components().size(), 2u) << "one hidden helper per object";

  GameObject::Destroy(&live);
  GameObject::Destroy(&inactive);
  EXPECT_FALSE(onLive.IsDisposed()) << "destruction happens at the end of the frame";
  engine.runFrame();
  EXPECT_TRUE(onLive.IsDisposed());
  EXPECT_TRUE(viaComponent.IsDisposed());
  EXPECT_TRUE(onInactive.IsDisposed()) << "objects that never woke get no OnDestroy";
  EXPECT_FALSE(s.HasObservers());
}

TEST(Subscription, AddToComponentEndsWithTheComponentAloneAndKeepsTheObjects) {
  // The callback writes into its component, as a member function subscribed with `this`
  // does: once the component is freed, a delivery would write into freed memory.
  struct Listener : Component {
    int got = 0;
  };
  struct Case {
    const char* name;
    bool objectActive;  // inactive objects never wake their components
  };
  for (const Case c : {Case{"live", true}, Case{"never woken", false}}) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.scenes().createScene("Main");
    Subject<int> s;
    GameObject& go = GameObject::Create(engine.context(), "Owner");
    go.setActive(c.objectActive);
    Listener& listener = go.addComponent<Listener>();
    // The same type on the same object, so subscriptions must be matched to the component instance
    // and not to its type or its object.
    Listener& sibling = go.addComponent<Listener>();
    const Subscription mine = s.Subscribe([&listener](int v) { listener.got += v; }).AddTo(listener);
    const Subscription siblings = s.Subscribe([&sibling](int v) { sibling.got += v; }).AddTo(sibling);
    const Subscription objects = s.Subscribe([](int) {}).AddTo(go);
    s.OnNext(1);
    EXPECT_EQ(listener.got, 1);

    // Only this component is marked; the object and the sibling live on through the next frame.
    Component::Destroy(&listener);
    engine.runFrame();
    EXPECT_TRUE(mine.IsDisposed()) << "ends with its component";
    EXPECT_FALSE(siblings.IsDisposed()) << "another component's stay";
    EXPECT_FALSE(objects.IsDisposed()) << "the object's stay";
    s.OnNext(2);  // reaches the freed listener if its subscription outlived it
    // 1 + 2 = 3: the sibling heard both values, so ending its neighbour's subscription left its
    // own in place.
    EXPECT_EQ(sibling.got, 3);

    GameObject::Destroy(&go);
    engine.runFrame();
    EXPECT_TRUE(siblings.IsDisposed());
    EXPECT_TRUE(objects.IsDisposed());
    EXPECT_FALSE(s.HasObservers());
  }
}

TEST(Subscription, AddToComponentFromItsOwnOnDestroyStillEndsWithIt) {
  struct LastWords : Component {
    Subject<int>* source = nullptr;
    int* heard = nullptr;
    // Subscribes when the component is already being destroyed. The callback captures `this`, so
    // the registration has to end before the memory goes, even though it was added this late.
    void OnDestroy() override { source->Subscribe([this](int) { ++*heard; }).AddTo(*this); }
  };
  Engine engine;
  engine.scenes().createScene("Main");
  Subject<int> s;
  // Kept outside the component so that it can still be read once the component is freed.
  int heard = 0;
  LastWords& c = GameObject::Create(engine.context(), "A").addComponent<LastWords>();
  // Both pointers are set before the frame runs, because OnDestroy uses `source` without a null
  // check.
  c.source = &s;
  c.heard = &heard;
  Component::Destroy(&c);
  engine.runFrame();
  EXPECT_FALSE(s.HasObservers());
  s.OnNext(1);  // would run on the freed component
  EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace engine::rx
