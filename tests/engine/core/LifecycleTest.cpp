/*
 * Drives an engine frame by frame and checks the order of component callbacks, when destruction
 * takes effect, what reparenting does to a pose, how fixed steps follow frame time and how scenes
 * load and unload. The lifecycle tests share one global event list: Probe appends to it and take()
 * empties it, so each expectation covers the calls made since the last take. Frames run without an
 * argument last 1/60 s and a fixed step is 0.02 s, which the expected sequences and counts rely
 * on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

// Global, so it outlives the fixture's engine, whose probes still log while they are destroyed.
std::vector<std::string> g_events;

// Records every lifecycle call as "<object>.<hook>".
class Probe : public Component {
 public:
  // Optional actions that run after the callback has been logged, so events they cause come later
  // in the list than the call that caused them.
  std::function<void()> onAwake, onUpdate;

 protected:
  void Awake() override {
    log("Awake");
    if (onAwake) onAwake();
  }
  void OnEnable() override { log("OnEnable"); }
  void Start() override { log("Start"); }
  void FixedUpdate() override { log("FixedUpdate"); }
  void Update() override {
    log("Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { log("LateUpdate"); }
  void OnDisable() override { log("OnDisable"); }
  void OnDestroy() override { log("OnDestroy"); }

 private:
  // Uses the object's name, so two probes on one object leave entries that cannot be told apart.
  void log(const char* hook) { g_events.push_back(gameObject().name() + "." + hook); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops what the previous test's engine logged during its teardown, after that test's last
    // take.
    g_events.clear();
    // Objects created from the context alone go into the active scene, so there has to be one.
    engine_.scenes().createScene("Main");
  }
  // Returns the events so far and leaves the list empty in one step.
  std::vector<std::string> take() { return std::exchange(g_events, {}); }
  Engine engine_;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, ComponentOnLiveObjectWakesAtOnceAndStartsBeforeFirstUpdate) {
  GameObject& a = GameObject::Create(engine_.context(), "A");
  a.addComponent<Probe>();
  EXPECT_EQ(take(), (Events{"A.Awake", "A.OnEnable"}));
  // First frame at 1/60 s has no fixed step yet (0.0167 < 0.02).
  engine_.runFrame();
  EXPECT_EQ(take(), (Events{"A.Start", "A.Update", "A.LateUpdate"}));
  engine_.runFrame();
  // Two frames make 0.033 s, enough for one fixed step, which runs ahead of Update. Start is not
  // repeated.
  EXPECT_EQ(take(), (Events{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivatedAndChildrenFollowParent) {
  GameObject& parent = GameObject::Create(engine_.context(), "P");
  GameObject& child = GameObject::Create("C", parent.transform());
  // Switched off before the probes are added, as a component added to a live object would wake at
  // once.
  parent.setActive(false);
  child.addComponent<Probe>();
  parent.addComponent<Probe>();
  EXPECT_TRUE(take().empty());
  engine_.runFrame();
  EXPECT_TRUE(take().empty()) << "inactive objects get no calls";

  parent.setActive(true);
  // The parent comes first although the child's probe was added first: the order follows the
  // hierarchy and not the order of adding.
  EXPECT_EQ(take(), (Events{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}));
  parent.setActive(false);
  EXPECT_EQ(take(), (Events{"P.OnDisable", "C.OnDisable"}));
  // A child deactivated on its own stays off when the parent comes back.
  child.setActive(false);
  parent.setActive(true);
  EXPECT_EQ(take(), (Events{"P.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndReachesChildren) {
  GameObject& parent = GameObject::Create(engine_.context(), "P");
  GameObject& child = GameObject::Create("C", parent.transform());
  parent.addComponent<Probe>();
  child.addComponent<Probe>();
  // Handles can be asked after the objects are gone, when the references above no longer may be
  // used.
  Handle<GameObject> hp(&parent), hc(&child);
  engine_.runFrame();
  take();

  // The request comes from inside the parent's own Update, so acting on it at once would destroy
  // an object in the middle of its callback.
  parent.getComponent<Probe>()->onUpdate = [&] { GameObject::Destroy(&parent); };
  engine_.runFrame();
  const Events events = take();
  // The child still updated in the frame of the request; both went at its end.
  EXPECT_EQ(events, (Events{"P.FixedUpdate", "C.FixedUpdate", "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate", "C.OnDisable",
                            "C.OnDestroy", "P.OnDisable", "P.OnDestroy"}));
  // One request was made, for the parent. In the list above the child goes first, and each object
  // gets OnDisable before OnDestroy.
  EXPECT_FALSE(hp.alive());
  EXPECT_FALSE(hc.alive());
}

TEST_F(LifecycleTest, DestroyRequestedInAPhysicsStepGoesAtThatFramesEnd) {
  // The step's clock runs ahead of the frame's; the request must not wait for it.
  GameObject& a = GameObject::Create(engine_.context(), "A");
  a.addComponent<Probe>();
  Component* probe = a.getComponent<Probe>();
  Handle<Component> hc(probe);
  int steps = 0;
  // The hook is called for each physics step, but only the first one asks for the destruction, so
  // the component is not requested twice.
  const auto hook = engine_.loop().addHook(FrameLoop::Phase::PhysicsStep, [&] {
    if (++steps == 1) Component::Destroy(probe);
  });
  // The first frame has no fixed step, so this normally ends after the second. The limit of five
  // keeps a loop that never steps from hanging the test.
  for (int i = 0; i < 5 && steps == 0; ++i) engine_.runFrame();
  ASSERT_EQ(steps, 1);
  EXPECT_FALSE(hc.alive());
  EXPECT_EQ(a.getComponent<Probe>(), nullptr);
  // The hook refers to this test's local variables, so it is taken out before they go.
  engine_.loop().removeHook(hook);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
  GameObject& a = GameObject::Create(engine_.context(), "A");
  Handle<GameObject> h(&a);
  // Half a second is 30 frames. Checking after 29 (0.483 s) and 31 (0.517 s) avoids the exact
  // boundary, where rounding could tip the result either way.
  GameObject::Destroy(&a, 0.5);
  engine_.runFrames(29);  // 0.483 s
  EXPECT_TRUE(h.alive());
  engine_.runFrames(2);
  EXPECT_FALSE(h.alive());
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesAndGetsEnableCallsOnToggle) {
  GameObject& a = GameObject::Create(engine_.context(), "A");
  Probe& p = a.addComponent<Probe>();
  engine_.runFrame();
  take();
  p.setEnabled(false);
  engine_.runFrame();
  // A frame ran while the component was off, yet OnDisable, logged by setEnabled itself, is the
  // only entry.
  EXPECT_EQ(take(), (Events{"A.OnDisable"}));
  p.setEnabled(true);
  // Enabling again calls OnEnable at once, without a second Awake.
  EXPECT_EQ(take(), (Events{"A.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringAwakeIsAwakenedToo) {
  GameObject& a = GameObject::Create(engine_.context(), "A");
  // Inactive while the probe is added, which leaves time to set onAwake before Awake runs.
  a.setActive(false);
  Probe& first = a.addComponent<Probe>();
  first.onAwake = [&] { a.addComponent<Probe>(); };
  a.setActive(true);
  // The second probe wakes before either one is enabled. It has no onAwake of its own, so the
  // adding stops there.
  EXPECT_EQ(take(), (Events{"A.Awake", "A.Awake", "A.OnEnable", "A.OnEnable"}));
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPose) {
  GameObject& a = GameObject::Create(engine_.context(), "A");
  GameObject& b = GameObject::Create(engine_.context(), "B");
  a.transform().setLocalPosition({10, 0, 0});
  a.transform().setLocalEulerAngles({0, 90, 0});
  // With the parent doubled, the child's local scale has to become 0.5 for its world scale to stay
  // 1, which is checked below.
  a.transform().setLocalScale({2, 2, 2});
  b.transform().setPosition({5, 1, 3});
  b.transform().setEulerAngles({0, 45, 0});
  const Vec3 worldPos = b.transform().position();
  const Quat worldRot = b.transform().rotation();

  ASSERT_TRUE(b.transform().setParent(&a.transform()));
  EXPECT_NEAR(glm::distance(b.transform().position(), worldPos), 0, 1e-4);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(b.transform().rotation(), worldRot)), 1, 1e-5);
  EXPECT_NEAR(b.transform().lossyScale().x, 1, 1e-5);
  EXPECT_EQ(b.transform().parent(), &a.transform());
  // Only A is left as a root, since B now hangs below it.
  EXPECT_EQ(engine_.scenes().activeScene()->rootObjects().size(), 1u);

  // Moving the parent moves the child; a cycle is refused.
  a.transform().setPosition({0, 0, 0});
  // The parent went from x = 10 to the origin, so the child moves 10 units with it, well over the
  // 1 asked for.
  EXPECT_GT(glm::distance(b.transform().position(), worldPos), 1);
  // B is already a child of A, so this would close a loop; setParent reports the refusal by
  // returning false.
  EXPECT_FALSE(a.transform().setParent(&b.transform()));

  // Keeping local values instead.
  GameObject& c = GameObject::Create(engine_.context(), "C");
  c.transform().setLocalPosition({1, 0, 0});
  // With false the local values are kept and the world pose is allowed to change, the reverse of
  // the default used above.
  c.transform().setParent(&a.transform(), false);
  EXPECT_EQ(c.transform().localPosition(), Vec3(1, 0, 0));
}

TEST(EulerAngles, RoundTripAndWrapIntoWholeTurn) {
  const Vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 0}, {0, 270, 0}, {80, 200, 300}};
  for (const Vec3& e : cases) {
    const Vec3 back = ToEulerDegrees(EulerDegrees(e));
    // Each angle must lie from 0 up to but not including 360, so a full turn has to come back as
    // 0.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0);
      EXPECT_LT(back[i], 360);
    }
    // Compares the rotations and not the angles, because different angle triples can describe the
    // same rotation.
    EXPECT_NEAR(std::abs(glm::dot(EulerDegrees(back), EulerDegrees(e))), 1, 1e-5)
        << e.x << "," << e.y << "," << e.z;
  }
  EXPECT_NEAR(ToEulerDegrees(EulerDegrees({0, -90, 0})).y, 270, 1e-3);
}

TEST(Time, FixedStepsCatchUpWithFramesAndAreCapped) {
  Engine engine;
  engine.scenes().createScene("Main");
  engine.runFrames(6);
  // Six frames are 0.1 s, which holds five steps of 0.02 s.
  EXPECT_EQ(engine.time().fixedStepCount(), 5) << "0.02 s steps in 1/60 s frames: 5 per 6";
  engine.runFrames(594);
  // 600 frames in total are 10 s, so 500 steps. Rounding must not have lost or added one along the
  // way.
  EXPECT_EQ(engine.time().fixedStepCount(), 500);
  EXPECT_EQ(engine.time().frameCount(), 600);
  EXPECT_NEAR(engine.time().time(), 10.0, 1e-9);

  // A 5 s stall runs at most the cap of steps and does not spiral.
  engine.runFrame(5.0);
  // Without the cap, 5 s would ask for 250 steps in this one frame.
  EXPECT_EQ(engine.time().fixedStepCount(), 500 + Time::kMaxFixedStepsPerFrame);
  // Real time takes the whole stall, 10 + 5 s, while scaled time below moves on by less than 0.2
  // s.
  EXPECT_NEAR(engine.time().realtimeSinceStartup(), 15.0, 1e-9);
  EXPECT_LT(engine.time().time(), 10.2);

  // Time scale 0 stops scaled time and fixed steps, not real time.
  engine.time().setTimeScale(0);
  const int64_t steps = engine.time().fixedStepCount();
  const double scaled = engine.time().time();
  engine.runFrames(60);
  EXPECT_EQ(engine.time().fixedStepCount(), steps);
  // Exact equality is right here, since a scale of 0 adds nothing to the scaled clock.
  EXPECT_EQ(engine.time().time(), scaled);
  // 60 frames add one second to the 15 s reached before.
  EXPECT_NEAR(engine.time().unscaledTime(), 16.0, 1e-9);
}

TEST(Scenes, LoadAdditivelyUnloadByNameAndKeepPersistentObjects) {
  Engine engine;
  std::vector<std::string> built;
  // Fills each scene as it is loaded, so it is set before the first load. For Broken it throws
  // after both objects exist, so the failed load has something to remove.
  engine.scenes().setBuilder([&](Scene& scene) {
    built.push_back(scene.name());
    GameObject::Create(scene.name() + "-first", &scene);
    GameObject& second = GameObject::Create(scene.name() + "-second", &scene);
    second.setTag("Stage");
    if (scene.name() == "Broken") throw std::runtime_error("broken on purpose");
  });
  Scene& game = engine.scenes().loadScene("Game");
  EXPECT_EQ(engine.scenes().activeScene(), &game);
  auto op = engine.scenes().loadSceneAsync("Stage1");
  // The operation is returned unfinished and is completed by the next runFrame.
  EXPECT_FALSE(op->done);
  EXPECT_EQ(engine.scenes().sceneByName("Stage1"), nullptr) << "async loads complete on a later frame";
  engine.runFrame();
  ASSERT_TRUE(op->done);
  Scene* stage = engine.scenes().sceneByName("Stage1");
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->rootObjects()[0]->name(), "Stage1-first") << "roots in load order";
  EXPECT_EQ(stage->findRootWithTag("Stage")->name(), "Stage1-second");
  EXPECT_EQ(engine.scenes().activeScene(), &game) << "additive loads keep the active scene";

  GameObject& hidden = GameObject::Create("~Hidden", stage);
  // Moves the object out of Stage1 into the persistent scene, which is why it survives the unload
  // below.
  GameObject::DontDestroyOnLoad(hidden);
  // An ordinary object of the same scene, to compare with the persistent one: this handle must go
  // dead with the unload.
  Handle<GameObject> stageObject(stage->rootObjects()[0]);
  auto unload = engine.scenes().unloadSceneAsync("Stage1");
  engine.runFrame();
  EXPECT_TRUE(unload->done);
  EXPECT_TRUE(unload->error.empty());
  EXPECT_EQ(engine.scenes().sceneByName("Stage1"), nullptr);
  EXPECT_FALSE(stageObject.alive());
  EXPECT_TRUE(Handle<GameObject>(&hidden).alive());
  EXPECT_EQ(hidden.scene(), &engine.scenes().persistentScene());
  // Game alone. The persistent scene exists and holds an object, but is not counted.
  EXPECT_EQ(engine.scenes().sceneCount(), 1);

  // A failed load leaves nothing behind and reports the error on the operation.
  const size_t objects = engine.runtime().objectCount();
  auto broken = engine.scenes().loadSceneAsync("Broken");
  engine.runFrame();
  EXPECT_TRUE(broken->done);
  // The text of the builder's exception ends up on the operation; it does not escape from
  // runFrame.
  EXPECT_EQ(broken->error, "broken on purpose");
  EXPECT_EQ(engine.scenes().sceneByName("Broken"), nullptr);
  // Back to the count from before the load, so the two objects made ahead of the throw are gone as
  // well.
  EXPECT_EQ(engine.runtime().objectCount(), objects);
}

}  // namespace
}  // namespace engine
