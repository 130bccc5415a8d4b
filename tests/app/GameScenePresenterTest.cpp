// The course of play over several stages, as the program composes and runs it: resume,
// success with its flight and panel, the fade to the next stage, the wrap after the last
// stage, failure and retry, and which taps count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FatalError.h"
#include "app/GameScenePresenter.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "game/Stage.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using Reports = std::vector<std::string>;

GameplayHarness::Options Cleared(std::vector<int> stages) {
  GameplayHarness::Options options;
  options.cleared = std::move(stages);
  return options;
}

struct Pose {
  engine::Vec3 position;
  engine::Quat rotation;
};
Pose CameraPose(const GameplayHarness& app) {
  const engine::Transform& t = app.MainCamera().transform();
  return {t.position(), t.rotation()};
}
void ExpectSamePose(const Pose& a, const Pose& b) {
  EXPECT_LT(glm::distance(a.position, b.position), 1e-4f);
  EXPECT_GT(std::abs(glm::dot(a.rotation, b.rotation)), 1 - 1e-6f);
}

// Plays the current stage to its success panel; false when it did not get there.
bool WinToPanel(GameplayHarness& app) {
  if (app.PlayRoute() < 0 || app.State() != "GameSystem#CompleteState") return false;
  return app.RunUntil([&] { return app.Visible("Succeeded"); }, 900) > 0;
}

TEST(GameScenePresenterTest, FreshInstallStartsAtTheFirstStage) {
  GameplayHarness app("StageStraight");
  EXPECT_EQ(app.PresenterState(), "play");
  EXPECT_EQ(app.StageSceneName(), "Stage1");
  EXPECT_EQ(app.Label(), "LEVEL1");
  EXPECT_EQ(app.StageReports(), Reports{"LogStartLevel(001)"});
  EXPECT_EQ(app.State(), "GameSystem#DrawState") << "the stage was handed to the game";
}

TEST(GameScenePresenterTest, StoredProgressResumesAfterTheHighestClearedStage) {
  GameplayHarness app(Cleared({0, 1, 2, 3, 4}));
  EXPECT_EQ(app.StageSceneName(), "Stage6");
  EXPECT_EQ(app.Label(), "LEVEL6");
  EXPECT_EQ(app.StageReports(), Reports{"LogStartLevel(006)"});
}

TEST(GameScenePresenterTest, SuccessSavesFliesShowsThePanelAndFadesToTheNextStage) {
  GameplayHarness app("StageStraight");
  const Pose start = CameraPose(app);
  ASSERT_GT(app.PlayRoute(), 0);
  ASSERT_EQ(app.State(), "GameSystem#CompleteState");
  ASSERT_EQ(app.PresenterState(), "success");
  EXPECT_EQ(app.StoredCleared(), std::vector<int>{0}) << "saved before anything is shown";
  EXPECT_EQ(app.StageReports(), (Reports{"LogStartLevel(001)", "LogAchieveLevel(001)"}));

  // Taps while the camera flies do nothing.
  app.RunFrames(5);
  ASSERT_FALSE(app.Visible("Succeeded"));
  app.Tap();
  app.RunFrames(1);
  EXPECT_EQ(app.PresenterState(), "success");
  ASSERT_GT(app.RunUntil([&] { return app.Visible("Succeeded"); }, 900), 0);
  EXPECT_EQ(app.PresenterState(), "success");

  // The first tap after the panel: the ad cannot show, so it closes at once and the
  // presenter moves on within the same frame; the panel is gone.
  app.Tap();
  app.RunFrames(1);
  EXPECT_EQ(app.PresenterState(), "prepare");
  EXPECT_FALSE(app.Visible("Succeeded"));
  EXPECT_EQ(app.StageSceneName(), "Stage1") << "the old stage stays until the screen is covered";

  ASSERT_GT(app.RunUntil([&] { return app.PresenterState() == "play"; }, 600), 0);
  EXPECT_EQ(app.StageSceneName(), "Stage2");
  EXPECT_EQ(app.Label(), "LEVEL2");
  EXPECT_EQ(app.StageReports(),
            (Reports{"LogStartLevel(001)", "LogAchieveLevel(001)", "LogStartLevel(002)"}));
  ExpectSamePose(CameraPose(app), start);
}

TEST(GameScenePresenterTest, SuccessOnTheLastStageStartsOverWithProgressCleared) {
  std::vector<int> cleared;
  for (int i = 0; i < 14; ++i) cleared.push_back(i);
  GameplayHarness app(Cleared(cleared));
  ASSERT_EQ(app.StageSceneName(), "Stage15");
  ASSERT_TRUE(WinToPanel(app));
  EXPECT_EQ(app.StoredCleared().size(), 15u);
  app.Tap();
  ASSERT_GT(app.RunUntil([&] { return app.PresenterState() == "play"; }, 600), 0);
  EXPECT_EQ(app.StageSceneName(), "Stage1");
  EXPECT_EQ(app.Label(), "LEVEL1");
  EXPECT_TRUE(app.StoredCleared().empty());
  EXPECT_EQ(app.StageReports().back(), "LogStartLevel(001)");
}

TEST(GameScenePresenterTest, FailureWaitsASecondThenRetriesTheSameStageWithoutCameraReset) {
  GameplayHarness::Options options;
  options.stages = {{"Stage1", "StageCar"}};
  GameplayHarness app(options);
  const engine::Handle<Game::Stage> first(&app.stage());
  ASSERT_GT(app.PlayRoute({{18, 0, 60}, {18, 0, 180}}), 0) << "into the parked car";
  ASSERT_EQ(app.State(), "GameSystem#FailState");
  ASSERT_EQ(app.PresenterState(), "fail");

  // Within the first second: no panel, and a tap is not seen.
  app.RunFrames(30);
  app.Tap();
  app.RunFrames(1);
  EXPECT_FALSE(app.Visible("Failed"));
  EXPECT_EQ(app.PresenterState(), "fail");
  const int shown = app.RunUntil([&] { return app.Visible("Failed"); }, 60);
  ASSERT_GT(shown, 0);
  EXPECT_GE(31 + shown, 60) << "the panel comes a second after the failure";
  EXPECT_EQ(app.PresenterState(), "fail");

  app.RunFrames(60);  // the explosion's shake is over
  const Pose before = CameraPose(app);
  app.Tap();
  app.RunFrames(1);
  EXPECT_EQ(app.PresenterState(), "retry");
  EXPECT_FALSE(app.Visible("Failed"));
  ASSERT_GT(app.RunUntil([&] { return app.PresenterState() == "play"; }, 300), 0);
  EXPECT_EQ(app.StageSceneName(), "Stage1");
  EXPECT_EQ(first.get(), nullptr) << "the scene was unloaded and loaded again";
  EXPECT_EQ(app.State(), "GameSystem#DrawState");
  ExpectSamePose(CameraPose(app), before);
  EXPECT_EQ(app.StageReports(), (Reports{"LogStartLevel(001)", "LogStartLevel(001)"}));
  EXPECT_TRUE(app.StoredCleared().empty());
}

TEST(GameScenePresenterTest, ANextStageThatDoesNotLoadIsReportedAsFatalNamingItsFile) {
  // The program's loop stops on this report (exit code 2) instead of idling with no stage.
  railsketch::ClearFatalError();
  GameplayHarness::Options options;
  options.stages["Stage2"] = "NoSuchStage";
  GameplayHarness app(options);
  ASSERT_TRUE(WinToPanel(app));
  EXPECT_FALSE(railsketch::FatalError().has_value()) << "nothing is wrong before stage 2";
  app.Tap();
  ASSERT_GT(app.RunUntil([] { return railsketch::FatalError().has_value(); }, 600), 0);
  EXPECT_NE(railsketch::FatalError()->find("Stage2.json"), std::string::npos)
      << *railsketch::FatalError();
  railsketch::ClearFatalError();
}

}  // namespace
