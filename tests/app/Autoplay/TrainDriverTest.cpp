// The train driver on a straight route with hand-made traffic, stepped exactly as the game
// steps the train (one decision and one physics step at a time).
#include "app/Autoplay/TrainDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Autoplay/PathTable.h"

namespace {

using engine::Vec2;
using railsketch::autoplay::CarState;
using railsketch::autoplay::GroundPose;
using railsketch::autoplay::LaneWrap;
using railsketch::autoplay::PathTable;
using railsketch::autoplay::StandingObstacle;
using railsketch::autoplay::StepClock;
using railsketch::autoplay::TrainDriver;
using railsketch::autoplay::TrainModel;

constexpr double kStep = 0.02;
constexpr double kFrame = 1.0 / 60.0;

class TrainDriverTest : public ::testing::Test {
 protected:
  // A route along +x from 0 to 400; the train starts with its head at 36, standing.
  void SetUp() override {
    route_.Build(400, 0.5, [](double d) { return GroundPose{{static_cast<float>(d), 0}, {1, 0}}; });
  }
  // A road across the route at `x`, from z = -100 to z = 100, tabled every `spacing`.
  void AddRoadAcross(float x, double spacing = 1.0) {
    PathTable lane;
    lane.Build(200, spacing, [x](double d) {
      return GroundPose{{x, static_cast<float>(d) - 100}, {0, 1}};
    });
    lanes_.push_back(std::move(lane));
  }
  void StartDriver() {
    std::vector<railsketch::autoplay::Lane> lanes;
    for (const PathTable& l : lanes_) lanes.push_back({&l, 2.0f});
    driver_.Setup(route_, /*goalDistance=*/380, /*endDistance=*/400, model_, lanes, 4);
  }

  struct Outcome {
    bool passed = false;       // the head got past x = 300
    bool touched = false;      // a car of the train overlapped a car or an obstacle
    bool stoodOnLane = false;  // the train stood still across a road
    bool braked = false;       // it let go while moving, before the goal
    bool cornered = false;     // it was ever left without a safe choice
    double lowestHead = 0;
  };

  // The engine's frames (of 1/60 s unless said): the driver decides before each; the frame
  // runs the physics steps that fall into it (five in six frames at 60 a second, two or
  // three at 20), moving the train by the decision, then the cars drive the frame's time
  // (or, moved per step, drive along with each step).
  Outcome Run(std::vector<CarState> cars, const std::vector<StandingObstacle>& standing, int frames,
              bool alwaysHold = false, double frame = kFrame) {
    Outcome out;
    double head = 36, v = 0, time = 0, fixedTime = 0;
    auto drive = [](CarState& car, double seconds) {
      car.distance += car.speed * seconds;
      if (car.wrap == LaneWrap::Loop) car.distance = std::fmod(car.distance + 200, 200.0);
    };
    for (int f = 0; f < frames && !out.passed; ++f) {
      const StepClock clock{fixedTime, time, frame};
      const bool hold = alwaysHold || driver_.Decide(head, v, cars, standing, clock);
      if (!alwaysHold && driver_.LastReason() == TrainDriver::Reason::LeastBad) out.cornered = true;
      if (!hold && v > 0) out.braked = true;
      time += frame;
      while (fixedTime + kStep <= time + 1e-9) {
        fixedTime += kStep;
        for (CarState& car : cars)
          if (car.perStep) drive(car, kStep);
        if (hold) {
          v = std::min(model_.maxSpeed, v + model_.accelerationPerStep);
          head += v;
        } else {
          v -= model_.decelerationPerStep;
          if (v < model_.stopSpeed)
            v = 0;
          else
            head += v;
        }
        Check(head, v, cars, standing, out);
      }
      for (CarState& car : cars)
        if (!car.perStep) drive(car, frame);
      out.passed = head > 300;
      out.lowestHead = head;
    }
    return out;
  }
  // Where the train's cars (x +-4, z +-2 along the route) meet the cars and obstacles.
  void Check(double head, double v, const std::vector<CarState>& cars,
             const std::vector<StandingObstacle>& standing, Outcome& out) const {
    for (const double offset : model_.carOffsets) {
      const float x = static_cast<float>(head + offset);
      for (const CarState& car : cars) {
        const Vec2 c = lanes_[static_cast<size_t>(car.lane)].At(car.distance).position;
        if (std::abs(c.x - x) < 4 + 2 && std::abs(c.y) < 2 + 4) out.touched = true;
        if (v == 0 && std::abs(c.x - x) < 4 + 2) out.stoodOnLane = true;
      }
      for (const StandingObstacle& o : standing)
        if (std::abs(o.center.x - x) < 4 + o.radius && std::abs(o.center.y) < 2 + o.radius)
          out.touched = true;
    }
  }

  PathTable route_;
  std::vector<PathTable> lanes_;
  TrainModel model_;
  TrainDriver driver_;
};

TEST_F(TrainDriverTest, WaitsBeforeCrossingsThatWillNotBeClearAndNeverStandsOnARoad) {
  AddRoadAcross(150);
  AddRoadAcross(230);
  StartDriver();
  // Timed so that a train held from the start meets each car on its crossing: the slow car
  // reaches the first road's middle when the train's head does (about 1.5 s), the fast one
  // the second's (about 2.1 s). Shifting the cars by fractions of a frame moves every
  // decision across the frames without steps.
  for (const double shift : {0.0, 0.1, 0.23, 0.37, 0.5, 0.71, 0.9}) {
    SCOPED_TRACE(shift);
    std::vector<CarState> cars(2);
    cars[0] = {0, 100 - 30 * (1.55 + shift * kFrame), 30, LaneWrap::Loop, 4, 2};
    cars[1] = {1, 100 + 55 * (2.1 + shift * kFrame), -55, LaneWrap::Loop, 4, 2};
    ASSERT_TRUE(Run(cars, {}, 3000, /*alwaysHold=*/true).touched) << "the traffic is a threat";
    const Outcome out = Run(cars, {}, 3000);
    EXPECT_TRUE(out.passed);
    EXPECT_FALSE(out.touched);
    EXPECT_FALSE(out.stoodOnLane);
    EXPECT_FALSE(out.cornered) << "a plan found safe stayed safe";
    EXPECT_TRUE(out.braked);
  }
}

// A slow phone: the finger holds or lets go only between frames, for all the steps of a
// frame, and cars may move once a frame or with every step. The same traffic as above.
TEST_F(TrainDriverTest, WaitsSafelyAtAnyFrameRateWithCarsMovedPerFrameOrPerStep) {
  AddRoadAcross(150);
  AddRoadAcross(230);
  StartDriver();
  struct Case {
    double frame;
    bool perStep;
  };
  for (const Case c : {Case{1 / 60.0, false}, Case{1 / 60.0, true}, Case{1 / 30.0, false},
                       Case{1 / 30.0, true}, Case{1 / 20.0, false}, Case{1 / 20.0, true}}) {
    for (const double shift : {0.0, 0.3, 0.6}) {
      SCOPED_TRACE(testing::Message() << "frame " << c.frame << " per step " << c.perStep
                                      << " shift " << shift);
      std::vector<CarState> cars(2);
      cars[0] = {0, 100 - 30 * (1.55 + shift * c.frame), 30, LaneWrap::Loop, 4, 2, c.perStep};
      cars[1] = {1, 100 + 55 * (2.1 + shift * c.frame), -55, LaneWrap::Loop, 4, 2, c.perStep};
      ASSERT_TRUE(Run(cars, {}, 3000, /*alwaysHold=*/true, c.frame).touched);
      const Outcome out = Run(cars, {}, 3000, false, c.frame);
      EXPECT_TRUE(out.passed);
      EXPECT_FALSE(out.touched);
      EXPECT_FALSE(out.stoodOnLane);
      EXPECT_FALSE(out.cornered) << "a plan found safe stayed safe";
    }
  }
}

// The driver looks for cars only near their lanes; a lane tabled far more coarsely than the
// route (no entry within a car's reach of the route, though the cars drive across it) is
// still near where it crosses.
TEST_F(TrainDriverTest, SeesCarsBetweenTheEntriesOfACoarselyTabledLane) {
  AddRoadAcross(150, /*spacing=*/40);  // entries at z = -100, -60, -20, 20, ...: 20 off the route
  StartDriver();
  std::vector<CarState> cars(1);
  cars[0] = {0, 100 - 30 * 1.55, 30, LaneWrap::Loop, 4, 2};
  ASSERT_TRUE(Run(cars, {}, 3000, /*alwaysHold=*/true).touched) << "the traffic is a threat";
  const Outcome out = Run(cars, {}, 3000);
  EXPECT_TRUE(out.passed);
  EXPECT_FALSE(out.touched);
  EXPECT_TRUE(out.braked);
}

TEST_F(TrainDriverTest, GoesAtOnceWhenTheWayIsClearAndStopsShortOfWhatStandsOnTheRoute) {
  AddRoadAcross(150);
  StartDriver();
  // The car has just passed the crossing and drives away.
  const Outcome clear = Run({{0, 120, 30, LaneWrap::Clamp, 4, 2}}, {}, 600);
  EXPECT_TRUE(clear.passed);
  EXPECT_FALSE(clear.braked);

  // A wreck on the route at x = 200: the train stops short of it and stays there.
  const Outcome blocked = Run({}, {{{200, 0}, 4.5f}}, 1500);
  EXPECT_FALSE(blocked.passed);
  EXPECT_FALSE(blocked.touched);
  EXPECT_GT(blocked.lowestHead, 150) << "it came up close before stopping";
}

TEST_F(TrainDriverTest, LeavesARoadItStandsOnBeforeTheCarComes) {
  // The road runs under the standing train's last car.
  AddRoadAcross(18);
  StartDriver();
  const std::vector<CarState> cars{{0, 0, 30, LaneWrap::Clamp, 4, 2}};  // arrives in ~3 s
  EXPECT_TRUE(driver_.Decide(36, 0, cars, {}));
  EXPECT_NE(driver_.LastReason(), TrainDriver::Reason::Brake);
  const Outcome out = Run(cars, {}, 600);
  EXPECT_TRUE(out.passed);
  EXPECT_FALSE(out.touched);
}

}  // namespace
