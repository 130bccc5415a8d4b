// Crossings found on hand-made routes and roads, and the time margins measured from
// hand-made frames of a train and cars passing them.
#include "app/Autoplay/CrossingWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vec2;
using railsketch::autoplay::CarState;
using railsketch::autoplay::CrossingWatch;
using railsketch::autoplay::GroundPose;
using railsketch::autoplay::PathTable;

// A straight line of poses from `a` to `b`.
PathTable Line(Vec2 a, Vec2 b, double spacing) {
  PathTable table;
  const Vec2 dir = glm::normalize(b - a);
  table.Build(glm::distance(a, b), spacing, [a, dir](double d) {
    return GroundPose{a + dir * static_cast<float>(d), dir};
  });
  return table;
}

TEST(CrossingWatchTest, CountsEachPassageOverARoadOnceWhateverItsLanes) {
  // The route runs along x from 0 to 400 (z = 0).
  const PathTable route = Line({0, 0}, {400, 0}, 0.5);
  struct Case {
    const char* what;
    std::vector<PathTable> lanes;
    std::vector<int> roads;
    int crossings;
  };
  std::vector<Case> cases;
  cases.push_back({"one lane across", {}, {0}, 1});
  cases.back().lanes.push_back(Line({150, -100}, {150, 100}, 1));
  cases.push_back({"two lanes of one road", {}, {0, 0}, 1});
  cases.back().lanes.push_back(Line({145, -100}, {145, 100}, 1));
  cases.back().lanes.push_back(Line({155, 100}, {155, -100}, 1));
  cases.push_back({"two roads", {}, {0, 1}, 2});
  cases.back().lanes.push_back(Line({100, -100}, {100, 100}, 1));
  cases.back().lanes.push_back(Line({250, 100}, {250, -100}, 1));
  cases.push_back({"a road beside the route", {}, {0}, 0});
  cases.back().lanes.push_back(Line({0, 16}, {400, 16}, 1));
  // A road that comes down beside the route, turns across it and back: two passages.
  cases.push_back({"a road crossed twice", {}, {0, 0}, 2});
  cases.back().lanes.push_back(Line({120, 100}, {120, -50}, 1));
  cases.back().lanes.push_back(Line({200, -50}, {200, 100}, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const PathTable*> lanes;
    for (const PathTable& lane : c.lanes) lanes.push_back(&lane);
    CrossingWatch watch;
    watch.Setup(route, lanes, c.roads, 5.5f);
    EXPECT_EQ(watch.Count(), c.crossings);
    EXPECT_LT(watch.SmallestMargin(), 0) << "nothing measured yet";
  }
}

// One road across the route at x = 150, cars driving up it (+z) at 30 a second; the train's
// three cars 20 units from front to rear, driving along x at 60 a second.
class CrossingMarginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    route_ = Line({0, 0}, {400, 0}, 0.5);
    lane_ = Line({150, -100}, {150, 100}, 1);
    const PathTable* lanes[] = {&lane_};
    const int roads[] = {0};
    watch_.Setup(route_, lanes, roads, 5.5f);
  }
  // Frames of 1/60 s from 0 to `until` seconds: the train's front is at `front0` at time 0,
  // each car is at lane distance `start` at time 0.
  void Play(double front0, const std::vector<double>& starts, double until) {
    std::vector<CarState> cars;
    for (double t = 0; t <= until; t += 1 / 60.0) {
      cars.clear();
      for (const double start : starts) {
        CarState car;
        car.distance = start + 30 * t;
        car.speed = 30;
        cars.push_back(car);
      }
      const double front = front0 + 60 * t;
      watch_.Observe(t, front, front - 20, cars);
    }
  }

  PathTable route_, lane_;
  CrossingWatch watch_;
};

TEST_F(CrossingMarginTest, MeasuresTheTimeFromTheLastCarAndToTheNextOne) {
  // The lane's entries (1 apart) within reach of the route: lane distance 95 to 105; the
  // route's within reach of the lane: x in [144.5, 155.5]. A car is last on the crossing at
  // (105 - 90) / 30 = 0.5 s; the train's front enters at (144.5 - 100) / 60 = 0.74 s, seen
  // in the frame at 0.75 s: 0.25 s. The rear leaves at (155.5 + 20 - 100) / 60 = 1.26 s and
  // the next car, 60 units behind, arrives at (95 - 30) / 30 = 2.17 s.
  Play(100, {90, 30}, 3);
  EXPECT_NEAR(watch_.SmallestMargin(), 0.25, 1 / 60.0);
}

TEST_F(CrossingMarginTest, ATrainAndACarOnTheCrossingTogetherHaveNoMargin) {
  Play(100, {70}, 3);  // the car is on the crossing from 0.82 s to 1.18 s, so is the train
  EXPECT_EQ(watch_.SmallestMargin(), 0);
}

TEST_F(CrossingMarginTest, NoCarNearTheCrossingMeasuresNothing) {
  Play(100, {-400}, 3);
  EXPECT_LT(watch_.SmallestMargin(), 0);
}

}  // namespace
