// Objects and scenes torn down while their own callbacks run: what those callbacks add,
// create or destroy must neither touch freed memory nor keep the teardown from ending.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

using Events = std::vector<std::string>;

// Records its hooks as "<object>.<hook>" and runs what a test gives it on the way out.
class Witness : public Component {
 public:
  // Set by a test once addComponent() has returned, so hooks that run during that call are not
  // recorded.
  Events* events = nullptr;
  std::function<void()> onDisable, onDestroy;

 protected:
  void Awake() override { log("Awake"); }
  void OnEnable() override { log("OnEnable"); }
  void OnDisable() override {
    log("OnDisable");
    // The function is moved out of the member before it is called. It therefore runs at most once,
    // even if the callback leads back here, and it stays intact while running if the callback
    // assigns a new one.
    if (onDisable) std::exchange(onDisable, {})();
  }
  void OnDestroy() override {
    log("OnDestroy");
    if (onDestroy) std::exchange(onDestroy, {})();
  }

 private:
  void log(const char* hook) {
    if (events) events->push_back(gameObject().name() + "." + hook);
  }
};

TEST(Teardown, ComponentsAddedWhileTheirObjectIsDestroyedAreNeverWokenAndGoWithIt) {
  // Enough additions to make the component list grow (and move) while it is walked.
  constexpr int kAdded = 20;
  struct Case {
    const char* name;
    bool fromOnDisable;  // else from OnDestroy
  };
  for (const Case c : {Case{"from OnDisable", true}, Case{"from OnDestroy", false}}) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    runtime.scenes().createScene("Main");
    Events events;
    GameObject& go = GameObject::Create(runtime.context(), "A");
    Witness& first = go.addComponent<Witness>();
    first.events = &events;
    go.addComponent<Witness>().events = &events;
    std::vector<Handle<Component>> added;
    const auto addMany = [&] {
      for (int i = 0; i < kAdded; ++i) {
        Witness& late = go.addComponent<Witness>();
        late.events = &events;
        added.emplace_back(&late);
      }
    };
    (c.fromOnDisable ? first.onDisable : first.onDestroy) = addMany;
    const Handle<GameObject> handle(&go);
    // Drops anything logged during setup, so that the list checked below holds teardown calls
    // only.
    events.clear();

    GameObject::Destroy(&go);
    // Destroy() above only schedules the teardown; the hooks, and addMany with them, run in here.
    runtime.runEndOfFrame();
    // Two of each, for the two components present from the start. Every OnDisable comes before the
    // first OnDestroy.
    EXPECT_EQ(events, (Events{"A.OnDisable", "A.OnDisable", "A.OnDestroy", "A.OnDestroy"}))
        << "the added components got no calls";
    EXPECT_FALSE(handle.alive());
    ASSERT_EQ(added.size(), static_cast<size_t>(kAdded));
    for (const Handle<Component>& h : added) EXPECT_FALSE(h.alive());
  }
}

TEST(Teardown, ChildrenMadeUnderADyingObjectGoWithIt) {
  Runtime runtime;
  runtime.scenes().createScene("Main");
  GameObject& parent = GameObject::Create(runtime.context(), "P");
  Handle<GameObject> child;
  parent.addComponent<Witness>().onDestroy = [&] {
    // The parent is already being torn down at this point, so the child joins a hierarchy on its
    // way out.
    child = &GameObject::Create("Late", parent.transform());
  };
  GameObject::Destroy(&parent);
  runtime.runEndOfFrame();
  // An unset handle is not alive either, so this first makes sure that the callback ran and
  // created the child.
  ASSERT_NE(child, Handle<GameObject>());
  EXPECT_FALSE(child.alive()) << "a child left behind would point at its freed parent";
  EXPECT_EQ(runtime.objectCount(), 0u);
}

// Where, during the unload of scene "Old", a callback runs.
enum class During { UnloadingHook, ObjectOnDestroy, UnloadedHook };

struct UnloadCase {
  const char* name;
  During during;
};
const UnloadCase kUnloadCases[] = {
    {"the unloading hook", During::UnloadingHook},
    {"an OnDestroy of the scene's objects", During::ObjectOnDestroy},
    {"the unloaded hook", During::UnloadedHook},
};

// Arranges for `action` to run once at `during` of the unload of `old`.
void RunDuringUnload(SceneManager& scenes, Scene& old, During during, std::function<void()> action) {
  // The hooks store copies of the callable below. Sharing the action lets whichever copy runs
  // first empty it for the others, so it runs once in total.
  auto once = std::make_shared<std::function<void()>>(std::move(action));
  const auto run = [once] {
    if (*once) std::exchange(*once, {})();
  };
  switch (during) {
    case During::UnloadingHook:
      // Takes the place of any hook set earlier. The address check keeps unloads of other scenes,
      // such as those that destroyAll() brings about, from triggering the action.
      scenes.onSceneUnloading = [&old, run](Scene& s) {
        if (&s == &old) run();
      };
      break;
    case During::UnloadedHook:
      scenes.onSceneUnloaded = [&old, run](Scene& s) {
        if (&s == &old) run();
      };
      break;
    case During::ObjectOnDestroy:
      // The extra object belongs to the scene, so the unload destroys it and its OnDestroy starts
      // the action.
      GameObject::Create("Resident", &old).addComponent<Witness>().onDestroy = run;
      break;
  }
}

TEST(Teardown, ObjectsCreatedWhileASceneUnloadsGoToTheSceneThatStays) {
  for (const UnloadCase& c : kUnloadCases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    SceneManager& scenes = runtime.scenes();
    Scene& old = scenes.createScene("Old");
    Scene& stays = scenes.createScene("Stays");
    // Creating a second scene does not change the active one, so the unload below hits the active
    // scene and another has to take over.
    ASSERT_EQ(scenes.activeScene(), &old);
    Handle<GameObject> byDefault, named;
    RunDuringUnload(scenes, old, c.during, [&] {
      byDefault = &GameObject::Create(runtime.context(), "ByDefault");
      // Naming the dying scene is refused (an error is logged): the active one takes it.
      named = &GameObject::Create("Named", &old);
    });

    ASSERT_TRUE(scenes.unloadScene("Old"));
    ASSERT_TRUE(byDefault.alive());
    ASSERT_TRUE(named.alive());
    EXPECT_EQ(scenes.activeScene(), &stays);
    for (const Handle<GameObject>& h : {byDefault, named}) {
      EXPECT_EQ(h->scene(), &stays) << h->name();
      EXPECT_TRUE(h->isLive()) << h->name();
    }
    // Just the two objects from the callback: the "Resident" of the OnDestroy case belonged to the
    // old scene and went with it.
    EXPECT_EQ(stays.rootObjects().size(), 2u);
  }
}

TEST(Teardown, ObjectsCreatedWhileTheLastSceneUnloadsBelongToNoScene) {
  Runtime runtime;
  Scene& only = runtime.scenes().createScene("Only");
  Handle<GameObject> late;
  RunDuringUnload(runtime.scenes(), only, During::UnloadedHook,
                  [&] { late = &GameObject::Create(runtime.context(), "Late"); });
  ASSERT_TRUE(runtime.scenes().unloadScene("Only"));
  ASSERT_TRUE(late.alive());
  EXPECT_EQ(late->scene(), nullptr);
  // Being alive and being live differ: the handle still reaches the object, but without a scene it
  // does not count as live.
  EXPECT_FALSE(late->isLive());
  EXPECT_EQ(runtime.scenes().activeScene(), nullptr);
}

TEST(Teardown, AnUnloadingSceneCanNeitherBecomeActiveNorReceiveObjects) {
  Runtime runtime;
  SceneManager& scenes = runtime.scenes();
  Scene& old = scenes.createScene("Old");
  Scene& stays = scenes.createScene("Stays");
  GameObject& mover = GameObject::Create("Mover", &stays);
  // Starts as true, so the test also fails if the callback never runs.
  bool madeActive = true;
  RunDuringUnload(scenes, old, During::UnloadingHook, [&] {
    madeActive = scenes.setActiveScene(old);
    scenes.moveToScene(mover, old);
  });
  ASSERT_TRUE(scenes.unloadScene("Old"));
  EXPECT_FALSE(madeActive);
  // Had the move gone through, the object would have joined a scene that is being torn down.
  EXPECT_EQ(mover.scene(), &stays);
}

// Runs `body` on a thread of its own (the Runtime it makes is that thread's): a body still
// running after ten seconds is a hang, which ends the run with a failure instead of stalling.
void RunOrFailOnHang(const std::function<void()>& body) {
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  std::thread worker([&] {
    body();
    finished.set_value();
  });
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    std::fprintf(stderr, "%s: did not finish within 10 s (a teardown loop that never ends)\n",
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::fflush(stderr);
    // A thread that hangs cannot be stopped or joined, and the locals it refers to must not go out
    // of scope under it, so the whole process ends here.
    std::abort();
  }
  // The promise is fulfilled shortly before the thread ends, so the join is still needed before
  // those locals are destroyed.
  worker.join();
}

// destroyAll() is called while unloadScene() is still at work on one of the scenes it has to
// remove. Both must return, and nothing may remain, including the other scene's object and the one
// marked with DontDestroyOnLoad().
TEST(Teardown, DestroyAllFromAnUnloadCallbackEndsAndLeavesNothing) {
  for (const UnloadCase& c : kUnloadCases) {
    SCOPED_TRACE(c.name);
    RunOrFailOnHang([&] {
      Runtime runtime;
      SceneManager& scenes = runtime.scenes();
      Scene& old = scenes.createScene("Old");
      scenes.createScene("Other");
      GameObject::Create("InOld", &old);
      GameObject::Create("InOther", scenes.sceneByName("Other"));
      GameObject::DontDestroyOnLoad(GameObject::Create(runtime.context(), "Persistent"));
      int calls = 0;
      RunDuringUnload(scenes, old, c.during, [&] {
        ++calls;
        scenes.destroyAll();
      });
      EXPECT_TRUE(scenes.unloadScene("Old"));
      // Shows that the callback did run; RunDuringUnload() already rules out a second call.
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(scenes.sceneCount(), 0);
      EXPECT_EQ(runtime.objectCount(), 0u);
    });
  }
}

}  // namespace
}  // namespace engine
