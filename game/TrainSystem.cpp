/*
 * Keeps the train as one head distance and one speed, from which the cars' places are worked out.
 * The caller steps MoveForward or SlowDown until AutoMoveToEnd; from then on both return at once
 * and the fixed-step hook added in Awake moves the head until it passes _completeDistance. Clear
 * wipes this state and places the head a frame later, so CalcLength has to run again before the
 * next final run. Boardings are tween sequences kept in reusable slots; each ends in
 * FinishBoarding, which hides the riders and seats figures, and DropOffPeople later brings back
 * the riders listed in _pickupPeoples.
 */
#include "game/TrainSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/task/Awaitables.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "game/People.h"
#include "services/SoundService.h"

namespace Game {

void TrainSystem::Reflect(engine::content::Fields<TrainSystem>& f) {
  f.required("_trains", &TrainSystem::_trains)
      .required("_getOnTarget", &TrainSystem::_getOnTarget)
      .optional("_autoMoveVelocity", &TrainSystem::_autoMoveVelocity)
      .optional("_trainPositionOffset", &TrainSystem::_trainPositionOffset)
      .optional("_trainDistance", &TrainSystem::_trainDistance)
      .optional("_velocityMax", &TrainSystem::_velocityMax)
      .optional("_riderFigure", &TrainSystem::_riderFigure);
}

// A handle that resolves to nothing still adds a null entry, so index i means the same car in
// trains_ and _trains. Callers of Trains() must expect nulls.
void TrainSystem::OnValidate() {
  trains_.clear();
  for (const engine::Handle<Train>& car : _trains) trains_.push_back(car.get());
}

// Both lists change together: motion, boarding and explosions go through the handles in _trains,
// while Trains() hands out the raw pointers.
void TrainSystem::SetTrains(const std::vector<Train*>& trains) {
  _trains.assign(trains.begin(), trains.end());
  trains_ = trains;
}

void TrainSystem::SetMotionSettings(double autoMoveVelocity, double trainPositionOffset,
                                    double velocityMax) {
  _autoMoveVelocity = autoMoveVelocity;
  _trainPositionOffset = trainPositionOffset;
  _velocityMax = velocityMax;
}

void TrainSystem::Inject(engine::di::Container& container) {
  _splineComputer = container.Resolve<engine::spline::SplineComputer>();
}

// Zeroing _completeDistance means a final run started before the next CalcLength would complete on
// the first step that leaves the head above 0. _startPosition is kept, so ResetPosition still
// works after this.
void TrainSystem::ResetValues() {
  _velocity = 0;
  _position = 0;
  _completeDistance = 0;
  _isReachDestStation = false;
  _complete = false;
}

void TrainSystem::Clear() {
  ResetValues();
  _autoMoving = false;
  _pickupPeoples.clear();
  ClearFigures();
  for (const engine::Handle<Train>& car : _trains)
    if (Train* train = car.get()) train->Clear();
  // A second pass after the cars' own Clear, because that detaches each car from its spline;
  // attaching first would be undone.
  for (const engine::Handle<Train>& car : _trains)
    if (Train* train = car.get()) train->Spline(spline());
  // Every Clear places the head once; an earlier one still waiting runs as well.
  std::erase_if(placements_, [](const engine::task::Task<>& t) { return t.IsDone(); });
  // Only finished tasks were dropped above, since destroying a waiting one would cancel its
  // placement.
  placements_.push_back(PlaceHeadOnRouteNextFrame());
}

engine::task::Task<> TrainSystem::PlaceHeadOnRouteNextFrame() {
  // The route gets its points on this frame's drawing set-up; measure it on the next one.
  co_await engine::task::NextFrame(context());
  const engine::spline::SplineComputer* route = spline();
  // The second point's share of the route times its length gives a distance: a point at 0.1 of a
  // 200 long route starts the head at 20. With no route or fewer than two points the head starts
  // at 0.
  _startPosition = route && route->pointCount() > 1
                       ? route->GetPointPercent(1) * route->CalculateLength()
                       : 0.0;
  _position = _startPosition;
  UpdatePosition();
}

void TrainSystem::CalcLength() {
  const engine::spline::SplineComputer* route = spline();
  _completeDistance = route ? route->CalculateLength(0.0, 1.0) : 0.0;
}

void TrainSystem::ResetPosition() {
  _velocity = 0;
  _position = _startPosition;
  UpdatePosition();
}

// Must follow every change of _position, the offset or the spacing, as the cars do not move by
// themselves. With the head at 25 and a spacing of 10, cars 0, 1 and 2 stand at 25, 15 and 5. A
// missing car leaves its gap open because the index still counts it.
void TrainSystem::UpdatePosition() {
  const double head = _position + _trainPositionOffset;
  for (size_t i = 0; i < _trains.size(); ++i)
    if (Train* train = _trains[i].get())
      train->Position(head - _trainDistance * static_cast<double>(i));
}

void TrainSystem::MoveForward() {
  if (_isReachDestStation) return;
  const double dt = context().time().fixedDeltaTime();
  // Acceleration is per second and so scaled by the step time, but the speed is already a distance
  // per step and is added below unscaled. With a step of 0.02 s the speed grows by 0.04 a step and
  // reaches a maximum of 2 after about 50 steps.
  _velocity = std::min(_velocityMax, _velocity + kAcceleration * dt);
  _position += _velocity;
  UpdatePosition();
}

void TrainSystem::SlowDown() {
  if (_isReachDestStation) return;
  const double dt = context().time().fixedDeltaTime();
  _velocity -= kDeceleration * dt;
  // Tested before the move, so a speed that has dropped below zero never pushes the train back: at
  // a step of 0.02 s, 0.1 becomes -0.02, is set to 0, and the head stays put.
  if (_velocity < kStopSpeed) {
    _velocity = 0;
    return;
  }
  _position += _velocity;
  UpdatePosition();
}

void TrainSystem::AutoMoveToEnd() {
  // Locks out MoveForward and SlowDown until ResetValues, so the head is not advanced twice in one
  // step.
  _isReachDestStation = true;
  // One final run at a time, at the faster of the two speeds.
  _autoMoveSpeed = std::max(_autoMoveVelocity, _velocity);
  _autoMoving = true;
}

void TrainSystem::StepAutoMove() {
  if (!_autoMoving) return;
  _position += _autoMoveSpeed;
  // The head must go strictly beyond the end: with a length of 100, a head at 99 and a speed of 2,
  // this step reaches 101 and completes. The cars are still updated below for this last step.
  if (_position > _completeDistance) {
    _complete = true;
    _autoMoving = false;
  }
  UpdatePosition();
}

void TrainSystem::PickUpPeople(const std::vector<PeopleRef>& peoples,
                               std::function<void()> onComplete) {
  StartBoarding(peoples.data(), peoples.size(), std::move(onComplete));
}

void TrainSystem::PickUpPassenger(const PeopleRef& rider) { StartBoarding(&rider, 1, nullptr); }

// Shared by both pick-up calls. `riders` must not point into _pickupPeoples, because the insert
// below may move that list's storage.
void TrainSystem::StartBoarding(const PeopleRef* riders, size_t count,
                                std::function<void()> onComplete) {
  _pickupPeoples.insert(_pickupPeoples.end(), riders, riders + count);
  engine::Transform* target = _getOnTarget.get();
  engine::tween::TweenManager& tweens = context().tweens();
  // Recyclable: the records go back to the manager's pool when the jumps end, and the next
  // boarding reuses them.
  engine::tween::Sequence sequence = engine::tween::Sequence::Create(tweens);
  sequence.SetRecyclable(true);
  int order = 0;
  for (size_t i = 0; i < count; ++i) {
    IPeople* rider = riders[i].get();
    if (!rider) continue;
    rider->SetParent(target);
    // Only riders that still exist take a place in the stagger, so a missing one leaves no pause:
    // the third live rider takes off at 0.10.
    const float at = kBoardingStagger * static_cast<float>(order++);
    // A zero-length step whose completion marks the take-off of this rider's jump.
    sequence.Insert(at, engine::tween::To(
                            tweens, [] { return 0.0f; }, [](float) {}, 1.0f, 0.0f)
                            .OnComplete([] { SoundService::Play(SoundService::Cue::Board); })
                            .SetRecyclable(true));
    sequence.Insert(at, rider->GetOnAnimation(engine::Vec3(0, 0, 0)).SetRecyclable(true));
  }
  // Takes the first slot whose sequence is no longer active and adds one only when all are in use.
  size_t slot = 0;
  while (slot < boardings_.size() && boardings_[slot].sequence.IsActive()) ++slot;
  if (slot == boardings_.size()) boardings_.emplace_back();
  Boarding& boarding = boardings_[slot];
  boarding.sequence = sequence;
  boarding.riders.assign(riders, riders + count);
  boarding.onComplete = std::move(onComplete);
  // Captures the index, not a reference to the slot, since a later boarding may grow the vector
  // and move its elements.
  sequence.OnComplete([this, slot] { FinishBoarding(slot); });
}

void TrainSystem::FinishBoarding(size_t slot) {
  // By index: seating a figure or the completion may start another boarding, which may
  // add a slot (and move the others).
  for (size_t i = 0; i < boardings_[slot].riders.size(); ++i)
    if (IPeople* rider = boardings_[slot].riders[i].get()) {
      rider->Hide();
      SeatFigure(*rider);
    }
  // Moved out before the call because the callback may start a boarding that reuses this slot or
  // relocates it. The slot is then emptied explicitly, as a moved-from function has no defined
  // content.
  std::function<void()> onComplete = std::move(boardings_[slot].onComplete);
  boardings_[slot].onComplete = nullptr;
  if (onComplete) onComplete();
}

void TrainSystem::KillBoardings() {
  for (Boarding& boarding : boardings_) {
    boarding.sequence.Kill();
    // Dropping the callback also releases whatever it captured.
    boarding.onComplete = nullptr;
  }
}

void TrainSystem::ResetPickupPeoples() {
  _pickupPeoples.clear();
  ClearFigures();
  KillBoardings();
}

void TrainSystem::DropOffPeople(IStation& station, std::function<void()> onComplete) {
  const std::vector<engine::Transform*>& locators = station.PeopleLocators();
  const engine::Vec3 angle = station.Angle();
  // A quarter turn from the station's heading: a station at 180 degrees has the riders face 90.
  const engine::Vec3 facing(angle.x, angle.y - 90.0f, angle.z);
  if (locators.size() < _pickupPeoples.size())
    spdlog::error("TrainSystem: the destination has {} passenger places for {} riders",
                  locators.size(), _pickupPeoples.size());
  // The riders themselves get off; their seated figures go.
  ClearFigures();
  engine::tween::Sequence sequence = engine::tween::Sequence::Create(context().tweens());
  for (size_t i = 0; i < _pickupPeoples.size(); ++i) {
    IPeople* rider = _pickupPeoples[i].get();
    if (!rider) continue;
    rider->Show();
    rider->SetParent(nullptr);
    rider->SetAngle(facing);
    // A rider without a locator is still shown and unparented but gets no jump: with 5 riders and
    // 3 locators, riders 3 and 4 stay where they were let go.
    if (i < locators.size() && locators[i])
      sequence.Join(rider->GetOnAnimation(locators[i]->position()));
  }
  if (onComplete) sequence.OnComplete(std::move(onComplete));
}

// The streams are collected at the time of the call, so cars set later need a new call and a new
// subscription.
engine::rx::Observable<engine::Collider*> TrainSystem::HitGimmick() const {
  std::vector<engine::rx::Observable<engine::Collider*>> streams;
  streams.reserve(_trains.size());
  for (const engine::Handle<Train>& car : _trains)
    if (const Train* train = car.get()) streams.push_back(train->TriggerEnter());
  return engine::rx::Merge(std::move(streams));
}

engine::task::Task<> TrainSystem::ProcessExplodeAsync(engine::Vec3 explosionPoint) {
  // Copied: awaiting a car must not depend on this system's list staying as it is.
  const std::vector<engine::Handle<Train>> cars = _trains;
  // A car destroyed while an earlier one is awaited reads as null here and is skipped.
  for (const engine::Handle<Train>& car : cars)
    if (Train* train = car.get()) co_await train->ExplodeAsync(explosionPoint);
}

engine::Vec3 TrainSystem::GetOnPosition() const {
  if (_trains.empty()) return engine::Vec3(0, 0, 0);
  const Train* front = _trains.front().get();
  const engine::Transform* target = front ? front->GetOnTarget() : nullptr;
  return target ? target->position() : engine::Vec3(0, 0, 0);
}

// The fallback lies 5 units up in world axes, whatever the car's tilt.
engine::Vec3 TrainSystem::ChimneyPosition() const {
  const Train* front = _trains.empty() ? nullptr : _trains.front().get();
  if (!front) return engine::Vec3(0, 0, 0);
  const engine::Transform& car = front->gameObject().transform();
  if (const engine::Transform* chimney = car.find("Chimney")) return chimney->position();
  return car.position() + engine::Vec3(0, 5, 0);
}

namespace {
// Seats on a car's roof, in the car's own axes: two abreast, four rows, front row first.
constexpr int kSeatsPerCar = 8;
// Boardings in the air at once: the platform's, and pick-ups on the way.
constexpr size_t kBoardingSlots = 4;
// Integer division picks the row and the remainder the side: seat 5 is row 2 on the right, at x
// 0.85 and z 2.7 - 3.6 = -0.9.
engine::Vec3 SeatOffset(int seat) {
  const float x = (seat % 2 == 0) ? -0.85f : 0.85f;
  const float z = 2.7f - 1.8f * static_cast<float>(seat / 2);
  return engine::Vec3(x, 3.7f, z);
}
}  // namespace

void TrainSystem::ReserveRiders(size_t riders) {
  _pickupPeoples.reserve(riders);
  figures_.reserve(riders);
  if (boardings_.capacity() < kBoardingSlots) boardings_.reserve(kBoardingSlots);
  std::erase_if(spareFigures_, [](const engine::Handle<engine::GameObject>& h) { return !h; });
  spareFigures_.reserve(riders);
  Train* front = _trains.empty() ? nullptr : _trains.front().get();
  // Tops up to `riders` spares, not counting figures already seated: with 5 live spares and 12
  // asked for, 7 are made.
  while (front && spareFigures_.size() < riders) {
    const std::shared_ptr<engine::Prefab> prefab = RiderFigurePrefab();
    if (!prefab) break;
    engine::GameObject& figure = prefab->Instantiate(&front->gameObject().transform());
    figure.setActive(false);
    spareFigures_.emplace_back(&figure);
  }
}

std::shared_ptr<engine::Prefab> TrainSystem::RiderFigurePrefab() {
  if (_riderFigure.empty()) return nullptr;
  try {
    return context().resources().Load<engine::Prefab>(_riderFigure);
  } catch (const std::exception& e) {
    spdlog::warn("TrainSystem: rider figure '{}' cannot load: {}", _riderFigure, e.what());
    // An empty name makes later calls, and SeatFigure, return early, which keeps the warning from
    // repeating.
    _riderFigure.clear();
    return nullptr;
  }
}

// Takes from the back and discards handles whose figure has been destroyed.
engine::GameObject* TrainSystem::TakeSpareFigure() {
  while (!spareFigures_.empty()) {
    engine::GameObject* figure = spareFigures_.back().get();
    spareFigures_.pop_back();
    if (figure) return figure;
  }
  return nullptr;
}

void TrainSystem::SeatFigure(IPeople& rider) {
  if (_riderFigure.empty() || _trains.empty()) return;
  std::erase_if(figures_, [](const engine::Handle<engine::GameObject>& h) { return !h; });
  // The carriages behind the engine fill first; the engine's roof takes the rest.
  const int index = static_cast<int>(figures_.size());
  const int carriages = static_cast<int>(_trains.size()) - 1;
  // With three cars, figures 0 to 7 go on car 1, 8 to 15 on car 2 and 16 to 23 on car 0. From 24
  // on, car 0's seats are used again from seat 0.
  const int car = carriages > 0 && index < carriages * kSeatsPerCar
                      ? 1 + index / kSeatsPerCar
                      : 0;
  const int seat = car > 0 ? index % kSeatsPerCar : (index - carriages * kSeatsPerCar) % kSeatsPerCar;
  Train* train = _trains[static_cast<size_t>(car)].get();
  if (!train) return;
  engine::Transform& onto = train->gameObject().transform();
  // A figure made ahead sits under the first car in the prefab's own local pose: moved
  // under this car keeping that pose, it stands as a new copy would.
  engine::GameObject* spare = TakeSpareFigure();
  if (spare) spare->transform().setParent(&onto, false);
  if (!spare && !RiderFigurePrefab()) return;
  engine::GameObject& figure = spare ? *spare : RiderFigurePrefab()->Instantiate(&onto);
  figure.transform().setLocalPosition(SeatOffset(std::max(0, seat)));
  // The look matches the passenger's.
  int look = 0;
  if (auto* people = dynamic_cast<People*>(&rider)) look = people->AvatarIndex();
  char lookName[16];
  std::snprintf(lookName, sizeof lookName, "Look%d", look);
  // Only children whose name starts with "Look" are switched; other parts keep their state. A
  // rider that is not a People gets Look0.
  for (int i = 0; i < figure.transform().childCount(); ++i) {
    engine::Transform* child = figure.transform().child(i);
    if (child->gameObject().name().rfind("Look", 0) == 0)
      child->gameObject().setActive(child->gameObject().name() == lookName);
  }
  // Shown only now, when seat and look are set.
  if (spare) spare->setActive(true);
  figures_.emplace_back(&figure);
}

void TrainSystem::ClearFigures() {
  for (const engine::Handle<engine::GameObject>& h : figures_)
    if (engine::GameObject* go = h.get()) engine::GameObject::Destroy(go);
  figures_.clear();
}

void TrainSystem::Awake() {
  boardings_.reserve(kBoardingSlots);
  // Added after the frame streams' own fixed-step hook (the engine's), so it runs after
  // every fixed-update observer of the step.
  autoMoveHook_ = context().loop().addHook(engine::FrameLoop::Phase::FixedUpdate,
                                           [this] { StepAutoMove(); });
}

void TrainSystem::OnDestroy() {
  // Their completions seat figures on this system's cars.
  KillBoardings();
  _autoMoving = false;
  // The hook captures this system, so it must not outlive it; 0 stands for no hook.
  if (autoMoveHook_ != 0) context().loop().removeHook(autoMoveHook_);
  autoMoveHook_ = 0;
  placements_.clear();  // cancels the waits
}

}  // namespace Game
