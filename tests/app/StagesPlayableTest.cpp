// Every shipped stage can be cleared the way a person clears it: a hand-drawn route (its
// corners rounded so the curves stay gentle) through the waiting passengers to the
// destination, then holding to drive and letting go before a crossing that a car will reach
// while the train is on it. The driver looks at the cars as a player looks at the screen: it
// extrapolates each car along its road and the train along its route, and holds only while
// holding, or holding one step more and then braking, keeps the whole train clear of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "game/Car.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using engine::Vec3;
using engine::spline::SplineComputer;
using engine::spline::SplineFollower;

const std::string kMoveTutorial = "GameSystem#MoveTutorialState";

// A corner of the hand-drawn route, on the ground. A passenger's corner is passed exactly
// (not rounded), so the train's car runs through the passenger.
struct Waypoint {
  float x;
  float z;
  bool passenger = false;
};
Waypoint Passenger(float x, float z) { return {x, z, true}; }

// The polyline with each ordinary corner replaced by a curve of about `radius`, never using
// more than 45% of either side, so a passenger in the middle of a side stays on it.
std::vector<Vec3> Rounded(const std::vector<Waypoint>& corners, float radius = 15.0f) {
  auto at = [&](size_t i) { return Vec3(corners[i].x, 0, corners[i].z); };
  std::vector<Vec3> out{at(0)};
  for (size_t i = 1; i + 1 < corners.size(); ++i) {
    const Vec3 a = at(i - 1), b = at(i), c = at(i + 1);
    const Vec3 in = glm::normalize(b - a), outDir = glm::normalize(c - b);
    const float turn = std::acos(std::clamp(glm::dot(in, outDir), -1.0f, 1.0f));
    if (corners[i].passenger || turn < 1e-3f) {
      out.push_back(b);
      continue;
    }
    const float cut = std::min(
        {radius * std::tan(turn / 2), 0.45f * glm::distance(a, b), 0.45f * glm::distance(b, c)});
    const Vec3 p0 = b - in * cut, p1 = b + outDir * cut;
    const int steps = std::max(2, static_cast<int>(std::ceil(2 * cut / 3)));
    for (int k = 0; k <= steps; ++k) {
      const float s = static_cast<float>(k) / static_cast<float>(steps);
      out.push_back((1 - s) * (1 - s) * p0 + 2 * (1 - s) * s * b + s * s * p1);
    }
  }
  out.push_back(at(corners.size() - 1));
  return out;
}

// Decides, frame by frame, whether to hold the pointer.
class CrossingDriver {
 public:
  explicit CrossingDriver(GameplayHarness& h) : h_(h) {
    for (engine::GameObject* root : h.stage().gameObject().scene()->rootObjects())
      if (Game::Car* car = root->getComponent<Game::Car>()) cars_.push_back(car);
  }

  bool ShouldHold() {
    Refresh();
    return Clear(/*holdThroughout=*/true, kGoSteps) || Clear(/*holdThroughout=*/false, kStopSteps);
  }

 private:
  // Fixed steps looked ahead: going on at full hold, and stopping (one step held, then
  // braking and standing) for long enough to see the next car come.
  static constexpr int kGoSteps = 75;
  static constexpr int kStopSteps = 125;
  // Closer than this (car centres on the ground) counts as a crash: two 8 x 4 bodies at any
  // angle, with some room.
  static constexpr float kClash = 10.0f;

  struct Track {
    const SplineComputer* road;
    double at;        // distance along the road now
    double velocity;  // signed, units per second
    double length;
    bool loop;
    engine::Vec2 offset;
  };

  void Refresh() {
    tracks_.clear();
    for (Game::Car* car : cars_) {
      const SplineFollower* f = car->Follower();
      const SplineComputer* road = f ? f->spline() : nullptr;
      if (!road || !f->follow()) continue;
      const double sign = f->direction() == engine::spline::SplineDirection::Forward ? 1 : -1;
      tracks_.push_back({road, road->DistanceAtPercent(f->percent()), sign * f->followSpeed(),
                         road->CalculateLength(), f->wrapMode() == SplineFollower::WrapMode::Loop,
                         f->motionOffset()});
    }
  }

  static Vec3 CarAt(const Track& t, double seconds) {
    double d = t.at + t.velocity * seconds;
    if (t.loop) {
      d = std::fmod(d, t.length);
      if (d < 0) d += t.length;
    }
    const engine::spline::SplineSample s = t.road->EvaluateAtDistance(d);
    return s.position + s.right * t.offset.x + s.up * t.offset.y;
  }

  bool Clear(bool holdThroughout, int steps) const {
    const Game::TrainSystem& train = h_.train();
    const SplineComputer* route = train.Trains().front()->Spline();
    const double dt = 0.02;
    const double length = route->CalculateLength();
    double position = train.Position();
    double velocity = train.Velocity();
    for (int k = 1; k <= steps; ++k) {
      if (holdThroughout || k == 1) {
        velocity = std::min(train.VelocityMax(), velocity + Game::TrainSystem::kAcceleration * dt);
        position += velocity;
      } else {
        velocity -= Game::TrainSystem::kDeceleration * dt;
        if (velocity < Game::TrainSystem::kStopSpeed)
          velocity = 0;
        else
          position += velocity;
      }
      for (size_t i = 0; i < train.Trains().size(); ++i) {
        const double along =
            std::clamp(position - train.TrainDistance() * static_cast<double>(i), 0.0, length);
        const Vec3 p = route->EvaluateAtDistance(along).position;
        for (const Track& t : tracks_) {
          const Vec3 c = CarAt(t, k * dt);
          if (std::hypot(p.x - c.x, p.z - c.z) < kClash) return false;
        }
      }
    }
    return true;
  }

  GameplayHarness& h_;
  std::vector<Game::Car*> cars_;
  std::vector<Track> tracks_;
};

struct StagePlay {
  const char* scene;
  std::vector<Waypoint> route;  // from the start platform's far rail point
  size_t passengers;            // waiting passengers the route picks up
  bool cars = false;            // played a second time, later, to meet the cars elsewhere
  int delayFrames = 0;          // how long the player looks before drawing
};

// Routes as a person would draw them; each ends well inside the destination's completion
// reach, so the last sampled point completes it.
const std::vector<StagePlay> kPlays = {
    {"Stage1", {{18, 15.5f}, {28, 15.5f}, {28, 170}, {-30, 228}, {-10, 228}}, 0},
    {"Stage2", {{-4, 15.5f}, {6, 15.5f}, {12, 70}, {32, 90}, {32, 188}, {-8, 228}, {12, 228}}, 0},
    {"Stage3", {{-6, 15.5f}, {4, 15.5f}, {10, 28}, {10, 42}, Passenger(34, 66), {10, 72}, Passenger(-26, 108), {-20, 132}, {-6, 146}, {20, 146}}, 2},
    {"Stage4", {{18, 15.5f}, {28, 15.5f}, {28, 170}, {-30, 228}, {-10, 228}}, 0, true},
    {"Stage5", {{0, 15.5f}, {-10, 15.5f}, {-14, 46}, {-20, 54}, {-20, 198}, {-50, 228}, {-30, 228}}, 0},
    {"Stage6", {{-20, 99.5f}, {-10, 99.5f}, {-12, 184}, {-8, 188}, {8, 188}, {12, 184}, {12, 98}, {22, 88}, {28, 100}}, 0},
    {"Stage7", {{4, 221.5f}, {14, 221.5f}, {8, 166}, Passenger(-32, 126), {-32, 38}, {-16, 22}, {4, 22}}, 1, true},
    {"Stage8", {{-8, 15.5f}, {2, 15.5f}, {-6, 44}, {-6, 90}, {10, 108}, {10, 214}, {-4, 228}, {16, 228}}, 0, true},
    {"Stage9", {{18, 15.5f}, {28, 15.5f}, {28, 20}, {14, 28}, {-22, 64}, {-22, 88}, Passenger(-40, 106), {-26, 112}, {26, 164}, {28, 216}, {40, 228}, {20, 228}}, 1, true},
    {"Stage10", {{-8, 15.5f}, {2, 15.5f}, {2, 150}, {-4, 156}, {16, 156}}, 0, true},
    {"Stage11", {{18, 15.5f}, {28, 15.5f}, {28, 82}, Passenger(12, 97), {-18, 102}, {-24, 108}, {-24, 150}, Passenger(-12, 161), {18, 166}, {24, 172}, {24, 206}, Passenger(34, 216), {-28, 216}, {-22, 228}}, 3},
    {"Stage12", {{28, 15.5f}, {38, 15.5f}, {38, 110}, {6, 142}, {6, 190}, {-32, 228}, {-12, 228}}, 0, true},
    {"Stage13", {{-4, 15.5f}, {-14, 15.5f}, {-14, 216}, {-26, 228}, {0, 228}}, 0, true},
    {"Stage14", {{2, 221.5f}, {12, 221.5f}, {22, 194}, {22, 104}, {6, 88}, {6, 46}, {-16, 22}, {4, 22}}, 0, true},
    {"Stage15", {{6, 15.5f}, {-4, 15.5f}, {-20, 34}, {-20, 94}, Passenger(-36, 110), {-24, 104}, {-8, 104}, {2, 94}, {38, 94}, {44, 100}, Passenger(46, 112), {46, 182}, Passenger(36, 192), {30, 206}, {8, 228}, {-12, 228}}, 3, true},
};

// Every stage once; those with cars a second time with the player 1.5 s slower to start, so
// the train meets the cars at other times.
std::vector<StagePlay> Plays() {
  std::vector<StagePlay> plays = kPlays;
  for (const StagePlay& play : kPlays)
    if (play.cars) {
      plays.push_back(play);
      plays.back().delayFrames = 90;
    }
  return plays;
}

std::string PlayName(const StagePlay& play) {
  return std::string(play.scene) + (play.delayFrames > 0 ? "_Later" : "");
}

void PrintTo(const StagePlay& play, std::ostream* os) { *os << PlayName(play); }

class StagesPlayableTest : public ::testing::TestWithParam<StagePlay> {};

TEST_P(StagesPlayableTest, AHandDrawnRouteAndHoldingAtTheRightTimesClearTheStage) {
  const StagePlay& play = GetParam();
  GameplayHarness h(play.scene);
  h.RunFrames(1 + play.delayFrames);
  const auto [first, farEnd] = h.stage().StationStart()->StationSplinePositions();
  ASSERT_LT(std::hypot(farEnd.x - play.route.front().x, farEnd.z - play.route.front().z), 0.5f)
      << "the route starts at the platform's far end";

  h.Stroke(Rounded(play.route));
  ASSERT_TRUE(h.drawer().Complete()) << "the route stalled at " << h.drawer().LinePoints().back().x
                                     << ", " << h.drawer().LinePoints().back().z;
  ASSERT_GT(h.RunUntilState(kMoveTutorial, 240), 0);

  CrossingDriver driver(h);
  bool holding = false;
  int frames = 0;
  for (; frames < 3000 && h.successes == 0 && h.failures == 0; ++frames) {
    const bool hold = !h.train().IsReachDestStation() && driver.ShouldHold();
    if (hold && !holding) h.Press();
    if (!hold && holding) h.Release();
    holding = hold;
    h.RunFrames(1);
  }
  EXPECT_EQ(h.failures, 0) << "crashed";
  ASSERT_EQ(h.successes, 1) << "not cleared within " << frames << " frames";
  EXPECT_EQ(h.game().Peoples().size(), 10 + play.passengers) << "every waiting passenger rode";
}

INSTANTIATE_TEST_SUITE_P(ShippedStages, StagesPlayableTest, ::testing::ValuesIn(Plays()),
                         [](const ::testing::TestParamInfo<StagePlay>& info) {
                           return PlayName(info.param);
                         });

}  // namespace
