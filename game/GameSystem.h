#pragma once
// One stage play, from a freshly loaded stage to its success or failure: the waiting
// passengers at the start station, the route drawing, the boarding, the move tutorial, the
// train under the player's finger, pick-ups, the crash and the final run to the destination.
// A plain object made by the game scene's composition and reused for every stage; the
// presenter drives it with SetStage / Clear and listens to Success() and Fail().
//
// Control flow is six named states, each a row of Enter / Update / FixedUpdate / Exit
// functions (see kStateFunctions). A state's Update and FixedUpdate run every frame and
// every physics step while it is current; the events a state listens to are subscribed by
// its Enter. Both go into one collection that leaving any state empties before its Exit,
// so changing state from inside a notification silences the rest of the old state at once.
//
// The stations are never kept: they are read through the stage's handle each time, so a
// stage unloaded under the game system (its scene going over several frames before Clear)
// leaves nothing dangling; with the stage gone, what needed it is skipped.
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "app/FiniteStateMachine/StateMachine.h"
#include "engine/core/Object.h"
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
class EngineContext;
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
  enum class StateId : size_t { Init, Draw, MoveTutorial, Move, Complete, Fail, Count };
  static constexpr size_t kStateCount = static_cast<size_t>(StateId::Count);
  // One row per state; a null entry does nothing.
  struct StateFunctions {
    void (GameSystem::*enter)();
    void (GameSystem::*update)();       // each frame, in the Update phase
    void (GameSystem::*fixedUpdate)();  // each physics step
    void (GameSystem::*exit)();
  };
  static const std::array<StateFunctions, kStateCount> kStateFunctions;

  void SetupStateMachine();
  void ChangeState(StateId id);
  bool IsIn(StateId id) const;
  FiniteStateMachine::State& StateOf(StateId id) { return _states[static_cast<size_t>(id)]; }
  // Runs `update` each frame until the current state is left.
  void UpdateWhileInState(void (GameSystem::*update)());

  IStation* StationStart() const;
  IStation* StationDest() const;
  // The engine of the scene it runs in, the one its drawer lives in.
  engine::EngineContext& context() const;

  void EnterInit();
  void EnterDraw();
  void UpdateDraw();
  void FixedUpdateDraw();
  void ExitDraw();
  void EnterMoveTutorial();
  engine::task::Task<> WaitBeforeMoveTutorialTakesPresses();
  void UpdateMoveTutorial();
  void ExitMoveTutorial();
  void EnterMove();
  void FixedUpdateMove();
  void ExitMove();
  void EnterComplete();
  void ExitComplete();
  void EnterFail();

  void ShowDrawTutorials();
  void ShowDrawGuide();
  void HideDrawTutorials();
  std::function<void(bool)> WhileStillIn(StateId state, std::function<void()> reset);
  void ResetDrawState();
  void ResetMoveState();
  void ReserveForRiders();
  void OnTrainContact(engine::Collider* collider);
  void PickUpGimmick(engine::Collider& collider);

  AdService* _adService = nullptr;
  HapticFeedbackService* _hapticFeedbackService = nullptr;
  SplineDrawer* _splineDrawer = nullptr;
  TrainSystem* _trainSystem = nullptr;
  EffectSystem* _effectSystem = nullptr;
  UISystem* _uiSystem = nullptr;
  FiniteStateMachine::StateMachine _stateMachine;
  std::array<FiniteStateMachine::State, kStateCount> _states{
      FiniteStateMachine::State{"GameSystem#InitState"},
      FiniteStateMachine::State{"GameSystem#DrawState"},
      FiniteStateMachine::State{"GameSystem#MoveTutorialState"},
      FiniteStateMachine::State{"GameSystem#MoveState"},
      FiniteStateMachine::State{"GameSystem#CompleteState"},
      FiniteStateMachine::State{"GameSystem#FailState"}};
  // The current state's ticks and event subscriptions.
  engine::rx::CompositeDisposable _stateSubscriptions;
  engine::rx::Subject<engine::rx::Unit> _success;
  engine::rx::Subject<engine::rx::Unit> _fail;
  std::vector<PeopleRef> _peoples;
  engine::Handle<Stage> _currentStage;

  // Draw: whether the tutorials wait for the route's first drawn point to hide, and whether
  // the finished route has sent the passengers aboard.
  bool _drawTutorialsShown = false;
  bool _boardingStarted = false;
  // The move tutorial's wait. Leaving its state cancels it, so a stage change during the
  // wait never lets a stale tutorial start the Move state.
  engine::task::Task<> _moveTutorialTask;
  bool _goalReached = false;
};

}  // namespace Game
