#include "app/Autoplay/TrainDriver.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace railsketch::autoplay {

namespace {

// Escape plans tried: hold this many more steps, then brake.
constexpr int kEscapeHolds[] = {1, 2, 4, 7, 11, 16, 23, 32, 45, 60, 80, 105, 130};

engine::Vec2 Side(engine::Vec2 forward) { return {-forward.y, forward.x}; }

}  // namespace

bool TrainDriver::Overlap(const Box& a, const Box& b) {
  const engine::Vec2 d = b.center - a.center;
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
  carBoxes_.assign(std::max<size_t>(1, maxCars) * kHorizonSteps, Box{});
  onLane_.assign(lanes_.size(), {});
  const std::vector<GroundPose>& poses = route.Poses();
  for (size_t l = 0; l < lanes_.size(); ++l) {
    std::vector<unsigned char>& flags = onLane_[l];
    flags.assign(poses.size(), 0);
    if (!lanes_[l].path) continue;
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
}

double TrainDriver::CarDistanceAt(const CarState& car, double seconds) const {
  const PathTable* lane = lanes_[static_cast<size_t>(car.lane)].path;
  const double length = lane->Length();
  double d = car.distance + car.speed * seconds;
  if (length <= 0) return 0;
  switch (car.wrap) {
    case LaneWrap::Clamp:
      return std::clamp(d, 0.0, length);
    case LaneWrap::Loop:
      d = std::fmod(d, length);
      return d < 0 ? d + length : d;
    case LaneWrap::PingPong:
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

int TrainDriver::HoldThroughFrameOf(int step) const {
  if (step >= kHorizonSteps) return step;
  const int frame = stepFrame_[static_cast<size_t>(step)];
  int last = step;
  while (last < kHorizonSteps && stepFrame_[static_cast<size_t>(last) + 1] <= frame) ++last;
  return last;
}

int TrainDriver::FirstConflict(double head, double velocity, int holdSteps,
                               std::span<const CarState> cars,
                               std::span<const StandingObstacle> obstacles) const {
  double p = head;
  double v = velocity;
  bool goal = head >= goalDistance_;
  double autoSpeed = std::max(model_.autoSpeed, v);
  for (int k = 1; k <= kHorizonSteps; ++k) {
    if (goal) {
      p += autoSpeed;
    } else if (k <= holdSteps) {
      v = std::min(model_.maxSpeed, v + model_.accelerationPerStep);
      p += v;
    } else {
      v -= model_.decelerationPerStep;
      if (v < model_.stopSpeed)
        v = 0;
      else
        p += v;
    }
    if (!goal && p >= goalDistance_) {
      goal = true;
      autoSpeed = std::max(model_.autoSpeed, v);
    }
    if (p > endDistance_) return -1;
    const bool standing = !goal && v == 0 && k > holdSteps;
    for (const double offset : model_.carOffsets) {
      const Box train = TrainBox(p + offset);
      for (const StandingObstacle& o : obstacles)
        if (Distance(train, o.center) <= o.radius + kStandingMargin - model_.margin) return k;
      if (standing) continue;
      for (size_t c = 0; c < cars.size(); ++c)
        if (Overlap(train, carBoxes_[c * kHorizonSteps + static_cast<size_t>(k) - 1])) return k;
    }
    // Standing for good: safe only off every lane a car drives.
    if (standing) return StandsOnLane(p, cars) ? k : -1;
  }
  return -1;
}

bool TrainDriver::Decide(double head, double velocity, std::span<const CarState> cars,
                         std::span<const StandingObstacle> obstacles, const StepClock& clock) {
  if (!route_) return false;
  const size_t carCount = std::min(cars.size(), carBoxes_.size() / kHorizonSteps);
  cars = cars.first(carCount);
  // Step k falls in the n-th frame from now; the cars have made n - 1 frames' moves then.
  for (int k = 1; k <= kHorizonSteps; ++k) {
    const double stepTime = clock.fixedTime + k * model_.stepSeconds;
    stepFrame_[static_cast<size_t>(k)] = static_cast<int>(
        std::max(1.0, std::ceil((stepTime - clock.time - 1e-7) / clock.frameSeconds)));
  }
  for (size_t c = 0; c < carCount; ++c) {
    const CarState& car = cars[c];
    const PathTable* lane = lanes_[static_cast<size_t>(car.lane)].path;
    for (int k = 1; k <= kHorizonSteps; ++k) {
      const double seconds = car.perStep
                                 ? k * model_.stepSeconds
                                 : (stepFrame_[static_cast<size_t>(k)] - 1) * clock.frameSeconds;
      const GroundPose pose = lane->At(CarDistanceAt(car, seconds));
      carBoxes_[c * kHorizonSteps + static_cast<size_t>(k) - 1] = {
          pose.position, pose.forward, car.halfLength + kCarMargin, car.halfWidth + kCarMargin};
    }
  }

  const int holdOn = FirstConflict(head, velocity, INT_MAX, cars, obstacles);
  if (holdOn < 0) {
    reason_ = Reason::Commit;
    return true;
  }
  for (const int wanted : kEscapeHolds) {
    // The finger holds or lets go for whole frames: a hold runs to the end of a frame.
    const int k = HoldThroughFrameOf(wanted);
    if (k >= holdOn) break;  // that plan holds into the same trouble
    if (FirstConflict(head, velocity, k, cars, obstacles) < 0) {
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
  return holdOn >= brake;
}

}  // namespace railsketch::autoplay
