#pragma once
// Drives the train, an ordered list of cars (car 0 in front), along the route spline: one
// head distance and one speed, advanced once per physics step by the caller (MoveForward
// while the pointer is held, SlowDown otherwise) until the goal hands control to the final
// run, which reports Complete once the head passes the end of the route. Speeds are
// distances per physics step; the train never moves backwards. Also boards riders onto the
// train and drops them at the destination with joined jump animations, merges the cars'
// contact streams, and blows the cars apart. Cars stand TrainDistance apart behind the head;
// a distance outside the route is clamped to its ends by the cars' positioners.
// Main thread only; a motion step allocates nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/di/Interfaces.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/Collider.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subscription.h"
#include "engine/spline/SplineComputer.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"
#include "game/IPeople.h"
#include "game/IStation.h"
#include "game/Train.h"

namespace engine {
class Prefab;
}

namespace Game {

class TrainSystem final : public engine::Component, public engine::di::Injectable {
 public:
  // Speed gained and lost per second of game time, in distance-per-step units.
  static constexpr double kAcceleration = 2.0;
  static constexpr double kDeceleration = 6.0;
  // A slowing train below this speed stops.
  static constexpr double kStopSpeed = 0.001;

  // Resolves the route spline (contract SplineComputer).
  void Inject(engine::di::Container& container) override;

  void Setup() { Clear(); }
  // Resets the motion, ends the final run, forgets the riders, resets every car onto the
  // route spline, and on the next frame puts the head on the route's second point.
  void Clear();
  // The finished route's length becomes the distance the final run must pass.
  void CalcLength();
  void ResetVelocity() { _velocity = 0; }
  void ResetPosition();
  void ResetValues();
  // Also stops boarding jumps still in the air, so a rider put back on the stage by a reset
  // is not hidden afterwards by the end of its jump onto the train.
  void ResetPickupPeoples();
  void UpdatePosition();

  void MoveForward();
  void SlowDown();
  // Ends manual control; from the next physics step on the train runs at the larger of
  // its speed now and the authored minimum until it passes the end of the route.
  void AutoMoveToEnd();

  // Attaches every passenger to the get-on point and starts their jumps one after another,
  // kBoardingStagger apart, each with a hop sound; when the last one lands they are hidden,
  // each shows as a figure seated on a car (when the scene names a rider figure), and
  // `onComplete` (may be empty) runs.
  void PickUpPeople(const std::vector<PeopleRef>& peoples,
                    std::function<void()> onComplete = nullptr);
  // The same for one passenger (a pick-up on the way). Like the boarding of a whole
  // platform, it allocates nothing once a boarding of as many riders has run before.
  void PickUpPassenger(const PeopleRef& rider);
  // Makes room for `riders` passengers on board at once: the lists, and as many seated
  // figures made ahead (inactive), so that seating a rider picked up on the way
  // instantiates nothing.
  void ReserveRiders(size_t riders);
  static constexpr float kBoardingStagger = 0.05f;
  // Every rider jumps to its place at `station` (rider i to locator i), all together;
  // `onComplete` runs when the last one lands.
  void DropOffPeople(IStation& station, std::function<void()> onComplete = nullptr);

  // Colliders entering any car's contact volume.
  engine::rx::Observable<engine::Collider*> HitGimmick() const;
  // Explodes every car, in list order.
  engine::task::Task<> ProcessExplodeAsync(engine::Vec3 explosionPoint);

  bool Complete() const { return _complete; }
  void Complete(bool complete) { _complete = complete; }
  double TrainDistance() const { return _trainDistance; }
  void TrainDistance(double distance) { _trainDistance = distance; }
  double VelocityMax() const { return _velocityMax; }
  // World position of car 0's get-on point (the origin without cars).
  engine::Vec3 GetOnPosition() const;
  // Where the engine's steam comes out: its "Chimney" child, or above car 0.
  engine::Vec3 ChimneyPosition() const;
  // The seated figures of the riders, in boarding order.
  const std::vector<engine::Handle<engine::GameObject>>& RiderFigures() const { return figures_; }

  double Position() const { return _position; }
  double Velocity() const { return _velocity; }
  double StartPosition() const { return _startPosition; }
  double CompleteDistance() const { return _completeDistance; }
  bool IsReachDestStation() const { return _isReachDestStation; }
  const std::vector<PeopleRef>& PickupPeoples() const { return _pickupPeoples; }
  const std::vector<Train*>& Trains() const { return trains_; }

  // The authored settings, for trains assembled in code.
  void SetTrains(const std::vector<Train*>& trains);
  void SetGetOnTarget(engine::Transform* target) { _getOnTarget = target; }
  void SetSpline(engine::spline::SplineComputer* spline) { _splineComputer = spline; }
  void SetMotionSettings(double autoMoveVelocity, double trainPositionOffset, double velocityMax);

  static void Reflect(engine::content::Fields<TrainSystem>& f);
  void OnValidate() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::spline::SplineComputer* spline() const { return _splineComputer.get(); }
  engine::task::Task<> PlaceHeadOnRouteNextFrame();
  void SeatFigure(IPeople& rider);
  void ClearFigures();
  void StepAutoMove();

  engine::Handle<engine::spline::SplineComputer> _splineComputer;
  std::vector<engine::Handle<Train>> _trains;
  engine::Handle<engine::Transform> _getOnTarget;
  double _autoMoveVelocity = 1.0;
  double _trainPositionOffset = 0.0;
  double _trainDistance = 10.0;
  double _velocityMax = 2.0;
  std::vector<PeopleRef> _pickupPeoples;
  // A boarding in the air: its jumps, its riders and what runs when they land. A slot is
  // free again once its jumps are over or killed; slots are reused, riders' storage with
  // them, so a boarding allocates nothing in steady play.
  struct Boarding {
    engine::tween::Sequence sequence;
    std::vector<PeopleRef> riders;
    std::function<void()> onComplete;
  };
  void StartBoarding(const PeopleRef* riders, size_t count, std::function<void()> onComplete);
  void FinishBoarding(size_t slot);
  void KillBoardings();
  std::vector<Boarding> boardings_;
  std::string _riderFigure;  // prefab of a seated rider; empty: riders ride unseen
  std::vector<engine::Handle<engine::GameObject>> figures_;
  // Figures made ahead by ReserveRiders, inactive under the first car, taken in order.
  std::vector<engine::Handle<engine::GameObject>> spareFigures_;
  engine::GameObject* TakeSpareFigure();
  // The rider figure's prefab, or nothing (none named, or it failed to load: then logged
  // once and riders ride unseen from there on).
  std::shared_ptr<engine::Prefab> RiderFigurePrefab();
  double _velocity = 0.0;
  double _position = 0.0;
  double _completeDistance = 0.0;
  double _startPosition = 0.0;
  // The final run: a fixed-step hook of the frame loop, added once with the system, runs
  // after every fixed-update observer, as a subscription made at the goal would; arming it
  // at the goal then allocates nothing.
  engine::FrameLoop::HookId autoMoveHook_ = 0;
  bool _autoMoving = false;
  double _autoMoveSpeed = 0.0;
  bool _isReachDestStation = false;
  bool _complete = false;

  std::vector<Train*> trains_;  // _trains resolved; the cars live in the same scene
  // Head placements waiting for the frame after a Clear; destroying one cancels it.
  std::vector<engine::task::Task<>> placements_;
};

}  // namespace Game
