/*
 * Checks that scenes, objects, components and the loop lead back to the context of the engine or
 * runtime that owns them, mostly by comparing addresses. Two probe components look at their
 * context from OnDestroy and hand what they see to a callback that writes into the test's local
 * variables. Those locals must therefore outlive the engine or runtime being torn down. The last
 * test keeps two runtimes alive at once and ends them in both orders, to show that neither
 * disturbs the other.
 */
#include "engine/core/EngineContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

TEST(EngineContext, ObjectsScenesAndTheLoopReachTheirOwnEnginesFacilities) {
  Engine engine;
  Scene& scene = engine.scenes().createScene("Main");
  GameObject& object = GameObject::Create("Probe", &scene);
  // Created from its parent's transform without naming a scene or context, so it must get its
  // context by way of the parent.
  GameObject& child = GameObject::Create("Child", object.transform());
  Component& component = child.addComponent<Component>();

  struct Reach {
    const char* who;
    EngineContext& context;
  };
  const Reach reaches[] = {
      {"scene", scene.context()},           {"object", object.context()},
      {"child", child.context()},           {"component", component.context()},
      {"loop", engine.loop().context()},    {"scene manager", engine.scenes().context()},
  };
  for (const Reach& r : reaches) {
    SCOPED_TRACE(r.who);
    // Compares addresses: an equal but separate context would not do, since changes made through
    // one would not be seen through the other.
    EXPECT_EQ(&r.context, &engine.context());
  }

  EngineContext& c = engine.context();
  // Pairs the address reached through the context with the one the engine itself returns. The
  // pointers are void so that facilities of unrelated types fit in one table.
  struct Facility {
    const char* name;
    const void* reached;
    const void* owned;
  };
  const Facility facilities[] = {
      {"runtime", &c.runtime(), &engine.runtime()},
      {"time", &c.time(), &engine.time()},
      {"random", &c.random(), &engine.random()},
      {"scenes", &c.scenes(), &engine.scenes()},
      {"loop", &c.loop(), &engine.loop()},
      {"frame streams", &c.frameStreams(), &engine.frameStreams()},
      {"scheduler", &c.scheduler(), &engine.scheduler()},
      {"scene contexts", &c.sceneContexts(), &engine.sceneContexts()},
      {"input", &c.input(), &engine.input()},
      {"ui", &c.ui(), &engine.ui()},
      {"tweens", &c.tweens(), &engine.tweens()},
      {"audio", &c.audio(), &engine.audio()},
      {"physics", &c.physics(), &engine.physics()},
      {"resources", &c.resources(), &engine.resources()},
  };
  for (const Facility& f : facilities) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.reached, f.owned);
  }
}

// Records, when destroyed, which facilities its engine still offers.
class TeardownProbe : public Component {
 public:
  // Must be set before the component is destroyed: OnDestroy calls it unchecked, and calling an
  // empty std::function throws.
  std::function<void(const std::vector<std::string>&)> report;

 protected:
  void OnDestroy() override {
    // Asks with the has functions and does not fetch the facilities. The names are pushed in a
    // fixed order, which the test's expected list has to repeat exactly.
    const EngineContext& c = context();
    std::vector<std::string> present;
    if (c.hasFrameStreams()) present.push_back("frame streams");
    if (c.hasScheduler()) present.push_back("scheduler");
    if (c.hasSceneContexts()) present.push_back("scene contexts");
    if (c.hasInput()) present.push_back("input");
    if (c.hasUi()) present.push_back("ui");
    if (c.hasTweens()) present.push_back("tweens");
    if (c.hasAudio()) present.push_back("audio");
    if (c.hasPhysics()) present.push_back("physics");
    if (c.hasResources()) present.push_back("resources");
    report(present);
  }
};

TEST(EngineContext, ComponentsDestroyedWithTheEngineStillSeeEveryFacility) {
  // Declared outside the block because the callback writes to both while the engine is being
  // destroyed at the block's end.
  std::vector<std::string> seen;
  bool destroyed = false;
  {
    Engine engine;
    Scene& scene = engine.scenes().createScene("Main");
    auto& probe = GameObject::Create("Probe", &scene).addComponent<TeardownProbe>();
    probe.report = [&](const std::vector<std::string>& present) {
      seen = present;
      destroyed = true;
    };
    // Lets the engine run once, so the teardown that follows is that of an engine in use and not
    // one just built.
    engine.runFrame();
  }
  // Tells a probe that was never destroyed from one that ran and found no facilities; both would
  // leave the list empty.
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(seen, (std::vector<std::string>{"frame streams", "scheduler", "scene contexts", "input",
                                            "ui", "tweens", "audio", "physics", "resources"}));
}

TEST(EngineContext, ABareRuntimeOffersItsCorePartsAndNoFacilities) {
  Runtime runtime(7);
  EngineContext& c = runtime.context();
  EXPECT_EQ(&c.runtime(), &runtime);
  EXPECT_EQ(&c.time(), &runtime.time());
  EXPECT_EQ(&c.random(), &runtime.random());
  EXPECT_EQ(&c.scenes(), &runtime.scenes());
  // One facility present is enough to fail this, though the message will not say which one it was.
  EXPECT_FALSE(c.hasPreferences() || c.hasFrameStreams() || c.hasScheduler() ||
               c.hasSceneContexts() || c.hasInput() || c.hasUi() || c.hasTweens() || c.hasAudio() ||
               c.hasPhysics() || c.hasResources());
}

// Reads, when destroyed, what its own engine holds.
class PreferenceProbe : public Component {
 public:
  std::function<void(int32_t stored, const SceneManager* scenes)> report;

 protected:
  void OnDestroy() override {
    // The default of -1 comes back if the key is missing. It differs from the 0 and 1 the two
    // runtimes store, so a lookup in the wrong or an empty store shows up.
    report(context().preferences().GetInt("who", -1), &context().scenes());
  }
};

// Two runtimes side by side (the facilities an Engine adds still allow one per process).
TEST(EngineContext, TwoRuntimesInOneProcessKeepTheirScenesAndPreferencesApartAndEndInEitherOrder) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  for (const bool firstEndsFirst : {true, false}) {
    SCOPED_TRACE(firstEndsFirst ? "the first runtime ends first" : "the second runtime ends first");
    // Never saved: the files are only where the stores would write.
    Preferences prefs[2] = {Preferences(dir / "railsketch-two-runtimes-a.json"),
                            Preferences(dir / "railsketch-two-runtimes-b.json")};
    // Declared after the preferences and so destroyed before them if a runtime is still alive. The
    // contexts keep pointers to those stores, and the probes read them during teardown.
    std::unique_ptr<Runtime> runtimes[2] = {std::make_unique<Runtime>(1),
                                            std::make_unique<Runtime>(2)};
    Scene* scenes[2] = {};
    GameObject* objects[2] = {};
    GameObject* children[2] = {};
    // -2 means no report has arrived yet. It is distinct from -1, a report that found no stored
    // value, and from the stored 0 and 1.
    int32_t seenStored[2] = {-2, -2};
    const SceneManager* seenScenes[2] = {};
    // Noted now because a runtime can no longer be asked once it has been reset. Later these
    // pointers are compared and not followed.
    const SceneManager* ownScenes[2] = {&runtimes[0]->scenes(), &runtimes[1]->scenes()};
    for (int i = 0; i < 2; ++i) {
      EngineContext& c = runtimes[i]->context();
      // Comes before the first use of preferences(), as a bare runtime starts without any.
      c.setPreferences(&prefs[i]);
      c.preferences().SetInt("who", i);
      scenes[i] = &c.scenes().createScene("Main");
      objects[i] = &GameObject::Create(c, "Probe");
      children[i] = &GameObject::Create("Child", objects[i]->transform());
      auto& probe = objects[i]->addComponent<PreferenceProbe>();
      // Takes i by value, since the callback runs during teardown when this loop has ended; the
      // arrays are taken by reference so the results reach the test.
      probe.report = [&seenStored, &seenScenes, i](int32_t stored, const SceneManager* scenes) {
        seenStored[i] = stored;
        seenScenes[i] = scenes;
      };
    }

    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EngineContext& c = runtimes[i]->context();
      EXPECT_EQ(objects[i]->scene(), scenes[i]) << "made in its own runtime's active scene";
      EXPECT_EQ(c.scenes().sceneByName("Main"), scenes[i]);
      EXPECT_EQ(&scenes[i]->context(), &c);
      EXPECT_EQ(&objects[i]->context(), &c);
      EXPECT_EQ(&c.preferences(), &prefs[i]);
      EXPECT_EQ(c.preferences().GetInt("who", -1), i);
      // Probe and Child. A count of 4 would mean the two runtimes shared their objects.
      EXPECT_EQ(runtimes[i]->objectCount(), 2u);
    }

    // With firstEndsFirst true this gives 0 and then 1, with false 1 and then 0.
    const int first = firstEndsFirst ? 0 : 1;
    const int second = 1 - first;
    runtimes[first].reset();
    EXPECT_EQ(seenStored[first], first) << "its teardown saw its own preferences";
    EXPECT_EQ(seenScenes[first], ownScenes[first]);
    // Still the starting value, so ending one runtime has not destroyed the other's probe.
    EXPECT_EQ(seenStored[second], -2) << "the other runtime's objects are untouched";
    EXPECT_TRUE(IsMainThread()) << "one runtime still runs on this thread";
    EXPECT_TRUE(objects[second]->isLive());
    EXPECT_EQ(runtimes[second]->objectCount(), 2u);
    // Destroy only queues the request. The count drops from 2 to 1 when runEndOfFrame carries it
    // out.
    GameObject::Destroy(children[second]);
    runtimes[second]->runEndOfFrame();
    EXPECT_EQ(runtimes[second]->objectCount(), 1u) << "it still destroys what it is asked to";
    runtimes[second].reset();
    EXPECT_EQ(seenStored[second], second);
    EXPECT_EQ(seenScenes[second], ownScenes[second]);
    // With both runtimes gone no thread counts as the main one, so the next pass of the loop
    // starts from the same state as the first.
    EXPECT_FALSE(IsMainThread());
  }
}

}  // namespace
}  // namespace engine
