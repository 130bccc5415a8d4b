#include "engine/core/EngineContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

TEST(EngineContext, ObjectsScenesAndTheLoopReachTheirOwnEnginesFacilities) {
  Engine engine;
  Scene& scene = engine.scenes().createScene("Main");
  GameObject& object = GameObject::Create("Probe", &scene);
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
    EXPECT_EQ(&r.context, &engine.context());
  }

  EngineContext& c = engine.context();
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
  std::function<void(const std::vector<std::string>&)> report;

 protected:
  void OnDestroy() override {
    const EngineContext& c = context();
    std::vector<std::string> present;
    if (c.hasFrameStreams()) present.push_back("frame streams");
    if (c.hasScheduler()) present.push_back("scheduler");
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
    engine.runFrame();
  }
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(seen, (std::vector<std::string>{"frame streams", "scheduler", "input", "ui", "tweens",
                                            "audio", "physics", "resources"}));
}

TEST(EngineContext, ABareRuntimeOffersItsCorePartsAndNoFacilities) {
  Runtime runtime(7);
  EngineContext& c = runtime.context();
  EXPECT_EQ(&c.runtime(), &runtime);
  EXPECT_EQ(&c.time(), &runtime.time());
  EXPECT_EQ(&c.random(), &runtime.random());
  EXPECT_EQ(&c.scenes(), &runtime.scenes());
  EXPECT_FALSE(c.hasFrameStreams() || c.hasScheduler() || c.hasInput() || c.hasUi() ||
               c.hasTweens() || c.hasAudio() || c.hasPhysics() || c.hasResources());
}

}  // namespace
}  // namespace engine
