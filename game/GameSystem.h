#pragma once
// One stage play, from a freshly loaded stage to its success or failure: the waiting
// passengers at the start station, the route drawing, the boarding, the move tutorial, the
// train under the player's finger, pick-ups, the crash and the final run to the destination.
// A plain object made by the game scene's composition and reused for every stage; the
// presenter drives it with SetStage / Clear and listens to Success() and Fail().
//
// Control flow is six named states. Every subscription a state makes goes into one
// collection that every state's exit empties, so changing state from inside a notification
// silences the rest of the old state at once.
#include <functional>
#include <vector>

#include "app/FiniteStateMachine/StateMachine.h"
#include "engine/di/Interfaces.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/task/Task.h"
#include "game/IPeople.h"

class AdService;
class HapticFeedbackService;
class UISystem;

namespace engine {
class Collider;
}

namespace Game {

class EffectSystem;
class IStation;
class SplineDrawer;
class Stage;
class TrainSystem;

class GameSystem final : public engine::di::IDisposable {
 public:
  static constexpr int kStationPeopleCount = 10;
  static constexpr int kResetThrottleFrames = 10;
  static constexpr double kMoveTutorialWait = 0.4;

  GameSystem();
  ~GameSystem() override;
  GameSystem(const GameSystem&) = delete;
  GameSystem& operator=(const GameSystem&) = delete;

  void Inject(engine::di::Container& container);
  // For tests and tools that wire the collaborators by hand.
  void Inject(AdService* adService, HapticFeedbackService* haptics, SplineDrawer* splineDrawer,
              TrainSystem* trainSystem, EffectSystem* effectSystem, UISystem* uiSystem);

  void SetStage(Stage& stage);
  void Clear();
  engine::rx::Observable<engine::rx::Unit> Success() const { return _success.AsObservable(); }
  engine::rx::Observable<engine::rx::Unit> Fail() const { return _fail.AsObservable(); }
  void Dispose() override;

  std::vector<PeopleRef> StationPeoples() const;
  std::vector<PeopleRef> GimmickPeoples() const;

  // Read-only views for tests, tools and the autoplay.
  const FiniteStateMachine::State* CurrentState() const { return _stateMachine.CurrentState(); }
  const std::vector<PeopleRef>& Peoples() const { return _peoples; }
  Stage* CurrentStage() const;

 private:
  void SetupStateMachine();

  void InitStateEnter();
  void InitStateExit();
  void DrawStateEnter();
  void DrawStateExit();
  engine::task::Task<> MoveTutorialStateEnter();
  void MoveTutorialStateExit();
  void MoveStateEnter();
  void MoveStateExit();
  void CompleteStateEnter();
  void CompleteStateExit();
  void FailStateEnter();
  void FailStateExit();

  void ShowDrawTutorials();
  void ShowDrawGuide();
  void HideDrawTutorials();
  void SubscribeHideDrawTutorialsOnce();
  std::function<void(bool)> WhileStillIn(FiniteStateMachine::State& state,
                                         std::function<void()> reset);
  void ResetDrawState();
  void ResetMoveState();
  void OnTrainContact(engine::Collider* collider);
  void PickUpGimmick(engine::Collider& collider);

  AdService* _adService = nullptr;
  HapticFeedbackService* _hapticFeedbackService = nullptr;
  SplineDrawer* _splineDrawer = nullptr;
  TrainSystem* _trainSystem = nullptr;
  EffectSystem* _effectSystem = nullptr;
  UISystem* _uiSystem = nullptr;
  FiniteStateMachine::StateMachine _stateMachine;
  FiniteStateMachine::State _initState{"GameSystem#InitState"};
  FiniteStateMachine::State _drawState{"GameSystem#DrawState"};
  FiniteStateMachine::State _moveTutorialState{"GameSystem#MoveTutorialState"};
  FiniteStateMachine::State _moveState{"GameSystem#MoveState"};
  FiniteStateMachine::State _completeState{"GameSystem#CompleteState"};
  FiniteStateMachine::State _failState{"GameSystem#FailState"};
  engine::rx::CompositeDisposable _compositeDisposable;
  engine::rx::Subject<engine::rx::Unit> _success;
  engine::rx::Subject<engine::rx::Unit> _fail;
  IStation* _stationStart = nullptr;
  IStation* _stationDest = nullptr;
  std::vector<PeopleRef> _peoples;
  engine::Handle<Stage> _currentStage;

  // The running move tutorial. Leaving its state cancels it, so a stage change during the
  // wait never lets a stale tutorial start the Move state.
  engine::task::Task<> _moveTutorialTask;
  bool _goalReached = false;
};

}  // namespace Game
