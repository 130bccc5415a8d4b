/*
 * Drives a three-car TrainSystem along a straight route and checks its motion, the automatic run
 * to the end, boarding and leaving, collisions and explosions. The fixture sets up the route, then
 * the cars, then the train system, and runs a frame because Clear places the cars one frame later.
 * From there MoveForward and SlowDown move the train directly, while the run after AutoMoveToEnd
 * needs fixed steps and jumps need frames. Passengers write their calls to a shared log, which
 * lets the tests compare the order across several of them. A separate test at the end checks the
 * real game scene through GameplayHarness.
 */
#include "game/TrainSystem.h"

#include <gtest/gtest.h>

#include "tests/game/support/GameplayHarness.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ContentTypes.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContextRunner.h"
#include "engine/spline/SplinePoint.h"
#include "game/SplineDrawer.h"
#include "tests/game/support/RouteFakes.h"
#include "tests/game/support/RouteScene.h"
#include "tests/game/support/RouteTrain.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using route_test::RoutePeople;

// Three cars on a straight route along +z, 100 units long, whose second control point is a
// quarter of the way along: the head starts at 25.
class TrainSystemTest : public route_test::RouteScene {
 protected:
  TrainSystemTest() {
    std::vector<engine::spline::SplinePoint> points;
    for (float z : {0.0f, 25.0f, 50.0f, 75.0f, 100.0f}) points.emplace_back(Vec3(0, 0.3f, z));
    spline_->SetPoints(points);
    for (const char* name : {"Engine", "Car1", "Car2"})
      cars_.push_back(&route_test::MakeCar(*scene_, name));
    train_ = &GameObject::Create("Train", scene_).addComponent<Game::TrainSystem>();
    train_->SetTrains(cars_);
    train_->SetGetOnTarget(cars_[0]->GetOnTarget());
    train_->Inject(container_);
    // Clear only schedules the placement, so the frame after it is needed for tests to begin with
    // the cars at 25, 15 and 5 and not at 0.
    train_->Clear();
    engine_.runFrame();
    log_ = std::make_shared<std::vector<std::string>>();
  }

  RoutePeople& People(const std::string& name, float jumpDuration, const Vec3& at) {
    GameObject& go = GameObject::Create(name, scene_);
    go.transform().setPosition(at);
    RoutePeople& people = go.addComponent<RoutePeople>();
    people.Setup(name, jumpDuration, log_);
    return people;
  }
  // Adding 0.5 before the cast rounds to the nearest whole frame, so a quotient of 29.9999 gives
  // 30 frames and not 29.
  void RunSeconds(double seconds) {
    engine_.runFrames(static_cast<int>(seconds / engine::Engine::kHeadlessFrameDelta + 0.5));
  }
  std::vector<double> CarPositions() const {
    std::vector<double> out;
    for (const Game::Train* car : cars_) out.push_back(car->Position());
    return out;
  }

  // The head car comes first and the others follow in order, so index i stands i train distances
  // behind the head. These are plain pointers to components that live in the scene.
  std::vector<Game::Train*> cars_;
  Game::TrainSystem* train_ = nullptr;
  std::shared_ptr<std::vector<std::string>> log_;
};

void ExpectPositions(const std::vector<double>& actual, const std::vector<double>& expected,
                     const std::string& what = "") {
  // A size mismatch leaves this helper before the loop can index past the shorter list, but the
  // calling test carries on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << ", car " << i;
}

TEST_F(TrainSystemTest, ClearPutsTheCarsOnTheRoutesSecondPointOnTheNextFrame) {
  // Speed, route length, automatic run, completion and the cars' splines are all moved away from
  // their starting values first, so a value that Clear forgot would show up below.
  for (int i = 0; i < 20; ++i) train_->MoveForward();
  train_->CalcLength();
  train_->AutoMoveToEnd();
  train_->Complete(true);
  for (Game::Train* car : cars_) car->Spline(nullptr);
  train_->Clear();
  train_->Clear();  // each call schedules its own start step; both land on the same start
  EXPECT_DOUBLE_EQ(train_->Velocity(), 0);
  EXPECT_DOUBLE_EQ(train_->Position(), 0);
  EXPECT_DOUBLE_EQ(train_->CompleteDistance(), 0);
  EXPECT_FALSE(train_->Complete());
  EXPECT_FALSE(train_->IsReachDestStation());
  for (const Game::Train* car : cars_) {
    EXPECT_EQ(car->Spline(), spline_);
    EXPECT_TRUE(car->boxCollider()->isTrigger());
    EXPECT_TRUE(car->rigidbody()->isKinematic());
  }
  // Until the next frame the cars stand at 0; the start at the second route point is applied by
  // the scheduled step.
  ExpectPositions(CarPositions(), {0, 0, 0}, "before the next frame");
  engine_.runFrame();
  EXPECT_DOUBLE_EQ(train_->StartPosition(), 25);
  EXPECT_DOUBLE_EQ(train_->Position(), 25);
  ExpectPositions(CarPositions(), {25, 15, 5});
  RunFixedSteps(5);
  EXPECT_DOUBLE_EQ(train_->Position(), 25) << "the final run ended with the clear";
}

TEST_F(TrainSystemTest, APlacementStillWaitingEndsWithTheTrainSystem) {
  train_->Clear();
  // The system goes while its placement is still pending. The step must end with it, or it would
  // run on a destroyed component. The check reads the cars directly and so does not need train_,
  // which is set to null.
  GameObject::DestroyImmediate(&train_->gameObject());
  train_ = nullptr;
  engine_.runFrames(2);
  ExpectPositions(CarPositions(), {0, 0, 0}, "nothing placed the cars after the system went");
}

TEST_F(TrainSystemTest, CarsStandTrainDistanceApartBehindTheHeadPlusTheOffset) {
  struct Case {
    double offset, distance;
    std::vector<double> expected;
  };
  // Car i stands at the head's position plus the offset minus i times the distance. With the head
  // at 25, offset 3 and distance 10 that gives 28, 18 and 8.
  const Case cases[] = {{0, 10, {25, 15, 5}}, {3, 10, {28, 18, 8}}, {0, 6, {25, 19, 13}}};
  for (const Case& c : cases) {
    train_->SetMotionSettings(1, c.offset, 2);
    train_->TrainDistance(c.distance);
    train_->UpdatePosition();
    ExpectPositions(CarPositions(), c.expected, "offset " + std::to_string(c.offset));
  }
  // The route runs straight along +z from 0, so a distance along it equals the world z. This looks
  // at car 1 of the last case, 25 - 6 = 19.
  EXPECT_NEAR(cars_[1]->transform().position().z, 19, 1e-3) << "the cars stand on the route";
  EXPECT_EQ(train_->GetOnPosition(), cars_[0]->GetOnTarget()->position());
}

TEST_F(TrainSystemTest, TheSpeedFollowsThePointerUpToTheTopAndNeverBelowZero) {
  struct Case {
    const char* what;
    double velocityMax;
    int forward, slow;
    double velocity, moved;
  };
  // A held step adds 0.04 to the speed up to the top and then moves by it; a slowing step takes
  // off 0.12 first. Four held steps move 0.04 + 0.08 + 0.12 + 0.16 = 0.40, and one slowing step
  // then moves 0.04 more, which makes 0.44. Sixty held steps reach 2.0 at step 50 after 51 units,
  // and ten more at full speed make 71.
  const Case cases[] = {
      {"0.04 a step while held", 2, 1, 0, 0.04, 0.04},
      {"the top speed after 1 s, and no higher", 2, 60, 0, 2.0, 71.0},
      {"slowing moves by the reduced speed", 2, 4, 1, 0.04, 0.44},
      {"a speed left at 0.0005 is 0 and nothing moves", 0.1205, 4, 1, 0.0, 0.3605},
      {"a speed slowed to nothing is 0", 2, 3, 1, 0.0, 0.24},
      {"a stopped train stays where it is", 2, 0, 3, 0.0, 0.0},
      {"from the top speed, stopped within 1/3 s", 2, 60, 17, 0.0, 86.68}};
  for (const Case& c : cases) {
    train_->SetMotionSettings(1, 0, c.velocityMax);
    // The next case must begin at 25 with no speed left over, because `moved` counts from 25.
    // Unlike Clear, this reset needs no frame to take effect.
    train_->ResetPosition();
    for (int i = 0; i < c.forward; ++i) {
      train_->MoveForward();
      ASSERT_LE(train_->Velocity(), train_->VelocityMax()) << c.what;
    }
    for (int i = 0; i < c.slow; ++i) {
      const double before = train_->Position();
      train_->SlowDown();
      EXPECT_GE(train_->Position(), before) << c.what << ": never backwards";
    }
    EXPECT_NEAR(train_->Velocity(), c.velocity, 1e-9) << c.what;
    EXPECT_NEAR(train_->Position() - 25, c.moved, 1e-6) << c.what;
    EXPECT_NEAR(cars_[0]->Position(), train_->Position(), 1e-9) << c.what;
  }
}

TEST_F(TrainSystemTest, AfterTheGoalTheTrainRunsOnByItselfAtLeastAtTheAutoSpeed) {
  struct Case {
    int forward;
    double speed;
  };
  // The run uses the larger of the speed at the goal and the automatic speed of 1. Ten held steps
  // give 0.4, which is raised to 1.0, while forty give 1.6, which is kept.
  const Case cases[] = {{0, 1.0}, {10, 1.0}, {40, 1.6}};
  for (const Case& c : cases) {
    train_->Clear();
    engine_.runFrame();
    // Clear leaves the complete distance at 0, which the head at 25 is already beyond, so the
    // length is measured again before the final run.
    train_->CalcLength();
    for (int i = 0; i < c.forward; ++i) train_->MoveForward();
    const double velocity = train_->Velocity();
    const double goal = train_->Position();
    train_->AutoMoveToEnd();
    train_->MoveForward();
    train_->SlowDown();
    EXPECT_DOUBLE_EQ(train_->Velocity(), velocity) << "manual control has ended";
    EXPECT_DOUBLE_EQ(train_->Position(), goal) << "manual control has ended";
    RunFixedSteps(3);
    EXPECT_NEAR(train_->Position(), goal + 3 * c.speed, 1e-6) << "after " << c.forward;
    EXPECT_NEAR(cars_[2]->Position(), train_->Position() - 20, 1e-9);
    EXPECT_FALSE(train_->Complete());
  }
}

TEST_F(TrainSystemTest, CompleteComesOnTheFirstStepStrictlyBeyondTheRoutesEnd) {
  // An automatic speed of 25 makes the head land on 50, 75 and then 100, the exact end of the
  // route. Standing on the end is not yet completion; the fourth step is the first to go past it.
  train_->SetMotionSettings(25, 0, 2);
  train_->CalcLength();
  ASSERT_NEAR(train_->CompleteDistance(), 100, 1e-6);
  train_->AutoMoveToEnd();
  for (double expected : {50.0, 75.0, 100.0}) {
    RunFixedSteps(1);
    EXPECT_NEAR(train_->Position(), expected, 1e-9);
    EXPECT_FALSE(train_->Complete()) << "at " << expected;
  }
  RunFixedSteps(1);
  EXPECT_TRUE(train_->Complete());
  const double end = train_->Position();
  EXPECT_GT(end, 100);
  RunFixedSteps(3);
  EXPECT_DOUBLE_EQ(train_->Position(), end) << "the run ends with completion";
}

TEST_F(TrainSystemTest, BoardingJoinsEveryJumpAndCompletesAfterTheLongest) {
  RoutePeople& a = People("a", 0.3f, {10, 0, 20});
  RoutePeople& b = People("b", 0.6f, {12, 0, 20});
  RoutePeople& c = People("c", 0.45f, {14, 0, 20});
  int completions = 0;
  train_->PickUpPeople({&a, &b, &c}, [&] {
    ++completions;
    log_->push_back("complete");
  });
  // No frame has run yet, so parenting and jumps start within the PickUpPeople call, passenger by
  // passenger in list order. The jump goes to (0, 0, 0) because it is local to the boarding target
  // that has just become the parent.
  EXPECT_EQ(*log_, (std::vector<std::string>{"a: parent GetOn", "a: jump (0, 0, 0)",
                                             "b: parent GetOn", "b: jump (0, 0, 0)",
                                             "c: parent GetOn", "c: jump (0, 0, 0)"}));
  EXPECT_EQ(train_->PickupPeoples().size(), 3u);
  log_->clear();
  // At 0.5 s the jumps of 0.3 and 0.45 are over but the one of 0.6 is not, so nobody may be hidden
  // yet. The next 0.2 s pass the longest jump; then all three are hidden in list order and the
  // action runs last, once.
  RunSeconds(0.5);
  EXPECT_TRUE(log_->empty()) << "the longest jump is still in the air";
  RunSeconds(0.2);
  EXPECT_EQ(*log_, (std::vector<std::string>{"a: hide", "b: hide", "c: hide", "complete"}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(b.transform().parent(), cars_[0]->GetOnTarget());
  EXPECT_NEAR(glm::length(b.transform().localPosition()), 0, 1e-4);

  // Without a completion action the passengers are only hidden.
  RoutePeople& d = People("d", 0.2f, {16, 0, 20});
  log_->clear();
  train_->PickUpPeople({&d});
  RunSeconds(0.4);
  EXPECT_EQ(log_->back(), "d: hide");
  // A second boarding adds to the riders already listed, 3 + 1 = 4; the list is emptied by
  // ResetPickupPeoples.
  EXPECT_EQ(train_->PickupPeoples().size(), 4u);
  train_->ResetPickupPeoples();
  EXPECT_TRUE(train_->PickupPeoples().empty());
}

TEST_F(TrainSystemTest, DropOffSendsRiderIToPlaceIFacingAlongTheStation) {
  RoutePeople& a = People("a", 0.2f, {10, 0, 20});
  RoutePeople& b = People("b", 0.5f, {12, 0, 20});
  train_->PickUpPeople({&a, &b});
  // Both riders must be aboard before they can be dropped off, and 0.6 s is longer than the longer
  // jump of 0.5.
  RunSeconds(0.6);
  route_test::RouteStation station({50, 0, 100}, {48, 0, 100}, {52, 0, 100});
  station.angle = {0, 180, 0};
  GameObject& place0 = GameObject::Create("Place0", scene_);
  place0.transform().setPosition({50, 0, 104});
  GameObject& place1 = GameObject::Create("Place1", scene_);
  place1.transform().setPosition({53, 0, 104});
  station.locators = {&place0.transform(), &place1.transform()};
  log_->clear();
  int completions = 0;
  train_->DropOffPeople(station, [&] { ++completions; });
  // The riders turn to 90 degrees, a quarter turn less than the station's 180. Each is shown and
  // released from the train before its jump, whose target is now a world position.
  EXPECT_EQ(*log_, (std::vector<std::string>{"a: show", "a: parent none", "a: angle (0, 90, 0)",
                                             "a: jump (50, 0, 104)", "b: show", "b: parent none",
                                             "b: angle (0, 90, 0)", "b: jump (53, 0, 104)"}));
  // After 0.4 s rider a, with a jump of 0.2, has landed but b has not, so the action has to wait.
  // At 0.6 s in total b has landed as well.
  RunSeconds(0.4);
  EXPECT_EQ(completions, 0);
  RunSeconds(0.2);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(53, 0, 104)), 0, 1e-3);
}

TEST_F(TrainSystemTest, HitGimmickReportsWhatEntersAnyCar) {
  std::vector<engine::Collider*> hits;
  auto subscription =
      train_->HitGimmick().Subscribe([&](engine::Collider* c) { hits.push_back(c); });
  GameObject& passenger = GameObject::Create("Passenger", scene_);
  passenger.setTag("People");
  // At x = 30 the passenger is well beside the route at x = 0, so the first steps must report
  // nothing.
  passenger.transform().setPosition({30, 1, 5});
  auto& collider = passenger.addComponent<engine::BoxCollider>();
  collider.setSize({1, 2, 1});
  RunFixedSteps(2);
  EXPECT_TRUE(hits.empty());
  passenger.transform().setPosition({0, 1, 5});  // the last car
  RunFixedSteps(2);
  // Two fixed steps ran with the passenger inside the car but there is one hit: entering is
  // reported, staying is not.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], &collider);
  passenger.transform().setPosition({0, 1, 25});  // the engine
  RunFixedSteps(2);
  EXPECT_EQ(hits.size(), 2u);
  // The handler keeps a reference to the local `hits`, so it is unsubscribed before that list goes
  // out of scope.
  subscription.Dispose();
}

TEST_F(TrainSystemTest, AnExplosionThrowsEveryCar) {
  // The blast is centred at x = -5 while the cars stand at x = 0, so each must be pushed towards
  // +x. For that they have to leave the spline and stop being kinematic, since forces do not move
  // a kinematic body.
  auto explosion = train_->ProcessExplodeAsync({-5, 0, 15});
  EXPECT_TRUE(explosion.IsDone());
  for (const Game::Train* car : cars_) {
    EXPECT_EQ(car->Spline(), nullptr);
    EXPECT_FALSE(car->rigidbody()->isKinematic());
    EXPECT_FALSE(car->boxCollider()->isTrigger());
  }
  engine_.runFrame();
  for (const Game::Train* car : cars_) EXPECT_GT(car->rigidbody()->velocity().x, 0.0f);
}

TEST_F(TrainSystemTest, MotionStepsAllocateNothing) {
  // One call of each runs before the counter exists, so that anything allocated on first use is
  // not counted against the repeated steps.
  train_->MoveForward();
  train_->SlowDown();
  engine::test::AllocationCounter counter;
  for (int i = 0; i < 30; ++i) train_->MoveForward();
  for (int i = 0; i < 30; ++i) train_->SlowDown();
  train_->UpdatePosition();
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace

namespace {

// The shipped game scene: its route, drawer and train are authored and bound as the
// gameplay expects.
TEST(TrainSystemContent, TheGameSceneAuthorsTheRouteTheDrawerAndAThreeCarTrain) {
  GameplayHarness h("StageStraight");
  engine::di::Container* container = &h.container();
  auto* train = container->Resolve<Game::TrainSystem>();
  auto* drawer = container->Resolve<Game::SplineDrawer>();
  auto* route = container->Resolve<engine::spline::SplineComputer>();
  auto* rails = container->Resolve<engine::spline::SplineMesh>();
  ASSERT_NE(container->Resolve<engine::MeshFilter>(), nullptr);
  EXPECT_EQ(rails->spline(), route) << "the drawer binds the rail mesh to the route";
  ASSERT_EQ(rails->channelCount(), 1);
  const std::shared_ptr<engine::Mesh>& segment = rails->GetChannel(0).mesh;
  ASSERT_NE(segment, nullptr);
  // The rail segment must begin at z = 0 and be 17 long, measured on the mesh that the first
  // channel really holds.
  EXPECT_NEAR(segment->boundsMin().z, 0, 1e-4);
  EXPECT_NEAR(segment->boundsMax().z, 17, 1e-4);

  ASSERT_EQ(train->Trains().size(), 3u);
  EXPECT_DOUBLE_EQ(train->TrainDistance(), 10);
  EXPECT_DOUBLE_EQ(train->VelocityMax(), 2);
  EXPECT_EQ(train->GetOnPosition(), train->Trains()[0]->GetOnTarget()->position());
  for (const Game::Train* car : train->Trains()) {
    EXPECT_EQ(car->gameObject().tag(), "Train");
    EXPECT_TRUE(car->boxCollider()->isTrigger());
    EXPECT_TRUE(car->rigidbody()->isKinematic());
    EXPECT_FALSE(car->rigidbody()->useGravity());
    EXPECT_EQ(car->splinePositioner()->mode(), engine::spline::SplinePositioner::Mode::Distance);
  }
  route_test::RouteStation start({0, 0, 10}, {0, 0, 0}, {0, 0, 20});
  route_test::RouteStation dest({0, 0, 200}, {0, 0, 190}, {0, 0, 210});
  // The drawer gives the route its points before the train's placement runs in the following
  // frames. The route then goes from the start's (0, 0, 0) to (0, 0, 20), so its second point,
  // where the head is put, lies 20 along.
  drawer->Clear();
  drawer->SetStation(start, dest);
  train->Clear();
  h.RunFrames(2);
  EXPECT_EQ(drawer->Count(), 2);
  EXPECT_NEAR(train->Position(), 20, 1e-3) << "the head starts on the platform's far end";
}

}  // namespace
