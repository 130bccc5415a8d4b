#pragma once
// The course of play in the game scene: restores where the player left off, loads the stage
// scene and hands it to the game system, and on the game system's signals saves progress,
// shows the result and failure panels, shows interstitials between stages and before
// retries, reports stage starts and completions, and moves to the next stage behind a
// full-screen fade. Made once by the game scene's composition and reused for every stage.
//
// Seven named states. The procedures of init, fail, retry and prepare run in the background
// on the frame loop (each up to its first wait inside the state change); a failure inside
// one is logged and leaves the presenter in the state it was in. Subscriptions a state makes
// go into one collection that the exits of play, success and fail empty.
// Main thread only.
#include "app/FiniteStateMachine/State.h"
#include "app/FiniteStateMachine/StateMachine.h"
#include "engine/core/Object.h"
#include "engine/di/Interfaces.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/task/Task.h"
#include "stages/StageSceneLoader.h"

class AdService;
class AnalyticsService;
class FadeEffect;
class HapticFeedbackService;
class StageInfo;
class StageService;
class UISystem;

namespace engine {
class EngineContext;
}
namespace engine::ui {
class Text;
}

namespace Game {

class GameSystem;
class IGameCamera;
class Stage;

class GameScenePresenter final : public engine::di::IInitializable,
                                 public engine::di::IDisposable {
 public:
  static constexpr const char* kStageTag = "Stage";
  static constexpr double kFailPanelDelay = 1.0;

  GameScenePresenter();
  GameScenePresenter(const GameScenePresenter&) = delete;
  GameScenePresenter& operator=(const GameScenePresenter&) = delete;

  void Inject(engine::di::Container& container);
  void Initialize() override;
  void Dispose() override {}

  // Read-only views for tests, tools and the autoplay.
  const FiniteStateMachine::State* CurrentState() const { return _stateMachine.CurrentState(); }
  const StageInfo* CurrentStageInfo() const { return _stageInfo; }
  // nullptr while none is loaded, and as soon as an unload has destroyed it.
  Stage* CurrentStage() const { return _stage.get(); }

 private:
  engine::task::Task<> InitProcedure();
  void PlayEnter();
  void SuccessEnter();
  void ResultEnter();
  engine::task::Task<> FailProcedure();
  engine::task::Task<> RetryProcedure();
  engine::task::Task<> PrepareProcedure();
  engine::task::Task<> LoadStage();
  engine::task::Task<> UnloadStage();
  void ClearSubscriptions() { _compositeDisposable.Clear(); }

  GameSystem* _gameSystem = nullptr;
  UISystem* _uiSystem = nullptr;
  StageSceneLoader<Stage>* _stageSceneLoader = nullptr;
  StageService* _stageService = nullptr;
  AdService* _adService = nullptr;
  AnalyticsService* _analyticsService = nullptr;
  HapticFeedbackService* _hapticFeedbackService = nullptr;
  IGameCamera* _gameCamera = nullptr;
  FadeEffect* _fadeEffect = nullptr;
  engine::EngineContext* _engine = nullptr;
  engine::ui::Text* _debugStageIndex = nullptr;
  FiniteStateMachine::StateMachine _stateMachine;
  FiniteStateMachine::State _init{"init"}, _play{"play"}, _success{"success"}, _result{"result"},
      _fail{"fail"}, _retry{"retry"}, _prepare{"prepare"};
  engine::rx::CompositeDisposable _compositeDisposable;
  const StageInfo* _stageInfo = nullptr;
  engine::Handle<Stage> _stage;
  // One slot per background procedure: a procedure may start the next one from inside its
  // own body (fail's ad closes and enters retry), and a task must not be replaced from
  // inside itself. Destroying the presenter cancels whatever still waits.
  engine::task::Task<> _initTask, _failTask, _retryTask, _prepareTask;
};

}  // namespace Game
