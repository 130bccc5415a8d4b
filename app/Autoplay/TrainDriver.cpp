/*
 * Chooses between holding and letting go by running the train forward through trial plans and
 * asking at which step each first meets trouble. Setup turns the route and lanes into per-entry
 * tables: where a standing train blocks a lane, and how near the lane passes. Decide first
 * refreshes the step-to-frame table, the car reaches and the box flags, which FirstConflict and
 * CarBox then read. The endless-hold run must come first, because it records the states from which
 * the escape plans resume. The box tests rest on two geometric helpers, Overlap and Distance.
 */
#include "app/Autoplay/TrainDriver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace railsketch::autoplay {

namespace {

// Escape plans tried: hold this many more steps, then brake.
constexpr int kEscapeHolds[] = {1, 2, 4, 7, 11, 16, 23, 32, 45, 60, 80, 105, 130};

// The direction turned a quarter circle counter-clockwise; it keeps its length, so a unit forward
// gives a unit side axis.
engine::Vec2 Side(engine::Vec2 forward) { return {-forward.y, forward.x}; }

}  // namespace

// Separating axis test: two rectangles are apart exactly when their projections are apart on one
// of the four side directions. Both forwards must be unit vectors. Boxes that just touch count as
// overlapping.
bool TrainDriver::Overlap(const Box& a, const Box& b) {
  const engine::Vec2 d = b.center - a.center;
  // Half length plus half width is never less than the distance from centre to corner, so this
  // cheap test cannot reject boxes that touch. Decide builds carReach_ from the same sum and must
  // stay in step with it.
  const float reach = a.halfLength + a.halfWidth + b.halfLength + b.halfWidth;
  if (glm::dot(d, d) > reach * reach) return false;
  const engine::Vec2 axes[4] = {a.forward, Side(a.forward), b.forward, Side(b.forward)};
  for (const engine::Vec2& axis : axes) {
    const float ra = a.halfLength * std::abs(glm::dot(a.forward, axis)) +
                     a.halfWidth * std::abs(glm::dot(Side(a.forward), axis));
    const float rb = b.halfLength * std::abs(glm::dot(b.forward, axis)) +
                     b.halfWidth * std::abs(glm::dot(Side(b.forward), axis));
    if (std::abs(glm::dot(d, axis)) > ra + rb) return false;
  }
  return true;
}

// Works in the box's own frame, folded into one quadrant by the absolute values; a point inside
// the box gives 0.
float TrainDriver::Distance(const Box& box, engine::Vec2 point) {
  const engine::Vec2 d = point - box.center;
  const float along = std::max(0.0f, std::abs(glm::dot(d, box.forward)) - box.halfLength);
  const float across = std::max(0.0f, std::abs(glm::dot(d, Side(box.forward))) - box.halfWidth);
  return std::sqrt(along * along + across * across);
}

TrainDriver::Box TrainDriver::TrainBox(double distance) const {
  const GroundPose pose = route_->At(distance);
  return {pose.position, pose.forward, model_.halfLength + model_.margin,
          model_.halfWidth + model_.margin};
}

void TrainDriver::Setup(const PathTable& route, double goalDistance, double endDistance,
                        const TrainModel& model, const std::vector<Lane>& lanes, size_t maxCars) {
  route_ = &route;
  goalDistance_ = goalDistance;
  endDistance_ = endDistance;
  model_ = model;
  lanes_ = lanes;
  // One block of kHorizonSteps boxes per car. Decide reads the number of cars it may handle back
  // from this size.
  carBoxes_.assign(std::max<size_t>(1, maxCars) * kHorizonSteps, Box{});
  onLane_.assign(lanes_.size(), {});
  const std::vector<GroundPose>& poses = route.Poses();
  for (size_t l = 0; l < lanes_.size(); ++l) {
    std::vector<unsigned char>& flags = onLane_[l];
    flags.assign(poses.size(), 0);
    if (!lanes_[l].path) continue;
    // With a car half width of 2 and the default margin this is 2 + 0.5 + 1.5 + 0.5 = 4.5. The
    // margin is counted here, so the box below is the bare car without it.
    const float corridor = lanes_[l].carHalfWidth + kCarMargin + model_.margin + kLaneSlack;
    for (size_t i = 0; i < poses.size(); ++i) {
      const Box box{poses[i].position, poses[i].forward, model_.halfLength, model_.halfWidth};
      for (const GroundPose& lanePose : lanes_[l].path->Poses())
        if (Distance(box, lanePose.position) <= corridor) {
          flags[i] = 1;
          break;
        }
    }
  }
  // How near each stretch of the route comes to each lane. A point between two entries lies
  // within half their chord of one of them, on the route as on the lane.
  const auto longestChord = [](const std::vector<GroundPose>& p) {
    float longest = 0;
    for (size_t i = 1; i < p.size(); ++i)
      longest = std::max(longest, glm::distance(p[i - 1].position, p[i].position));
    return longest;
  };
  const float routeChord = longestChord(poses);
  laneNear_.assign(lanes_.size(), {});
  std::vector<float> nearest(poses.size());
  for (size_t l = 0; l < lanes_.size(); ++l) {
    std::vector<float>& bound = laneNear_[l];
    bound.assign(poses.size(), 0.0f);  // no lane path: always near
    if (!lanes_[l].path || lanes_[l].path->Empty()) continue;
    const std::vector<GroundPose>& lanePoses = lanes_[l].path->Poses();
    for (size_t i = 0; i < poses.size(); ++i) {
      float best2 = std::numeric_limits<float>::infinity();
      for (const GroundPose& lanePose : lanePoses) {
        const engine::Vec2 d = lanePose.position - poses[i].position;
        best2 = std::min(best2, glm::dot(d, d));
      }
      nearest[i] = std::sqrt(best2);
    }
    // Chords of 0.5 on the route and 1.0 on the lane give a slack of 0.75; entries 10 and 9.6 away
    // from the lane then yield a bound of 8.85.
    const float slack = (routeChord + longestChord(lanePoses)) * 0.5f;
    for (size_t i = 0; i < poses.size(); ++i)
      bound[i] = std::min(nearest[i], nearest[std::min(i + 1, poses.size() - 1)]) - slack;
  }
  carBoxReady_.assign(carBoxes_.size(), 0);
  carReach_.assign(std::max<size_t>(1, maxCars), 0.0f);
}

const TrainDriver::Box& TrainDriver::CarBox(std::span<const CarState> cars, size_t c,
                                            int k) const {
  // Steps count from 1 but slots from 0: car 2 at step 1 is slot 300.
  const size_t at = c * kHorizonSteps + static_cast<size_t>(k) - 1;
  Box& box = carBoxes_[at];
  if (carBoxReady_[at]) return box;
  carBoxReady_[at] = 1;
  const CarState& car = cars[c];
  const PathTable* lane = lanes_[static_cast<size_t>(car.lane)].path;
  // A car moved per frame has not yet moved during the first frame, so a step in frame 3 sees it
  // two frames further on.
  const double seconds = car.perStep
                             ? k * model_.stepSeconds
                             : (stepFrame_[static_cast<size_t>(k)] - 1) * frameSeconds_;
  const GroundPose pose = lane->At(CarDistanceAt(car, seconds));
  box = {pose.position, pose.forward, car.halfLength + kCarMargin, car.halfWidth + kCarMargin};
  return box;
}

double TrainDriver::CarDistanceAt(const CarState& car, double seconds) const {
  const PathTable* lane = lanes_[static_cast<size_t>(car.lane)].path;
  const double length = lane->Length();
  double d = car.distance + car.speed * seconds;
  // A lane without length has one place only, and fmod by zero below would give NaN.
  if (length <= 0) return 0;
  switch (car.wrap) {
    case LaneWrap::Clamp:
      return std::clamp(d, 0.0, length);
    case LaneWrap::Loop:
      // fmod keeps the sign of its first argument: on a lane of 10, -3 stays -3 and is lifted to
      // 7.
      d = std::fmod(d, length);
      return d < 0 ? d + length : d;
    case LaneWrap::PingPong:
      // There and back is one period of twice the length. On a lane of 10, 12 folds to 8, and -2
      // becomes 18 and folds to 2, so both ends reflect.
      d = std::fmod(d, 2 * length);
      if (d < 0) d += 2 * length;
      return d > length ? 2 * length - d : d;
  }
  return d;
}

bool TrainDriver::StandsOnLane(double head, std::span<const CarState> cars) const {
  for (const double offset : model_.carOffsets) {
    const int i = route_->IndexAt(head + offset);
    for (const CarState& car : cars) {
      const std::vector<unsigned char>& flags = onLane_[static_cast<size_t>(car.lane)];
      if (static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)]) return true;
    }
  }
  return false;
}

// With frames of 1/30 s and steps of 0.02 s starting together, steps 2 and 3 share frame 2, so a
// wanted hold of 2 becomes 3.
int TrainDriver::HoldThroughFrameOf(int step) const {
  if (step >= kHorizonSteps) return step;
  const int frame = stepFrame_[static_cast<size_t>(step)];
  int last = step;
  while (last < kHorizonSteps && stepFrame_[static_cast<size_t>(last) + 1] <= frame) ++last;
  return last;
}

// Each step moves the train first and then tests every car of it. Though const, it writes the
// recorded trajectory and the box cache, so one driver must not decide on two threads at once.
int TrainDriver::FirstConflict(double head, double velocity, int holdSteps,
                               std::span<const CarState> cars,
                               std::span<const StandingObstacle> obstacles, int fromStep) const {
  const bool record = holdSteps == INT_MAX;
  SimState s{head, velocity, 0, head >= goalDistance_};
  s.autoSpeed = std::max(model_.autoSpeed, s.v);
  if (fromStep > 0) s = holdOnPath_[static_cast<size_t>(fromStep)];
  if (record) holdOnPath_[0] = s;
  for (int k = fromStep + 1; k <= kHorizonSteps; ++k) {
    if (s.goal) {
      s.p += s.autoSpeed;
    } else if (k <= holdSteps) {
      // Speed changes before position, here and when braking; swapping the two would shift the
      // predicted path by a fraction of a step's travel.
      s.v = std::min(model_.maxSpeed, s.v + model_.accelerationPerStep);
      s.p += s.v;
    } else {
      s.v -= model_.decelerationPerStep;
      if (s.v < model_.stopSpeed)
        s.v = 0;
      else
        s.p += s.v;
    }
    if (!s.goal && s.p >= goalDistance_) {
      s.goal = true;
      s.autoSpeed = std::max(model_.autoSpeed, s.v);
    }
    if (record) holdOnPath_[static_cast<size_t>(k)] = s;
    // Checked before the collision tests, since nothing beyond the end can matter any more.
    if (s.p > endDistance_) return -1;
    const bool standing = !s.goal && s.v == 0 && k > holdSteps;
    for (const double offset : model_.carOffsets) {
      const double at = s.p + offset;
      const Box train = TrainBox(at);
      // The train box already includes the margin, so it is taken off again: an obstacle of radius
      // 2 conflicts within 1.0 of the enlarged box.
      for (const StandingObstacle& o : obstacles)
        if (Distance(train, o.center) <= o.radius + kStandingMargin - model_.margin) return k;
      // A stopped train is judged by StandsOnLane instead, as a car could still arrive after the
      // horizon.
      if (standing) continue;
      const size_t i = static_cast<size_t>(route_->IndexAt(at));
      for (size_t c = 0; c < cars.size(); ++c) {
        // Far from the car's lane: no need to know where on it the car is.
        if (laneNear_[static_cast<size_t>(cars[c].lane)][i] > carReach_[c]) continue;
        if (Overlap(train, CarBox(cars, c, k))) return k;
      }
    }
    // Standing for good: safe only off every lane a car drives.
    if (standing) return StandsOnLane(s.p, cars) ? k : -1;
  }
  return -1;
}

bool TrainDriver::Decide(double head, double velocity, std::span<const CarState> cars,
                         std::span<const StandingObstacle> obstacles, const StepClock& clock) {
  if (!route_) return false;
  // Cars beyond the number Setup made room for are left out, which keeps every cache index in
  // range.
  const size_t carCount = std::min(cars.size(), carBoxes_.size() / kHorizonSteps);
  cars = cars.first(carCount);
  // Step k falls in the n-th frame from now; the cars have made n - 1 frames' moves then.
  for (int k = 1; k <= kHorizonSteps; ++k) {
    // The small tolerance keeps a step that lands exactly on a frame's time in that frame despite
    // rounding.
    const double stepTime = clock.fixedTime + k * model_.stepSeconds;
    stepFrame_[static_cast<size_t>(k)] = static_cast<int>(
        std::max(1.0, std::ceil((stepTime - clock.time - 1e-7) / clock.frameSeconds)));
  }
  frameSeconds_ = clock.frameSeconds;
  // Cars and clock differ from the last decision, so boxes cached then would be stale.
  std::fill(carBoxReady_.begin(), carBoxReady_.end(), 0);
  // Past this, Overlap's first test rejects (with room for rounding).
  const float trainReach = model_.halfLength + model_.halfWidth + 2 * model_.margin;
  for (size_t c = 0; c < carCount; ++c)
    carReach_[c] = trainReach + cars[c].halfLength + cars[c].halfWidth + 2 * kCarMargin + 0.01f;

  const int holdOn = FirstConflict(head, velocity, INT_MAX, cars, obstacles);
  if (holdOn < 0) {
    reason_ = Reason::Commit;
    return true;
  }
  for (const int wanted : kEscapeHolds) {
    // The finger holds or lets go for whole frames: a hold runs to the end of a frame.
    const int k = HoldThroughFrameOf(wanted);
    // The holds are listed in rising order, so all later plans would run into it too.
    if (k >= holdOn) break;  // that plan holds into the same trouble
    // Up to step k this plan is the hold-on trajectory, clear before step holdOn.
    if (FirstConflict(head, velocity, k, cars, obstacles, k) < 0) {
      reason_ = Reason::Escape;
      return true;
    }
  }
  const int brake = FirstConflict(head, velocity, 0, cars, obstacles);
  if (brake < 0) {
    reason_ = Reason::Brake;
    return false;
  }
  reason_ = Reason::LeastBad;
  // A later conflict leaves more time for the next frames to find a way out; a tie, say both at
  // step 40, holds.
  return holdOn >= brake;
}

}  // namespace railsketch::autoplay
