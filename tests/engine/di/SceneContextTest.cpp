/*
 * Tests how scenes are composed when an Engine loads them: a builder chosen by scene name creates
 * the objects, installers and object bindings fill the scene's container, and the components
 * present are injected before they wake and start. Loads through engine.scenes() compose at once,
 * while SceneLoader returns an operation that the next runFrame carries out. The parent given to a
 * scene's container decides what the scene can see beyond its own bindings. Components and
 * services report to one shared log, from which the tests read the order of steps. Contract and
 * installer names go through static registries, which must be filled before a scene that uses them
 * is loaded.
 */
#include "engine/di/SceneContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/di/Context.h"
#include "engine/di/ContractRegistry.h"
#include "engine/di/ObjectBinding.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContextRunner.h"
#include "engine/di/SceneLoader.h"

namespace engine::di {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string>* g_log = nullptr;
void Log(std::string line) {
  // The fixture clears g_log before its engine member is destroyed, so lines logged that late are
  // dropped instead of being written through null.
  if (g_log) g_log->push_back(std::move(line));
}

// These types carry no data. Whether a probe can resolve one shows which containers its lookup
// reaches.
struct ProjectThing {};
struct GameThing {};
struct StageNumber {
  int value = 0;
};

struct IGameCamera {
  virtual ~IGameCamera() = default;
  virtual int zoom() const = 0;
};
// The contract is not the component's first base, so its address differs from the
// component's.
class CameraRig : public Component, public IGameCamera {
 public:
  int zoom() const override { return 5; }
};

// Bound by the scene's installer; reaches the camera the scene exposes.
struct SceneService : IDisposable {
  IGameCamera* camera = nullptr;
  // Left unset except in the unload test, where it tells Dispose whether the scene's objects still
  // exist.
  Handle<GameObject> watched;
  ~SceneService() override { Log("delete service"); }
  void Inject(Container& c) { camera = c.Resolve<IGameCamera>(); }
  void Dispose() override {
    Log(watched.alive() ? "dispose, objects alive" : "dispose, objects gone");
  }
  void touch() const { Log("service used"); }
};
struct SceneInstaller : Installer {
  void InstallBindings(Container& c) override {
    c.BindInterfacesAndSelfTo<SceneService>().AsCached();
  }
};

class Hud : public Component, public Injectable {
 public:
  void Inject(Container& c) override {
    Log("inject " + gameObject().name());
    // Resolve makes the camera mandatory, so a scene without one fails to load. The service is
    // optional, and its absence leaves a null pointer.
    camera = c.Resolve<IGameCamera>();
    service = c.TryResolve<SceneService>();
  }
  // Keeps what was known when Start ran. Looking at camera afterwards could not tell an early
  // injection from a late one.
  void Start() override { cameraAtStart = camera; }
  void OnDestroy() override {
    // Uses the service during destruction on purpose, so the service has to outlive the
    // components. The check covers scenes that install none.
    if (service) service->touch();
  }
  IGameCamera* camera = nullptr;
  IGameCamera* cameraAtStart = nullptr;
  SceneService* service = nullptr;
};

// Looks everything up with TryResolve, so a thing out of reach shows as null instead of failing
// the load.
class StageProbe : public Component, public Injectable {
 public:
  void Inject(Container& c) override {
    project = c.TryResolve<ProjectThing>();
    game = c.TryResolve<GameThing>();
    stage = c.TryResolve<StageNumber>();
  }
  ProjectThing* project = nullptr;
  GameThing* game = nullptr;
  StageNumber* stage = nullptr;
};

// Settings authored on a scene component, installed by the scene's context.
class LevelInstaller : public MonoInstaller {
 public:
  void InstallBindings(Container& c) override {
    // Copies level into an object shared with the container. A change to level after installing
    // does not reach the bound StageNumber.
    c.Bind<StageNumber>().FromInstance(std::make_shared<StageNumber>(StageNumber{level}));
  }
  // Must be set before the scene is composed, because InstallBindings reads it then.
  int level = 0;
};

class SceneContextTest : public ::testing::Test {
 protected:
  SceneContextTest() {
    g_log = &log;
    ContractRegistry::Register<IGameCamera>("IGameCamera");
    InstallerRegistry::Register<SceneInstaller>("SceneInstaller");
    // An installer can be registered with a factory as well as by type. The factory returns a new
    // FunctionInstaller on each call.
    InstallerRegistry::Register("GameInstaller", [] {
      return std::make_unique<FunctionInstaller>(
          [](Container& c) { c.Bind<GameThing>().AsCached(); });
    });
    // The scene's name selects the builder, and at() throws std::out_of_range for a name that the
    // test has not registered.
    engine.scenes().setBuilder([this](Scene& scene) { builders.at(scene.name())(scene); });
  }
  ~SceneContextTest() override {
    // Scenes go first, while the project container that may be their parent still exists. The log
    // pointer is cleared last because both steps can write to it.
    engine.scenes().destroyAll();
    ProjectContext::Reset();
    g_log = nullptr;
  }

  // Context, a camera exposed as IGameCamera, and an inactive HUD subtree.
  void BuildLevel(Scene& scene) {
    // Created first, so the context is the front root object, which the first test relies on to
    // find it.
    GameObject& contextObject = GameObject::Create("Context", &scene);
    auto& levelInstaller = contextObject.addComponent<LevelInstaller>();
    // Ends up as the value of the bound StageNumber, so resolving it must give 3.
    levelInstaller.level = 3;
    auto& sceneContext = contextObject.addComponent<SceneContext>();
    sceneContext.setInstallerNames({"SceneInstaller"});
    sceneContext.setMonoInstallers({&levelInstaller});
    GameObject& camera = GameObject::Create("Camera", &scene);
    rig = &camera.addComponent<CameraRig>();
    auto& binding = camera.addComponent<ObjectBinding>();
    binding.setTarget(rig);
    binding.setContracts({"IGameCamera"});
    GameObject& ui = GameObject::Create("UI", &scene);
    // Switched off before the Huds are added, so they stay inactive while the scene loads and show
    // that injection does not depend on being active.
    ui.setActive(false);
    uiHud = &ui.addComponent<Hud>();
    panelHud = &GameObject::Create("Panel", ui.transform()).addComponent<Hud>();
    liveHud = &GameObject::Create("Live", &scene).addComponent<Hud>();
  }

  std::vector<std::string> log;
  Engine engine;
  // Declared after engine because members are initialised in this order and the reference is taken
  // from it.
  SceneContextRunner& runner = engine.sceneContexts();
  std::map<std::string, std::function<void(Scene&)>> builders;
  // These four are filled by BuildLevel and point to objects owned by the scene, so they are valid
  // only until it is unloaded.
  CameraRig* rig = nullptr;
  Hud* uiHud = nullptr;
  Hud* panelHud = nullptr;
  Hud* liveHud = nullptr;
};

TEST_F(SceneContextTest, InjectsEveryInjectableComponentAndExposesObjectBindings) {
  builders["Level"] = [this](Scene& s) { BuildLevel(s); };
  Scene& scene = engine.scenes().loadScene("Level");

  EXPECT_THAT(log, ElementsAre("inject UI", "inject Panel", "inject Live"))
      << "inactive objects too, parents before children, roots in load order";
  // The conversion from CameraRig already yields the address of the IGameCamera part, which is the
  // pointer a correct binding has to hand out.
  const IGameCamera* expected = rig;
  for (Hud* hud : {uiHud, panelHud, liveHud}) {
    EXPECT_EQ(hud->camera, expected);
    EXPECT_EQ(hud->camera->zoom(), 5);
    ASSERT_NE(hud->service, nullptr);
  }
  EXPECT_EQ(uiHud->service->camera, expected) << "installed services see the scene's bindings";

  auto* sceneContext = scene.rootObjects().front()->getComponent<SceneContext>();
  ASSERT_NE(sceneContext->container(), nullptr);
  EXPECT_EQ(sceneContext->container(), runner.containerOf(scene));
  EXPECT_EQ(sceneContext->container()->Resolve<StageNumber>()->value, 3);

  // Runs Start on liveHud, the one Hud outside the inactive subtree.
  engine.runFrame();
  EXPECT_EQ(liveHud->cameraAtStart, expected) << "injection comes before Start";
}

// Says, as it wakes, whether it has been injected yet.
class WakeProbe : public Component, public Injectable {
 public:
  void Inject(Container& c) override {
    camera = c.Resolve<IGameCamera>();
    Log("inject " + gameObject().name());
  }
  void Awake() override { Log("awake " + gameObject().name() + seen()); }
  void OnEnable() override { Log("enable " + gameObject().name() + seen()); }
  // Reads the injected pointer at the moment of logging, so the log line itself tells which came
  // first.
  std::string seen() const { return camera ? " with camera" : " without camera"; }
  IGameCamera* camera = nullptr;
};
struct WakeService : IInitializable {
  void Initialize() override { Log("initialize service"); }
};
// Makes an injectable object while it wakes.
class Spawner : public Component {
 public:
  void Awake() override {
    // This object does not exist when the scene's components are injected, so it has to be picked
    // up in a later pass.
    spawned = &GameObject::Create("Spawned", transform()).addComponent<WakeProbe>();
  }
  WakeProbe* spawned = nullptr;
};

TEST_F(SceneContextTest, ComponentsAreInjectedBeforeTheyWakeAndServicesInitializeAfter) {
  InstallerRegistry::Register("WakeInstaller", [] {
    return std::make_unique<FunctionInstaller>(
        [](Container& c) { c.BindInterfacesAndSelfTo<WakeService>().AsCached(); });
  });
  Spawner* spawner = nullptr;
  CameraRig* camera = nullptr;
  // Captures the test's locals by reference, so this builder may only run while the test does.
  builders["Wake"] = [&](Scene& s) {
    GameObject::Create("Context", &s).addComponent<SceneContext>().setInstallerNames(
        {"WakeInstaller"});
    GameObject& object = GameObject::Create("Camera", &s);
    camera = &object.addComponent<CameraRig>();
    auto& binding = object.addComponent<ObjectBinding>();
    binding.setTarget(camera);
    binding.setContracts({"IGameCamera"});
    GameObject::Create("Probe", &s).addComponent<WakeProbe>();
    // Placed after the probe, so the probe is injected and awake before Spawned is created, as the
    // expected log shows.
    spawner = &GameObject::Create("Spawner", &s).addComponent<Spawner>();
  };
  engine.scenes().loadScene("Wake");

  // An object made while the scene wakes cannot be injected before its own Awake, but it
  // is before the scene's services initialise.
  EXPECT_THAT(log, ElementsAre("inject Probe", "awake Probe with camera",
                               "enable Probe with camera", "awake Spawned without camera",
                               "enable Spawned without camera", "inject Spawned",
                               "initialize service"));
  ASSERT_NE(spawner->spawned, nullptr);
  // Late injection must use the same scene container and so give the same camera.
  EXPECT_EQ(spawner->spawned->camera, static_cast<IGameCamera*>(camera));
}

TEST_F(SceneContextTest, BindsGameObjectsAndTransformListsUnderAnId) {
  struct EffectUser : Component, Injectable {
    // Both lookups use Resolve, so a wrong or missing id would already fail the load.
    void Inject(Container& c) override {
      effects = c.Resolve<TransformList>("EffectObjects");
      anchor = c.Resolve<GameObject>("Anchor");
    }
    TransformList* effects = nullptr;
    GameObject* anchor = nullptr;
  };
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  EffectUser* user = nullptr;
  builders["Effects"] = [&](Scene& s) {
    a = &GameObject::Create("EffectA", &s);
    b = &GameObject::Create("EffectB", &s);
    auto& list = a->addComponent<ObjectBinding>();
    list.setId("EffectObjects");
    // The order given here is kept: the user must receive EffectA's transform before EffectB's.
    list.setTransforms({&a->transform(), &b->transform()});
    auto& anchor = b->addComponent<ObjectBinding>();
    anchor.setId("Anchor");
    // Exposes the object itself rather than one of its components, so it is resolved as a
    // GameObject.
    anchor.setGameObject(b);
    user = &GameObject::Create("User", &s).addComponent<EffectUser>();
  };
  // The scene has no SceneContext, yet its object bindings must be collected and its components
  // injected.
  engine.scenes().loadScene("Effects");
  ASSERT_NE(user->effects, nullptr);
  EXPECT_THAT(*user->effects, ElementsAre(&a->transform(), &b->transform()));
  EXPECT_EQ(user->anchor, b);
}

TEST_F(SceneContextTest, BrokenCompositionIsAClearErrorAndTheSceneIsUnloaded) {
  struct NotACamera : Component {};
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;
    // Fragments that must all occur in the error. They cover where the mistake sits and what it
    // is, without fixing the whole wording.
    std::vector<std::string> message;
  };
  const std::vector<Case> cases = {
      {"unknown contract",
       [](Scene& s) {
         GameObject& go = GameObject::Create("Rig", &s);
         auto& binding = go.addComponent<ObjectBinding>();
         binding.setTarget(&go.addComponent<CameraRig>());
         // The first name is registered and the second is not, so the message has to single out
         // the wrong entry.
         binding.setContracts({"IGameCamera", "IGameCam"});
       },
       {"scene 'Broken'", "object 'Rig'", "field 'contracts'", "unknown contract 'IGameCam'"}},
      {"component without the contract",
       [](Scene& s) {
         GameObject& go = GameObject::Create("Rig", &s);
         // The binding sits on a child of its target's object. The error must therefore give the
         // path 'Rig/Binding', the place to correct, and not just 'Rig'.
         auto& binding =
             GameObject::Create("Binding", go.transform()).addComponent<ObjectBinding>();
         binding.setTarget(&go.addComponent<NotACamera>());
         binding.setContracts({"IGameCamera"});
       },
       {"object 'Rig/Binding'", "field 'contracts'", "is not a 'IGameCamera'"}},
      {"unknown installer",
       [](Scene& s) {
         GameObject::Create("Context", &s)
             .addComponent<SceneContext>()
             .setInstallerNames({"SceneInstaller", "NoSuchInstaller"});
       },
       {"object 'Context'", "field 'installers'", "unknown installer 'NoSuchInstaller'"}},
      {"missing binding",
       [](Scene& s) { GameObject::Create("Hud", &s).addComponent<Hud>(); },
       {"no binding for '", "IGameCamera'", "injecting '", "Hud'"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Replaces the builder of the previous case. The scene name is reused, so a scene left behind
    // by a failed load would be seen by the check at the end of the loop.
    builders["Broken"] = k.build;
    try {
      engine.scenes().loadScene("Broken");
      ADD_FAILURE() << "expected the load to fail";
    } catch (const std::runtime_error& e) {
      for (const std::string& part : k.message) EXPECT_THAT(e.what(), HasSubstr(part));
    }
    EXPECT_EQ(engine.scenes().sceneByName("Broken"), nullptr);
  }

  // Asynchronous loads report the failure in their operation.
  auto op = SceneLoader(&engine.context()).LoadSceneAsync("Broken");
  // The builder of the last case is still registered, so this load fails for want of an
  // IGameCamera. The failure must land in op->error and not escape from runFrame.
  engine.runFrame();
  ASSERT_TRUE(op->done);
  EXPECT_THAT(op->error, HasSubstr("IGameCamera"));
  EXPECT_EQ(engine.scenes().sceneByName("Broken"), nullptr);
}

TEST_F(SceneContextTest, LoaderRelationshipChoosesTheParent) {
  ProjectContext::Start({});
  // Bound after the project context has started. Lookups happen on Resolve, so scenes loaded later
  // still find it.
  ProjectContext::InstanceContainer()->Bind<ProjectThing>().AsCached();
  builders["Game"] = [](Scene& s) {
    GameObject::Create("Context", &s)
        .addComponent<SceneContext>()
        .setInstallerNames({"GameInstaller"});
  };
  StageProbe* probe = nullptr;
  builders["Stage"] = [&](Scene& s) {  // no SceneContext: an implicit one still injects
    probe = &GameObject::Create("Probe", &s).addComponent<StageProbe>();
  };

  engine.scenes().loadScene("Game");
  Container* game = runner.containerOf(*engine.scenes().sceneByName("Game"));
  ASSERT_NE(game, nullptr);
  // This loader belongs to Game's context, which is what the Child relationship below uses as
  // parent.
  SceneLoader* loader = game->Resolve<SceneLoader>();

  auto op = loader->LoadSceneAsync("Stage");
  // The call only queues the load, and the frame carries it out.
  EXPECT_FALSE(op->done);
  engine.runFrame();
  ASSERT_TRUE(op->done);
  EXPECT_EQ(op->error, "");
  ASSERT_NE(probe, nullptr);
  EXPECT_NE(probe->project, nullptr);
  EXPECT_EQ(probe->game, nullptr) << "None: no link to the scene that asked";
  StageProbe* first = probe;
  // The probe dies with its scene, so first is kept only for comparing addresses and must not be
  // followed.
  loader->UnloadSceneAsync("Stage");
  engine.runFrame();
  EXPECT_EQ(engine.scenes().sceneByName("Stage"), nullptr);

  op = loader->LoadSceneAsync("Stage", LoadSceneRelationship::Child,
                              [](Container& c) { c.Bind<StageNumber>().AsCached(); });
  engine.runFrame();
  ASSERT_NE(probe, first);
  EXPECT_EQ(probe->game, game->Resolve<GameThing>()) << "Child: the asking context is the parent";
  // Found two levels up: Stage asks Game, and Game asks the project context.
  EXPECT_NE(probe->project, nullptr);
  EXPECT_NE(probe->stage, nullptr) << "extra bindings install into the new scene";

  // The parent scene going first leaves the child looking up in the project context.
  Scene* stage = engine.scenes().sceneByName("Stage");
  // The loader came out of Game's own container, so nothing below uses it once the frame has
  // unloaded Game.
  loader->UnloadSceneAsync("Game");
  engine.runFrame();
  ASSERT_NE(runner.containerOf(*stage), nullptr);
  // The child's parent link moves past the removed container to the next one up instead of
  // pointing at a container that is gone.
  EXPECT_EQ(runner.containerOf(*stage)->parent(), ProjectContext::InstanceContainer());
  EXPECT_NE(runner.containerOf(*stage)->TryResolve<ProjectThing>(), nullptr);

  // And a project context reset leaves it looking up only in itself.
  ProjectContext::Reset();
  EXPECT_EQ(runner.containerOf(*stage)->parent(), nullptr);
  // With no parent left, the lookup ends in the scene's own container and gives null.
  EXPECT_EQ(runner.containerOf(*stage)->TryResolve<ProjectThing>(), nullptr);
}

TEST_F(SceneContextTest, UnloadDisposesWhileObjectsLiveAndReleasesAfterThem) {
  builders["Level"] = [this](Scene& s) { BuildLevel(s); };
  engine.scenes().loadScene("Level");
  // Lets the service see in Dispose whether this object is still alive, which decides between the
  // two log texts.
  liveHud->service->watched = &liveHud->gameObject();
  engine.runFrame();
  // Drops the lines from loading, so that the final match covers the unload alone.
  log.clear();

  SceneLoader(&engine.context()).UnloadSceneAsync("Level");
  EXPECT_TRUE(log.empty()) << "nothing happens before the frame carries out the unload";
  // Three Huds hold the service but only one "service used" is expected, so the two in the
  // inactive subtree must get no OnDestroy.
  engine.runFrame();
  // The live Hud uses the service in its OnDestroy; the service is deleted after that.
  EXPECT_THAT(log, ElementsAre("dispose, objects alive", "service used", "delete service"));
  EXPECT_EQ(engine.scenes().sceneByName("Level"), nullptr);
}

}  // namespace
}  // namespace engine::di
