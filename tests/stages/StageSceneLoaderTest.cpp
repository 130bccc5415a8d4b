/*
 * Loads and unloads stage scenes in a running engine that already has a game scene open, and
 * checks which component comes back, what it could resolve and which scene ends up active. One
 * type is bound at application level and one in the game scene, and the stage component notes
 * during injection which of them it sees. Loading and unloading are tasks that advance as frames
 * run, so each test drives the engine until the task is done and only then reads the outcome.
 */
#include <gtest/gtest.h>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/di/Installer.h"
#include "engine/di/Interfaces.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContextRunner.h"
#include "stages/StageSceneLoader.h"

namespace {

struct AppThing {};   // bound at application level
struct GameThing {};  // bound by the game scene only

// Stands in for the stage root's component; remembers what its composition could see.
class FixtureStage : public engine::Component, public engine::di::Injectable {
 public:
  // TryResolve gives null for a type that is not bound, so a missing binding becomes a false flag
  // and does not stop the composition.
  void Inject(engine::di::Container& c) override {
    sawApp = c.TryResolve<AppThing>() != nullptr;
    sawGame = c.TryResolve<GameThing>() != nullptr;
  }
  bool sawApp = false, sawGame = false;
};

class StageSceneLoaderTest : public ::testing::Test {
 protected:
  // The registrations, the resource root, the scene builder and the application context must all
  // be in place before loadScene. That call builds and composes the game scene at once: the line
  // after it already needs the container of that scene.
  void SetUp() override {
    railsketch::RegisterContentTypes();
    engine::content::Registry::instance().component<FixtureStage>("FixtureStage");
    engine::di::InstallerRegistry::Register("GameFixtureInstaller", [] {
      return std::make_unique<engine::di::FunctionInstaller>(
          [](engine::di::Container& c) { c.Bind<GameThing>().AsSingle(); });
    });
    engine_.resources().SetRoot(std::string(RAILSKETCH_TEST_FIXTURES) + "/stages");
    engine_.scenes().setBuilder(engine::content::SceneReader::BuildScene);
    std::vector<std::unique_ptr<engine::di::Installer>> app;
    app.push_back(std::make_unique<engine::di::FunctionInstaller>(
        [](engine::di::Container& c) { c.Bind<AppThing>().AsSingle(); }));
    engine::di::ProjectContext::Start(std::move(app));
    game_ = &engine_.scenes().loadScene("Game");
    // The loader itself is injected from the container of the game scene, which makes it
    // meaningful to check that a stage it loads cannot see GameThing.
    loader_.Inject(*engine_.sceneContexts().containerOf(*game_));
  }
  // The application context is static and would otherwise outlive this test's engine and reach the
  // next test.
  void TearDown() override { engine::di::ProjectContext::Reset(); }

  template <class T>
  void RunUntilDone(engine::task::Task<T>& task) {
    // The limit of ten frames turns a task that never finishes into a failure instead of a hang.
    for (int i = 0; i < 10 && !task.IsDone(); ++i) engine_.runFrame();
    ASSERT_TRUE(task.IsDone());
  }

  engine::Engine engine_;
  engine::Scene* game_ = nullptr;
  StageSceneLoader<FixtureStage> loader_;
};

TEST_F(StageSceneLoaderTest, YieldsTheFirstTaggedRootsComponentComposedWithoutTheGameScene) {
  auto load = loader_.LoadStageSceneAsync("Stage3", "Stage", false);
  EXPECT_FALSE(load.IsDone()) << "the load completes on a later frame";
  RunUntilDone(load);
  // A plain pointer to a component living in the stage scene, so it is not used again once that
  // scene is unloaded below.
  FixtureStage* stage = load.Result();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->gameObject().name(), "Stage") << "the first root tagged Stage, not the first root";
  EXPECT_TRUE(stage->sawApp);
  EXPECT_FALSE(stage->sawGame) << "no parent link to the game scene's composition";
  EXPECT_EQ(engine_.scenes().activeScene(), game_) << "without sub-scene settings the game scene stays active";

  auto unload = loader_.UnLoadCourseSceneAsync("Stage3");
  RunUntilDone(unload);
  EXPECT_EQ(engine_.scenes().sceneByName("Stage3"), nullptr);
  EXPECT_EQ(engine_.scenes().sceneByName("Game"), game_);
  EXPECT_EQ(engine_.scenes().activeScene(), game_);
}

TEST_F(StageSceneLoaderTest, SubSceneSettingsMakeTheStageSceneActive) {
  auto load = loader_.LoadStageSceneAsync("Stage3", "Stage", true);
  RunUntilDone(load);
  EXPECT_EQ(engine_.scenes().activeScene(), engine_.scenes().sceneByName("Stage3"));
}

TEST_F(StageSceneLoaderTest, FailsWhenNoRootCarriesTheTagOrTheSceneDoesNotExist) {
  // Both causes end the same way: the task completes, and the error comes out of Result, not out
  // of the call that starts the load.
  for (const char* scene : {"Stage4", "Stage99"}) {
    SCOPED_TRACE(scene);
    auto load = loader_.LoadStageSceneAsync(scene, "Stage", false);
    RunUntilDone(load);
    EXPECT_THROW(load.Result(), std::runtime_error);
  }
}

}  // namespace
