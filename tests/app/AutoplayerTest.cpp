// The built-in player on the shipped game scene and the fixture stages: it draws, drives and
// reports each play through the pointer alone.
#include "app/Autoplayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Constants/LayersConstant.h"
#include "app/Constants/TagsConstant.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/TrainSystem.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using engine::Vec3;

class AutoplayerTest : public ::testing::Test {
 protected:
  void Play(const std::string& stage, uint64_t seed = 1) {
    player_.reset();
    h_.reset();
    results_.clear();
    h_ = std::make_unique<GameplayHarness>(stage, seed);
    player_ = std::make_unique<railsketch::Autoplayer>(h_->engine());
    player_->onStageFinished = [this](const railsketch::AutoplayStageResult& r) {
      results_.push_back(r);
    };
  }
  // Runs frames with the player until it reports, or `maxFrames` pass.
  void RunUntilFinished(int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && results_.empty(); ++i) Frame();
  }
  void Frame() {
    player_->BeforeFrame();
    h_->engine().runFrame();
  }
  GameplayHarness& h() { return *h_; }

  std::unique_ptr<GameplayHarness> h_;
  std::unique_ptr<railsketch::Autoplayer> player_;
  std::vector<railsketch::AutoplayStageResult> results_;
};

TEST_F(AutoplayerTest, ClearsTheFixtureStages) {
  for (const char* stage : {"StageStraight", "StageGimmick", "StageNoDraw", "StageCar",
                            "StageCrossing", "StageTwoRoads", "StageRiverGap"}) {
    SCOPED_TRACE(stage);
    results_.clear();
    Play(stage);
    RunUntilFinished();
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_TRUE(results_[0].cleared);
    EXPECT_EQ(h().failures, 0);
    EXPECT_EQ(h().successes, 1);
    printf("%s: frames %d routes %d\n", stage, results_[0].frames, player_->RoutesDrawn());
    for (size_t k = 0; k < player_->PlannedRoute().size(); k += 4) printf("(%.0f,%.0f) ", player_->PlannedRoute()[k].x, player_->PlannedRoute()[k].z);
    printf("\n");
  }
}

}  // namespace
