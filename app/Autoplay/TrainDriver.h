#pragma once
// Decides once a frame whether the finger holds (the train speeds up) or lets go (it
// brakes), by simulating the train's own speed model and every moving car's drive along its
// lane over the next three seconds, physics step by physics step.
//
// A trajectory is safe when no car of the train comes near a moving car or a standing
// obstacle on it, and, should the train come to a stand on it, that it stands off every
// lane a car is driving (a stand on a road only waits for the next car). The train holds
// when holding on for good is safe, or when holding now still leaves a safe way to stop
// later (hold k more steps, then brake: some k); otherwise it brakes when braking is safe;
// when nothing is safe it takes whichever meets trouble later. Because the plan checked
// in one frame is still open in the next, a train that held never loses its way to stop.
// Past the goal the train runs on by itself and the simulation follows suit.
// A frame's decision is cheap: a car's predicted box is worked out only at steps where some
// car of the train runs near its lane (Setup measures how near each route entry comes to
// every lane), and the escape plans start from the hold-on trajectory's state where they
// leave it, since up to there they are the same trajectory and it was clear.
// Setup allocates; Decide allocates nothing.
#include <array>
#include <span>
#include <vector>

#include "app/Autoplay/PathTable.h"
#include "engine/core/Math.h"

namespace railsketch::autoplay {

// The train's speed model in route units per physics step.
struct TrainModel {
  double accelerationPerStep = 0.04;
  double decelerationPerStep = 0.12;
  double maxSpeed = 2;
  double stopSpeed = 0.001;
  // The least speed of the final run after the goal.
  double autoSpeed = 1;
  double stepSeconds = 0.02;
  // Each car's place relative to the head, along the route (0, -10, -20).
  std::vector<double> carOffsets{0, -10, -20};
  float halfLength = 4;
  float halfWidth = 2;
  // Room added around each car of the train when it is checked against the traffic.
  float margin = 1.5f;
};

enum class LaneWrap { Clamp, Loop, PingPong };

// A car driving now: where on which lane, and how.
struct CarState {
  int lane = 0;         // index into the lanes given to Setup
  double distance = 0;  // along the lane
  double speed = 0;     // units per second along the lane; negative going backward
  LaneWrap wrap = LaneWrap::Clamp;
  float halfLength = 4;
  float halfWidth = 2;
  // Moved in each physics step rather than once a frame.
  bool perStep = false;
};

// When the coming physics steps happen relative to the cars' moves. Cars moved per frame
// move on each frame's update, after that frame's physics steps; a step falls in the first
// frame whose time reaches it. Cars moved per step move with every step, as the train does. With these the prediction of one frame agrees with the next one's, so a
// plan found safe stays safe while it is followed.
struct StepClock {
  double fixedTime = 0;        // time of the last physics step
  double time = 0;             // time of the last frame (where the cars are now)
  double frameSeconds = 0.02;  // length of the coming frames
};

// A lane cars drive along, and half the width of the widest car on it.
struct Lane {
  const PathTable* path = nullptr;
  float carHalfWidth = 2;
};

// Something standing still that the train must not touch.
struct StandingObstacle {
  engine::Vec2 center{0, 0};
  float radius = 0;
};

class TrainDriver {
 public:
  static constexpr int kHorizonSteps = 150;
  // Added around the cars on the roads (the train's own room is TrainModel::margin).
  static constexpr float kCarMargin = 0.5f;
  // Room kept between a car of the train (without its margin) and a standing obstacle's
  // circle. The route planner keeps more than this, so a route it drew is never refused.
  static constexpr float kStandingMargin = 0.5f;
  // Room beyond the moving-car test that a train standing beside a lane keeps.
  static constexpr float kLaneSlack = 0.5f;

  enum class Reason { Commit, Escape, Brake, LeastBad };

  // `route` and every lane's path must outlive the driver's use. The goal is where the final
  // run takes over; past `endDistance` the play is over.
  void Setup(const PathTable& route, double goalDistance, double endDistance,
             const TrainModel& model, const std::vector<Lane>& lanes, size_t maxCars);
  bool Ready() const { return route_ != nullptr; }

  // True to hold. `head` and `velocity` are the train system's position and speed now.
  bool Decide(double head, double velocity, std::span<const CarState> cars,
              std::span<const StandingObstacle> obstacles, const StepClock& clock = {});
  Reason LastReason() const { return reason_; }
  // Whether a train whose head stands at `head` is on the lane of a moving car.
  bool StandsOnLane(double head, std::span<const CarState> cars) const;

 private:
  struct Box {
    engine::Vec2 center, forward;
    float halfLength, halfWidth;
  };
  static bool Overlap(const Box& a, const Box& b);
  static float Distance(const Box& box, engine::Vec2 point);
  Box TrainBox(double distance) const;
  double CarDistanceAt(const CarState& car, double seconds) const;
  // Car c's predicted box at step k, worked out on first use in a decision.
  const Box& CarBox(std::span<const CarState> cars, size_t c, int k) const;
  // The train and its speed after a step of the simulation.
  struct SimState {
    double p = 0, v = 0, autoSpeed = 0;
    bool goal = false;
  };
  // The last step of the frame that step `step` falls in (steps 1-based, as in Decide).
  int HoldThroughFrameOf(int step) const;
  // The first step of trouble along "hold for `holdSteps` steps, then brake", or -1. With
  // `fromStep` > 0 the simulation takes up the hold-on trajectory (recorded by the call with
  // holdSteps INT_MAX) after that step: only right when that trajectory was clear up to
  // there and fromStep <= holdSteps.
  int FirstConflict(double head, double velocity, int holdSteps, std::span<const CarState> cars,
                    std::span<const StandingObstacle> obstacles, int fromStep = 0) const;

  const PathTable* route_ = nullptr;
  double goalDistance_ = 0;
  double endDistance_ = 0;
  TrainModel model_;
  std::vector<Lane> lanes_;
  // onLane_[lane][i]: a train car at route entry i comes nearer to that lane's line than a
  // car driving on it could pass without touching the train's margin (plus room): the
  // standing test is never looser than the test against the moving cars themselves.
  std::vector<std::vector<unsigned char>> onLane_;
  // laneNear_[lane][i]: a lower bound of the distance between any point of the route between
  // entries i and i + 1 and any point of that lane; a car there cannot touch a train car whose
  // centre lies on that stretch when the bound exceeds their boxes' reach.
  std::vector<std::vector<float>> laneNear_;
  // Predicted boxes of the cars: car c at step k (1-based) is carBoxes_[c * kHorizonSteps + k - 1],
  // valid in this decision when carBoxReady_ says so.
  mutable std::vector<Box> carBoxes_;
  mutable std::vector<unsigned char> carBoxReady_;
  // Each car's reach to a train car: the sum of both boxes' half sizes.
  std::vector<float> carReach_;
  // The hold-on trajectory of this decision, after each step (index 0: now).
  mutable std::array<SimState, kHorizonSteps + 1> holdOnPath_{};
  // stepFrame_[k]: the frame from now (1 = the coming one) that physics step k falls in.
  std::array<int, kHorizonSteps + 1> stepFrame_{};
  double frameSeconds_ = 0.02;
  Reason reason_ = Reason::Brake;
};

}  // namespace railsketch::autoplay
