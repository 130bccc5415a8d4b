// The built-in player on the shipped game scene and the fixture stages: it draws, drives and
// reports each play through the pointer alone.
#include "app/Autoplayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Constants/LayersConstant.h"
#include "app/Constants/TagsConstant.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneLoader.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "game/Car.h"
#include "game/IPeople.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "presentation/UISystem.h"
#include "tests/app/Autoplay/RouteShape.h"
#include "tests/game/support/GameplayHarness.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::Vec3;

const std::string kMove = "GameSystem#MoveState";

class AutoplayerTest : public ::testing::Test {
 protected:
  void Play(const std::string& stage, uint64_t seed = 1) {
    GameplayHarness::Options options;
    options.defaultStage = stage;
    options.seed = seed;
    Play(options);
  }
  void Play(const GameplayHarness::Options& options) {
    player_.reset();
    h_.reset();
    results_.clear();
    h_ = std::make_unique<GameplayHarness>(options);
    player_ = std::make_unique<railsketch::Autoplayer>(h_->engine());
    player_->onStageFinished = [this](const railsketch::AutoplayStageResult& r) {
      results_.push_back(r);
    };
  }
  void Frame() {
    player_->BeforeFrame();
    h_->engine().runFrame();
  }
  // Frames with the player until `done` holds (or the player reports); false on a timeout.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  bool RunUntilFinished(int maxFrames = 3000) {
    return RunUntil([this] { return !results_.empty(); }, maxFrames);
  }
  GameplayHarness& h() { return *h_; }
  engine::GameObject& StageObject(const std::string& name) {
    for (engine::GameObject* root : h().stage().gameObject().scene()->rootObjects())
      if (root->name() == name) return *root;
    throw std::runtime_error("the stage has no " + name);
  }
  // Whether a finger at this route point would draw: the drawer's own ray and test.
  bool OverDrawingSurface(const Vec3& p) {
    const engine::Camera* camera = &h().MainCamera();
    const Vec3 s = camera->WorldToScreenPoint(Vec3(p.x, 0, p.z));
    engine::RaycastHit hit{};
    return engine::Physics::Raycast(camera->context(), camera->ScreenPointToRay({s.x, s.y}), hit,
                                    1000, LayerMaskConstant::SplineDrawer) &&
           hit.collider->gameObject().compareTag(TagsConstant::SplineDrawer);
  }
  std::vector<Game::Car*> Cars() {
    std::vector<Game::Car*> cars;
    for (engine::GameObject* root : h().stage().gameObject().scene()->rootObjects())
      if (auto* car = root->getComponent<Game::Car>()) cars.push_back(car);
    return cars;
  }
  // The point of the drawn route at `z` (first crossing), as the train sees it.
  Vec3 RouteAtZ(float z) {
    engine::spline::SplineComputer* route = h().train().Trains().front()->Spline();
    for (double d = 0; d < route->CalculateLength(); d += 0.5) {
      const Vec3 p = route->EvaluateAtDistance(d).position;
      if (p.z >= z) return p;
    }
    return route->EvaluateAtDistance(route->CalculateLength()).position;
  }

  std::unique_ptr<GameplayHarness> h_;
  std::unique_ptr<railsketch::Autoplayer> player_;
  std::vector<railsketch::AutoplayStageResult> results_;
};

struct StageCase {
  const char* scene;
  bool carsSurvive;  // no car is hit (in StageCrossing the car runs into the standing train)
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.scene; }

class AutoplayedStage : public AutoplayerTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(AutoplayedStage, ClearsWithARouteOverTheDrawingSurfaceAndNothingHit) {
  const StageCase& c = GetParam();
  Play(c.scene);
  ASSERT_TRUE(RunUntilFinished());
  RunUntil([] { return false; }, 30);  // nothing more is reported afterwards
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_TRUE(results_[0].cleared);
  EXPECT_EQ(results_[0].stage, 1) << "the fixture is played as the first stage scene";
  // Drawing (~1 s), boarding, the tutorial's wait and 2 to 5 s of driving.
  EXPECT_GT(results_[0].frames, 200);
  EXPECT_LT(results_[0].frames, 900);
  EXPECT_EQ(h().successes, 1);
  EXPECT_EQ(h().failures, 0);
  EXPECT_EQ(player_->RoutesDrawn(), 1);
  for (const Vec3& p : h().drawer().LinePoints())
    EXPECT_TRUE(OverDrawingSurface(p)) << p.x << ", " << p.z;
  // The planned rail bends in curves a train of 10-unit cars can take: over any 10 units
  // its heading turns by less than a third of a right angle.
  std::vector<engine::Vec2> planned;
  for (const Vec3& p : player_->PlannedRoute()) planned.emplace_back(p.x, p.z);
  EXPECT_LT(railsketch::autoplay::test::SharpestTurn(planned, 5), 30.0f);
  if (c.carsSurvive) {
    for (Game::Car* car : Cars()) EXPECT_NE(car->Follower(), nullptr) << "hit";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, AutoplayedStage,
    ::testing::Values(StageCase{"StageStraight", true}, StageCase{"StageGimmick", true},
                      StageCase{"StageNoDraw", true}, StageCase{"StageCar", true},
                      StageCase{"StageCrossing", false}, StageCase{"StageTwoRoads", true},
                      StageCase{"StageRiverGap", true}, StageCase{"StageBackward", true},
                      StageCase{"StageAvenue", true}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return std::string(info.param.scene); });

TEST_F(AutoplayerTest, PicksUpTheWaitingPassengerOnTheWay) {
  Play("StageGimmick");
  Game::IPeople* rider = h().game().GimmickPeoples().at(0).get();
  ASSERT_TRUE(RunUntilFinished());
  EXPECT_TRUE(results_[0].cleared);
  EXPECT_EQ(rider->Tag(), "PickUpPeople");
  EXPECT_EQ(h().game().Peoples().size(), 11u) << "rides to the destination";
}

TEST_F(AutoplayerTest, TakesTheRiversOnlyGap) {
  Play("StageRiverGap");
  ASSERT_TRUE(RunUntilFinished());
  int inRiver = 0;
  for (const Vec3& p : h().drawer().LinePoints())
    if (p.z > 106 && p.z < 134) {
      ++inRiver;
      EXPECT_GT(p.x, 30) << p.z;
      EXPECT_LT(p.x, 46) << p.z;
    }
  EXPECT_GT(inRiver, 2);
}

// The seed moves the passengers' timings and so the moment the train sets off against the
// traffic; each start meets the cars differently.
TEST_F(AutoplayerTest, BrakesForTheTrafficItWouldOtherwiseMeetWheneverItSetsOff) {
  for (const uint64_t seed : {1, 3, 5, 6}) {
    SCOPED_TRACE(seed);
    Play("StageTwoRoads", seed);
    bool braked = false;
    double last = 0;
    ASSERT_TRUE(RunUntil([&] {
      if (h().State() == kMove && !h().train().IsReachDestStation()) {
        braked = braked || h().train().Velocity() < last;
        last = h().train().Velocity();
      }
      return !results_.empty();
    }));
    EXPECT_TRUE(results_[0].cleared);
    EXPECT_TRUE(braked);
    for (Game::Car* car : Cars()) EXPECT_NE(car->Follower(), nullptr) << "hit";
  }
}

TEST_F(AutoplayerTest, TheSameSceneAndSeedPlayTheSame) {
  std::vector<Vec3> firstRoute;
  int firstFrames = 0;
  for (int run = 0; run < 2; ++run) {
    Play("StageTwoRoads", 7);
    ASSERT_TRUE(RunUntilFinished());
    if (run == 0) {
      firstRoute = h().drawer().LinePoints();
      firstFrames = results_[0].frames;
    } else {
      EXPECT_EQ(results_[0].frames, firstFrames);
      EXPECT_EQ(h().drawer().LinePoints(), firstRoute);
    }
  }
}

// From the first frame of the move: the tables are built while the move tutorial shows.
TEST_F(AutoplayerTest, DrivingAllocatesNothingFromTheFirstMoveFrame) {
  Play("StageTwoRoads");
  ASSERT_TRUE(RunUntil([&] { return h().State() == kMove; }));
  size_t allocations = 0;
  for (int i = 0; i < 60 && h().State() == kMove; ++i) {
    {
      engine::test::AllocationCounter counter;
      player_->BeforeFrame();
      allocations += counter.count();
    }
    h().engine().runFrame();
  }
  EXPECT_EQ(allocations, 0u);
}

TEST_F(AutoplayerTest, ResetsARouteLeftUnfinishedAndDrawsItsOwn) {
  Play("StageStraight");
  h().Stroke({{18, 0, 15.5f}, {18, 0, 60}});  // someone began a route and let go
  ASSERT_GT(h().drawer().Count(), 3);
  ASSERT_FALSE(h().drawer().Complete());
  ASSERT_TRUE(RunUntilFinished());
  EXPECT_TRUE(results_[0].cleared);
  EXPECT_EQ(player_->RoutesDrawn(), 1);
  // The unfinished stroke went straight up the line x = 18; the route now has none of it.
  int onTheOldStroke = 0;
  for (const Vec3& p : h().drawer().LinePoints())
    if (std::abs(p.x - 18) < 0.3f && p.z > 25 && p.z < 58) ++onTheOldStroke;
  EXPECT_LE(onTheOldStroke, 1);
}

TEST_F(AutoplayerTest, AParkedCarMovedOntoTheRouteIsWaitedForThenDrawnAround) {
  Play("StageCar");
  ASSERT_TRUE(RunUntil([&] { return h().State() == kMove; }));
  // The car's road runs across at z = 120; put the car where the route crosses it.
  engine::spline::SplineFollower* follower = Cars().at(0)->Follower();
  const Vec3 crossing = RouteAtZ(120);
  follower->setPercent((crossing.x + 200) / 400);
  ASSERT_TRUE(RunUntilFinished(4000));
  EXPECT_TRUE(results_[0].cleared);
  EXPECT_EQ(h().failures, 0);
  EXPECT_EQ(player_->RoutesDrawn(), 2) << "gave the blocked route up and drew another";
  EXPECT_NE(Cars().at(0)->Follower(), nullptr) << "never touched";
}

TEST_F(AutoplayerTest, ACrashIsReportedOnceAsNotCleared) {
  Play("StageCar");
  // At speed, put the parked car just ahead of the train: no stopping in time.
  ASSERT_TRUE(RunUntil([&] {
    return h().State() == kMove && h().train().Velocity() >= 1.9 &&
           h().train().Trains().front()->transform().position().z > 95;
  }));
  engine::spline::SplineFollower* follower = Cars().at(0)->Follower();
  const float headZ = h().train().Trains().front()->transform().position().z;
  follower->setPercent((RouteAtZ(120).x + 200) / 400);
  ASSERT_LT(headZ, 112);
  ASSERT_TRUE(RunUntilFinished(600));
  RunUntil([] { return false; }, 120);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_FALSE(results_[0].cleared);
  EXPECT_GT(results_[0].frames, 0);
  EXPECT_EQ(h().failures, 1);
}

TEST_F(AutoplayerTest, TapsTheSuccessPanelOnceItShowsAndNotDuringTheFlight) {
  Play("StageStraight");
  ASSERT_TRUE(RunUntilFinished());
  int taps = 0;
  engine::rx::Subscription counting =
      h().ui().TapScreen().Subscribe([&](const engine::rx::Unit&) { ++taps; });
  ASSERT_EQ(h().PresenterState(), "success");
  ASSERT_TRUE(RunUntil([&] { return h().Visible("Succeeded") || taps > 0; }, 600));
  EXPECT_EQ(taps, 0) << "no tap while the camera flies";
  ASSERT_TRUE(RunUntil([&] { return taps > 0; }, 60));
  EXPECT_EQ(taps, 1);
  RunUntil([&] { return false; }, 1);
  EXPECT_FALSE(h().Visible("Succeeded"));
  EXPECT_EQ(h().PresenterState(), "prepare") << "the tap led on";
  counting.Dispose();
}

// The presenter replaces the stage scene after each result; every new scene is a play of
// its own, counted from its appearing.
TEST_F(AutoplayerTest, EachNewStageSceneIsAPlayOfItsOwn) {
  GameplayHarness::Options options;
  options.stages = {{"Stage2", "StageCar"}, {"Stage3", "StageGimmick"}};
  Play(options);
  ASSERT_TRUE(RunUntil([&] { return results_.size() == 3; }, 6000));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results_[i].stage, i + 1);
    EXPECT_TRUE(results_[i].cleared);
    EXPECT_GT(results_[i].frames, 200) << "counted from the new scene";
    EXPECT_LT(results_[i].frames, 900);
  }
  EXPECT_EQ(h().successes, 3);
  EXPECT_EQ(h().StoredCleared(), (std::vector<int>{0, 1, 2}));
}

TEST(StageNumberOfSceneTest, ReadsTheNumberOfStageScenesOnly) {
  struct Case {
    const char* name;
    int number;
  };
  for (const Case c :
       {Case{"Stage1", 1}, Case{"Stage15", 15}, Case{"StageStraight", 0}, Case{"Stage", 0},
        Case{"Stage0", 0}, Case{"Stage3b", 0}, Case{"Game", 0}, Case{"stage2", 0}})
    EXPECT_EQ(railsketch::StageNumberOfScene(c.name), c.number) << c.name;
}

}  // namespace
