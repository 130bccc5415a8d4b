/*
 * Drives the game scene as a state machine whose Enter actions start the work and whose callbacks
 * choose the next state. Init leads to play; success goes on through result and prepare, failure
 * through fail and retry, and both return to play. The current stage info decides which scene
 * LoadStage and UnloadStage act on, so it must change only between an unload and the next load.
 * Whatever a procedure throws as a std::exception ends in Background as a fatal error.
 */
#include "app/GameScenePresenter.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <string>
#include <utility>

#include "app/FatalError.h"
#include "engine/core/EngineContext.h"
#include "engine/di/Container.h"
#include "engine/task/Awaitables.h"
#include "engine/ui/Text.h"
#include "game/GameSystem.h"
#include "game/IStation.h"
#include "game/Stage.h"
#include "presentation/FadeEffect.h"
#include "presentation/IGameCamera.h"
#include "presentation/UISystem.h"
#include "services/AdService.h"
#include "services/AnalyticsService.h"
#include "services/HapticFeedbackService.h"
#include "stages/StageInfo.h"
#include "stages/StageService.h"

namespace Game {
namespace {

// Runs a procedure to its end. What escapes it leaves the presenter with no way on (no stage
// to play, or no way out of the one it has): it is logged and reported as fatal, so the
// program stops with that message rather than idling.
engine::task::Task<> Background(const char* name, engine::task::Task<> procedure) {
  // The procedure is a by-value parameter, so this coroutine's frame owns it while it waits.
  try {
    co_await std::move(procedure);
  } catch (const std::exception& e) {
    spdlog::error("GameScenePresenter: the {} procedure failed: {}", name, e.what());
    railsketch::ReportFatalError(e.what());
  }
}

}  // namespace

GameScenePresenter::GameScenePresenter() = default;

// Must run before Initialize, whose first state change already uses these pointers.
void GameScenePresenter::Inject(engine::di::Container& container) {
  _gameSystem = container.Resolve<GameSystem>();
  _uiSystem = container.Resolve<UISystem>();
  _stageSceneLoader = container.Resolve<StageSceneLoader<Stage>>();
  _stageService = container.Resolve<StageService>();
  _adService = container.Resolve<AdService>();
  _analyticsService = container.Resolve<AnalyticsService>();
  _hapticFeedbackService = container.Resolve<HapticFeedbackService>();
  _gameCamera = container.Resolve<IGameCamera>();
  _fadeEffect = container.Resolve<FadeEffect>();
  _engine = container.Resolve<engine::EngineContext>();
  _debugStageIndex = container.Resolve<engine::ui::Text>("DebugStageIndex");
}

void GameScenePresenter::Initialize() {
  _init.Enter = [this] { _initTask = Background("init", InitProcedure()); };
  _play.Enter = [this] { PlayEnter(); };
  // Drops the success and fail subscriptions, so a finished stage cannot trigger a second outcome.
  _play.Exit = [this] { ClearSubscriptions(); };
  _success.Enter = [this] { SuccessEnter(); };
  _success.Exit = [this] {
    _uiSystem->HideSuccess();
    ClearSubscriptions();
  };
  _result.Enter = [this] { ResultEnter(); };
  _fail.Enter = [this] { _failTask = Background("fail", FailProcedure()); };
  _fail.Exit = [this] {
    _uiSystem->HideFail();
    ClearSubscriptions();
  };
  _retry.Enter = [this] { _retryTask = Background("retry", RetryProcedure()); };
  _prepare.Enter = [this] { _prepareTask = Background("prepare", PrepareProcedure()); };
  // Comes last because init's Enter runs inside this call and needs the actions assigned above.
  _stateMachine.ChangeState(_init);
}

engine::task::Task<> GameScenePresenter::LoadStage() {
  // Needs _stageInfo to be set already.
  _stage = co_await _stageSceneLoader->LoadStageSceneAsync(_stageInfo->Scene(), kStageTag, false);
  if (!_stage)
    throw std::runtime_error("the root of " + _stageInfo->Scene() + " has no Stage component");
  // Every load hands the new stage to the game system before play is entered.
  _gameSystem->SetStage(*_stage.get());
}

engine::task::Task<> GameScenePresenter::UnloadStage() {
  co_await _stageSceneLoader->UnLoadCourseSceneAsync(_stageInfo->Scene());
  _gameSystem->Clear();
  _stage = nullptr;
}

engine::task::Task<> GameScenePresenter::InitProcedure() {
  // A null result means there is no stage to load, and the throw below makes that fatal.
  _stageInfo = _stageService->RestoreStageInfo();
  if (_stageInfo == nullptr) throw std::runtime_error("the stage catalogue has no first stage");
  co_await LoadStage();
  _stateMachine.ChangeState(_play);
}

void GameScenePresenter::PlayEnter() {
  _analyticsService->LogStageStart(_stageInfo->Index());
  // The stage index starts at 0, so the first stage reads LEVEL1.
  _debugStageIndex->setText(fmt::format("LEVEL{}", _stageInfo->Index().Stage() + 1));
  // Subscribed again on each entry to play, since leaving it empties the collection.
  _compositeDisposable.Add(
      _gameSystem->Success().Subscribe([this](const auto&) { _stateMachine.ChangeState(_success); }));
  _compositeDisposable.Add(
      _gameSystem->Fail().Subscribe([this](const auto&) { _stateMachine.ChangeState(_fail); }));
}

void GameScenePresenter::SuccessEnter() {
  _analyticsService->LogStageAchieved(_stageInfo->Index());
  // Progress is saved on entry, before the camera flight and the tap, so quitting during either
  // does not lose it.
  _stageService->SaveProgress(*_stageInfo);
  _gameCamera->PlayCompleteEffect(*_stage->StationDest()->CameraLocator(), [this] {
    // The flight may outlive the state (nothing leaves success before the tap, but a
    // finished flight must never reopen the panel over another state).
    if (_stateMachine.CurrentState() != &_success) return;
    // The panel waits for the end of the flight; First lets a single tap through.
    _uiSystem->ShowSuccess();
    _compositeDisposable.Add(_uiSystem->TapScreen().First().Subscribe(
        [this](const auto&) { _stateMachine.ChangeState(_result); }));
  });
}

void GameScenePresenter::ResultEnter() {
  // The flag is ignored: play goes on whatever the ad reports.
  _adService->ShowInterstitial([this](bool) { _stateMachine.ChangeState(_prepare); });
}

engine::task::Task<> GameScenePresenter::FailProcedure() {
  // Scaled time, so the one-second delay follows the game's time scale.
  co_await engine::task::Delay(*_engine, kFailPanelDelay, engine::task::TimeKind::Scaled);
  _uiSystem->ShowFail();
  _compositeDisposable.Add(_uiSystem->TapScreen().First().Subscribe([this](const auto&) {
    // The state stays fail until the ad calls back; entering retry then hides the panel through
    // fail's Exit.
    _adService->ShowInterstitial([this](bool) { _stateMachine.ChangeState(_retry); });
  }));
}

engine::task::Task<> GameScenePresenter::RetryProcedure() {
  // Retry reloads the same scene from scratch, because _stageInfo is left unchanged.
  co_await UnloadStage();
  co_await LoadStage();
  _stateMachine.ChangeState(_play);
}

engine::task::Task<> GameScenePresenter::PrepareProcedure() {
  _fadeEffect->FadeOut();
  // Waits for the fade to finish so that the scene swap happens out of sight.
  co_await engine::task::FirstValue(_fadeEffect->OnFadeOutCompleteAsObservable());
  co_await UnloadStage();
  _gameCamera->ResetTransform();
  // Only after the unload, which still needed the old stage's scene name.
  _stageInfo = _stageService->NextStageInfo(*_stageInfo);
  if (_stageInfo == nullptr) throw std::runtime_error("the stage catalogue has no first stage");
  co_await LoadStage();
  _fadeEffect->FadeIn();
  // Play, with its start report and subscriptions, begins once the new stage is fully visible.
  co_await engine::task::FirstValue(_fadeEffect->OnFadeInCompleteAsObservable());
  _stateMachine.ChangeState(_play);
}

}  // namespace Game
