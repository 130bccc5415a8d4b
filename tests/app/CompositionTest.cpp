// The application's composition as start-up builds it: scopes, identifiers, the levels a
// stage scene sees, and what is made without being asked for.
#include <gtest/gtest.h>

#include "app/ApplicationComposition.h"
#include "app/ApplicationInitializer.h"
#include "app/ContentTypes.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContextRunner.h"
#include "game/GameSystem.h"
#include "game/Stage.h"
#include "services/AdService.h"
#include "stages/StageProgressInfoRepository.h"
#include "stages/StageService.h"
#include "tests/game/support/GameplayHarness.h"
#include "tests/support/KitTestSupport.h"
#include "tests/util/ScopedPreferences.h"

namespace {

// Dereferences the current project context's container without a check, so call it only while an
// application is composed: while a harness lives, or between StartApplication and StopApplication.
engine::di::Container& Project() { return *engine::di::ProjectContext::InstanceContainer(); }

TEST(CompositionTest, TemplatesAnswerOnlyUnderTheirIdsAndAlwaysWithTheSameObject) {
  GameplayHarness app("StageStraight");
  // Prefabs are bound, yet a request without an id must throw and not pick one of them.
  EXPECT_THROW(Project().Resolve<engine::Prefab>(), engine::di::ResolveError);
  engine::Prefab* people = Project().Resolve<engine::Prefab>("PeopleTemplate");
  EXPECT_EQ(Project().Resolve<engine::Prefab>("PeopleTemplate"), people);
  EXPECT_EQ(people->name(), "People");
  engine::Prefab* confetti = Project().Resolve<engine::Prefab>("SuccessEffectTemplate");
  EXPECT_EQ(confetti->name(), "SuccessEffect");
  // The same template asked for through the harness's container must be the very object the
  // project level gave, not a second copy.
  EXPECT_EQ(app.container().Resolve<engine::Prefab>("SuccessEffectTemplate"), confetti);
}

TEST(CompositionTest, ProcessWideObjectsAreTheSameEverywhere) {
  GameplayHarness app("StageStraight");
  // The progress store's binding has no scope; its factory keeps the one instance.
  EXPECT_EQ(Project().Resolve<StageProgressInfoRepository>(),
            Project().Resolve<StageProgressInfoRepository>());
  // Asking the factory directly, with the running engine's preferences, must give the instance the
  // container hands out.
  EXPECT_EQ(Project().Resolve<StageProgressInfoRepository>(),
            StageProgressInfoRepository::GetOrCreate(app.engine().context().preferences()).get());

  engine::Scene* stageScene = app.stage().gameObject().scene();
  engine::di::Container* stage = app.engine().sceneContexts().containerOf(*stageScene);
  ASSERT_NE(stage, nullptr);
  // Both scene levels must hand out the project's own services; a second StageService or AdService
  // made for one scene would fail here.
  for (engine::di::Container* c : {&app.container(), stage}) {
    EXPECT_EQ(c->Resolve<StageService>(), Project().Resolve<StageService>());
    EXPECT_EQ(c->Resolve<AdService>(), Project().Resolve<AdService>());
  }
  // A stage sees the application level and itself, never the game scene.
  EXPECT_EQ(stage->parent(), &Project());
  // TryResolve answers null where Resolve would throw, so this shows that the stage level does not
  // reach the game scene's bindings.
  EXPECT_EQ(stage->TryResolve<Game::GameSystem>(), nullptr);
  EXPECT_NE(app.container().TryResolve<Game::GameSystem>(), nullptr);
}

// Starts the application by hand, without the harness, so that nothing but start-up itself can
// have made the ad service.
TEST(CompositionTest, TheAdServiceIsMadeAndInitialisedWithoutBeingAskedFor) {
  ScopedPreferences prefs;
  // These resets clear process-wide state an earlier test may have left; HasRun below would prove
  // nothing if it were already set.
  Velunor::ResetKitForTests();
  Game::ApplicationInitializer::ResetForTests();
  railsketch::RegisterContentTypes();
  {
    // The inner scope destroys the engine before the resets at the end, while the preferences,
    // declared earlier, outlive it.
    engine::Engine engine({.contentRoot = RAILSKETCH_CONTENT_DIR});
    // Installed before start-up, so that whatever start-up reads or stores goes to the test's own
    // preferences.
    prefs.InstallIn(engine.context());
    railsketch::StartApplication(engine.context());
    EXPECT_TRUE(Game::ApplicationInitializer::HasRun());
    EXPECT_EQ(engine.time().vSyncCount(), 0);
    EXPECT_EQ(engine.time().targetFrameRate(), 60);
    // CreatedInstances lists what already exists. Resolve would be no use here, since it makes the
    // object it is asked for.
    EXPECT_EQ(Project().CreatedInstances<AdService>().size(), 1u);
    EXPECT_TRUE(Project().CreatedInstances<StageService>().empty()) << "made on request only";
    railsketch::StopApplication();
  }
  Velunor::ResetKitForTests();
  Game::ApplicationInitializer::ResetForTests();
  StageProgressInfoRepository::ResetForTests();
}

}  // namespace
