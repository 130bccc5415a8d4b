// The error boundary around user code: a component callback that throws is logged with the
// object's path and the component's type and the component is disabled while the others
// play on; an observer that throws is logged with the callback it ran in and dropped.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeNames.h"
#include "engine/rx/Subject.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

// Throws from the one callback it is told, every time it runs.
class Faulty final : public Component {
 public:
  // Takes the exact name of a callback below. A name that matches none of them gives a component
  // that never throws.
  explicit Faulty(std::string throwIn) : throwIn_(std::move(throwIn)) {}
  int updates = 0;

 protected:
  void Awake() override { maybeThrow("Awake"); }
  void OnEnable() override { maybeThrow("OnEnable"); }
  void Start() override { maybeThrow("Start"); }
  void FixedUpdate() override { maybeThrow("FixedUpdate"); }
  void Update() override {
    // Counted before the throw, so an Update that fails still adds one.
    ++updates;
    maybeThrow("Update");
  }
  void LateUpdate() override { maybeThrow("LateUpdate"); }
  void OnTriggerEnter(Collider&) override { maybeThrow("OnTriggerEnter"); }
  void OnDisable() override { maybeThrow("OnDisable"); }
  void OnDestroy() override { maybeThrow("OnDestroy"); }

 private:
  void maybeThrow(const char* callback) {
    // The message carries the callback's name, for example "Update broke", which lets the test tie
    // the log line to the call that failed.
    if (throwIn_ == callback) throw std::runtime_error(std::string(callback) + " broke");
  }
  std::string throwIn_;
};

// A bystander whose count shows whether frames still reach components other than the faulty one.
class Counter final : public Component {
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

// Adds a log capture and a bystander to the physics fixture, which supplies engine_ and the box
// and steps helpers.
class ErrorBoundaryTest : public physics::test::PhysicsFixture {
 protected:
  ErrorBoundaryTest() {
    TypeNames::Register(std::type_index(typeid(Faulty)), "Faulty");
    other_ = &GameObject::Create(engine_.context(), "Other").addComponent<Counter>();
  }
  // The bystander keeps updating: frames go on around the fault.
  void expectPlayGoesOn() {
    // Works from the difference, so it can be called at any point in a test and more than once.
    // Five frames must add exactly five updates.
    const int before = other_->updates;
    EXPECT_NO_THROW(engine_.runFrames(5));
    EXPECT_EQ(other_->updates, before + 5);
  }
  LogCapture captured_;
  Counter* other_ = nullptr;
};

class ComponentCallbackTest : public ErrorBoundaryTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(ComponentCallbackTest, IsLoggedWithPathAndTypeTheComponentDisabledAndPlayGoesOn) {
  const std::string callback = GetParam();
  // A baseline, because the bystander and earlier cases may run in the same process; what counts
  // is the increase.
  const size_t caughtBefore = CaughtErrorCount();
  GameObject& level = GameObject::Create(engine_.context(), "Level");
  GameObject& object = box("Faulty", {0, 0, 0}, {2, 2, 2}, true, physics::test::Body::None);
  // Parented before the component is added, since Awake and OnEnable throw during addComponent and
  // their log line must already say Level/Faulty.
  object.transform().setParent(&level.transform());
  Faulty* faulty = nullptr;
  EXPECT_NO_THROW(faulty = &object.addComponent<Faulty>(callback));  // Awake, OnEnable
  // A handle can still be asked after the component is gone, which the OnDestroy case needs; the
  // raw pointer could not.
  const Handle<Faulty> handle(faulty);
  if (callback == "OnTriggerEnter") {
    // The car starts ten units away and steps run with the two apart. Moving it onto the object
    // then makes the overlap new in the next step, which is what brings the enter callback.
    GameObject& car = box("Car", {-10, 0, 0}, {1, 1, 1}, false, physics::test::Body::Kinematic);
    steps(2);
    car.transform().setPosition({0, 0, 0});
    steps(1);
  } else if (callback == "OnDisable") {
    // Deactivating makes OnDisable throw. Activating again means the object is live in the later
    // checks, so a missing update is due to the disabled component and not to an inactive object.
    object.setActive(false);
    object.setActive(true);
  } else if (callback == "OnDestroy") {
    // Queued only; OnDestroy runs, and throws, at the end of the first frame below.
    GameObject::Destroy(&object);
  }
  EXPECT_NO_THROW(engine_.runFrames(3));  // Start, FixedUpdate, Update, LateUpdate; OnDestroy

  // For Update the whole line reads "Update of Level/Faulty (Faulty) threw: Update broke; the
  // component is disabled". The first Faulty is the object's name, the second the registered type
  // name.
  const std::string line = callback + " of Level/Faulty (Faulty) threw: " + callback + " broke; " +
                           (callback == "OnDestroy" ? "the component is destroyed all the same"
                                                    : "the component is disabled");
  EXPECT_TRUE(captured_.contains(line)) << line;
  EXPECT_EQ(CaughtErrorCount(), caughtBefore + 1)
      << "once: a disabled component gets no more calls";
  if (callback == "OnDestroy") {
    EXPECT_FALSE(handle) << "the object went all the same";
  } else {
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->enabled());
    // The value depends on the callback: 0 when Awake threw, 1 when Update did. What matters is
    // that five more frames leave it alone.
    const int updates = handle->updates;
    expectPlayGoesOn();
    EXPECT_EQ(handle->updates, updates) << "a disabled component is not updated";
  }
  expectPlayGoesOn();
}

INSTANTIATE_TEST_SUITE_P(EveryCallback, ComponentCallbackTest,
                         ::testing::Values("Awake", "OnEnable", "Start", "FixedUpdate", "Update",
                                           "LateUpdate", "OnTriggerEnter", "OnDisable",
                                           "OnDestroy"));

// Destroys its own object at once, then throws: the report must not touch it.
class SelfDestroying final : public Component {
 protected:
  // By the time the exception is caught, both the component and its object are gone. The report
  // can therefore give neither path nor type, and the expected text says only that the component
  // destroyed itself.
  void Update() override {
    GameObject::DestroyImmediate(&gameObject());
    throw std::runtime_error("gone and broken");
  }
};

TEST_F(ErrorBoundaryTest, AComponentThatDestroyedItselfBeforeThrowingIsReportedWithoutIt) {
  GameObject::Create(engine_.context(), "Doomed").addComponent<SelfDestroying>();
  EXPECT_NO_THROW(engine_.runFrame());
  EXPECT_TRUE(
      captured_.contains("Update of a component that destroyed itself threw: gone and broken"));
  expectPlayGoesOn();
}

// Emits a value to the test's subject in every Update.
class Emitter final : public Component {
 public:
  explicit Emitter(rx::Subject<int>& subject) : subject_(subject) {}

 protected:
  // Sends 1, 2, 3 and so on, one value a frame. The subject is held by reference and must stay
  // alive as long as frames run.
  void Update() override { subject_.OnNext(++sent_); }

 private:
  rx::Subject<int>& subject_;
  int sent_ = 0;
};

TEST_F(ErrorBoundaryTest, AnObserverThatThrowsIsDroppedNamingTheCallbackItRanInNotTheEmitter) {
  TypeNames::Register(std::type_index(typeid(Emitter)), "Emitter");
  rx::Subject<int> subject;
  int faultyCalls = 0, healthy = 0;
  // Subscribed ahead of the healthy observer, so its throw on the first value happens while the
  // other is still waiting for that value.
  const rx::Subscription faulty = subject.Subscribe([&](int) {
    ++faultyCalls;
    throw std::runtime_error("observer broke");
  });
  const rx::Subscription other = subject.Subscribe([&](int value) { healthy = value; });
  Emitter& emitter =
      GameObject::Create(engine_.context(), "Emitter").addComponent<Emitter>(subject);

  // The values 1, 2 and 3 are sent. The faulty observer sees just the first, and the healthy one
  // ends with 3.
  engine_.runFrames(3);
  EXPECT_EQ(faultyCalls, 1);
  EXPECT_TRUE(faulty.IsDisposed());
  EXPECT_EQ(healthy, 3) << "the other observer got every value, the first one too";
  EXPECT_TRUE(emitter.enabled()) << "the emitter did nothing wrong";
  EXPECT_TRUE(captured_.contains("threw: observer broke; it is dropped")) << "logged";
  // The callback that was running is named as context, with the object's path first and the type
  // in brackets, although the emitter is not the one blamed.
  EXPECT_TRUE(captured_.contains("(during Update of Emitter (Emitter))"));
}

}  // namespace
}  // namespace engine
