#include "game/GameSystem.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/rx/FrameStreams.h"
#include "engine/spline/SplineComputer.h"
#include "engine/task/Awaitables.h"
#include "game/IStation.h"
#include "game/People.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "presentation/EffectSystem.h"
#include "presentation/UISystem.h"
#include "services/AdService.h"
#include "services/HapticFeedbackService.h"
#include "services/SoundService.h"

namespace Game {

namespace {

bool PointerHeld() { return engine::input::Input::current().GetMouseButton(0); }

// The scene object behind a station or passenger, for the UI to keep its panels off.
template <class T>
engine::Handle<engine::GameObject> ObjectOf(T* thing) {
  auto* component = dynamic_cast<engine::Component*>(thing);
  return component ? engine::Handle<engine::GameObject>(&component->gameObject()) : nullptr;
}

// The passenger on a contact collider: the tag that the contact filter reads and the tag
// that a pick-up changes must be the same object's, or a passenger could board twice.
People* FindPeople(engine::Collider& collider) {
  return collider.gameObject().getComponent<People>();
}

}  // namespace

GameSystem::GameSystem() { SetupStateMachine(); }

GameSystem::~GameSystem() { _compositeDisposable.Clear(); }

void GameSystem::Inject(engine::di::Container& container) {
  Inject(container.Resolve<AdService>(), container.Resolve<HapticFeedbackService>(),
         container.Resolve<SplineDrawer>(), container.Resolve<TrainSystem>(),
         container.Resolve<EffectSystem>(), container.Resolve<UISystem>());
}

void GameSystem::Inject(AdService* adService, HapticFeedbackService* haptics,
                        SplineDrawer* splineDrawer, TrainSystem* trainSystem,
                        EffectSystem* effectSystem, UISystem* uiSystem) {
  _adService = adService;
  _hapticFeedbackService = haptics;
  _splineDrawer = splineDrawer;
  _trainSystem = trainSystem;
  _effectSystem = effectSystem;
  _uiSystem = uiSystem;
}

void GameSystem::SetupStateMachine() {
  _initState.Enter = [this] { InitStateEnter(); };
  _initState.Exit = [this] { InitStateExit(); };
  _drawState.Enter = [this] { DrawStateEnter(); };
  _drawState.Exit = [this] { DrawStateExit(); };
  _moveTutorialState.Enter = [this] { _moveTutorialTask = MoveTutorialStateEnter(); };
  _moveTutorialState.Exit = [this] { MoveTutorialStateExit(); };
  _moveState.Enter = [this] { MoveStateEnter(); };
  _moveState.Exit = [this] { MoveStateExit(); };
  _completeState.Enter = [this] { CompleteStateEnter(); };
  _completeState.Exit = [this] { CompleteStateExit(); };
  _failState.Enter = [this] { FailStateEnter(); };
  _failState.Exit = [this] { FailStateExit(); };
}

Stage* GameSystem::CurrentStage() const { return _currentStage.get(); }

std::vector<PeopleRef> GameSystem::StationPeoples() const {
  return _stationStart ? _stationStart->Peoples() : std::vector<PeopleRef>{};
}

std::vector<PeopleRef> GameSystem::GimmickPeoples() const {
  Stage* stage = _currentStage.get();
  return stage ? stage->PickupPeoples() : std::vector<PeopleRef>{};
}

void GameSystem::SetStage(Stage& stage) {
  _currentStage = &stage;
  _stationStart = stage.StationStart();
  _stationDest = stage.StationDest();
  _splineDrawer->SetStation(*_stationStart, *_stationDest);
  _stateMachine.ChangeState(_initState);
}

void GameSystem::Clear() {
  for (const PeopleRef& people : _peoples)
    if (IPeople* p = people.get()) p->Destroy();
  _peoples.clear();
  _effectSystem->Clear();
  _splineDrawer->Clear();
  _trainSystem->Clear();
  _currentStage = nullptr;
  _stationStart = nullptr;
  _stationDest = nullptr;
}

void GameSystem::Dispose() {
  _compositeDisposable.Clear();
  _moveTutorialTask = {};
}

// An ad may stay open for frames while the play goes on: the train can reach its end, the
// boarding can finish, the presenter can clear the stage. A reset that arrives after its
// state (or its stage) has been left would act on a play that no longer exists, so it is
// dropped then.
std::function<void(bool)> GameSystem::WhileStillIn(FiniteStateMachine::State& state,
                                                   std::function<void()> reset) {
  return [this, &state, stage = _currentStage, reset = std::move(reset)](bool) {
    if (_stateMachine.CurrentState() != &state || !stage || !(stage == _currentStage)) return;
    reset();
  };
}

// --- Init --------------------------------------------------------------------------------

void GameSystem::InitStateEnter() {
  _stationStart->SetupPeople(kStationPeopleCount);
  _peoples = _stationStart->Peoples();
  _trainSystem->Clear();
  for (const PeopleRef& people : GimmickPeoples()) {
    people->SetMotion(MotionType::Walk);
    people->ShowRingEffect();
  }
  UISystem::Objects train;
  for (Train* car : _trainSystem->Trains())
    if (car) train.emplace_back(&car->gameObject());
  UISystem::Objects keepClear = train;
  keepClear.push_back(ObjectOf(_stationStart));
  _uiSystem->SetTutorialFocus(std::move(keepClear), {ObjectOf(_stationDest)});
  // A toot as the train stands ready: the stage is on.
  SoundService::Play(SoundService::Cue::Horn);
  _stateMachine.ChangeState(_drawState);
}

void GameSystem::InitStateExit() { _compositeDisposable.Clear(); }

// --- Draw --------------------------------------------------------------------------------

void GameSystem::ShowDrawTutorials() {
  ShowDrawGuide();
  _uiSystem->ShowDrawTutorial();
  _stationStart->ShowTutorialArrow();
  if (Stage* stage = _currentStage.get()) stage->ShowDrawLineTutorialIfExist();
}

// The tutorial hand's stroke: from the rail end at the start station along the stage's hint
// line when it has one, or only the direction of the destination when it has none.
void GameSystem::ShowDrawGuide() {
  Stage* stage = _currentStage.get();
  if (!stage) return;
  std::vector<engine::Vec3> path{stage->StartPoints().second};
  const engine::GameObject* hint = stage->DrawLineTutorial();
  const auto* line = hint ? hint->getComponent<engine::spline::SplineComputer>() : nullptr;
  if (line && line->pointCount() >= 2) {
    constexpr int kSamples = 16;
    for (int i = 0; i <= kSamples; ++i)
      path.push_back(line->EvaluatePosition(static_cast<double>(i) / kSamples));
  }
  path.push_back(_stationDest->Position());
  _uiSystem->SetDrawGuide(std::move(path), line != nullptr);
}

void GameSystem::HideDrawTutorials() {
  _uiSystem->HideDrawTutorial();
  _stationStart->HideTutorialArrow();
  if (Stage* stage = _currentStage.get()) stage->HideDrawLineTutorialIfExist();
}

void GameSystem::SubscribeHideDrawTutorialsOnce() {
  engine::rx::EveryUpdate()
      .First([this](const int64_t&) { return _splineDrawer->Count() > 2; })
      .Subscribe([this](const int64_t&) { HideDrawTutorials(); })
      .AddTo(_compositeDisposable);
}

void GameSystem::DrawStateEnter() {
  _uiSystem->HideResetButton();
  ShowDrawTutorials();

  engine::rx::EveryUpdate()
      .Subscribe([this](const int64_t&) {
        if (_splineDrawer->Count() >= 3)
          _uiSystem->ShowResetButton();
        else
          _uiSystem->HideResetButton();
      })
      .AddTo(_compositeDisposable);

  SubscribeHideDrawTutorialsOnce();

  // Once the route is complete the passengers are already jumping aboard; cutting the route
  // under them would send the train out on the bare platform, so the reset waits for the
  // move (where it is honoured).
  _uiSystem->ResetButtonClick()
      .Where([this](const engine::rx::Unit&) { return !_splineDrawer->Complete(); })
      .ThrottleFirstFrame(kResetThrottleFrames)
      .Subscribe([this](const engine::rx::Unit&) {
        SoundService::Play(SoundService::Cue::UITap);
        _adService->ShowInterstitial(WhileStillIn(_drawState, [this] { ResetDrawState(); }));
      })
      .AddTo(_compositeDisposable);

  engine::rx::EveryFixedUpdate()
      .Where([this](const int64_t&) { return !_splineDrawer->Complete(); })
      .Subscribe([this](const int64_t&) { _splineDrawer->OnUpdate(); })
      .AddTo(_compositeDisposable);

  engine::rx::EveryUpdate()
      .First([this](const int64_t&) { return _splineDrawer->Complete(); })
      .Subscribe([this](const int64_t&) {
        _trainSystem->PickUpPeople(_peoples,
                                   [this] { _stateMachine.ChangeState(_moveTutorialState); });
      })
      .AddTo(_compositeDisposable);

  _splineDrawer->PointAdd()
      .ThrottleFirstFrame(1)
      .Subscribe([this](const engine::rx::Unit&) {
        _hapticFeedbackService->PlayDraw();
        SoundService::Play(SoundService::Cue::RailClick);
      })
      .AddTo(_compositeDisposable);
}

void GameSystem::ResetDrawState() {
  _splineDrawer->ResetSpline();
  ShowDrawTutorials();
  SubscribeHideDrawTutorialsOnce();
}

void GameSystem::DrawStateExit() {
  _compositeDisposable.Clear();
  _trainSystem->CalcLength();
}

// --- MoveTutorial ------------------------------------------------------------------------

engine::task::Task<> GameSystem::MoveTutorialStateEnter() {
  _uiSystem->ShowMoveTutorial();
  co_await engine::task::Delay(kMoveTutorialWait);
  engine::rx::EveryUpdate()
      .First([](const int64_t&) { return PointerHeld(); })
      .Subscribe([this](const int64_t&) {
        _uiSystem->HideMoveTutorial();
        _stateMachine.ChangeState(_moveState);
      })
      .AddTo(_compositeDisposable);
}

void GameSystem::MoveTutorialStateExit() {
  _compositeDisposable.Clear();
  // Leaving the state before the wait is over cancels the wait (destroying an unfinished
  // task); a finished one is let go, which logs a failure it may have ended with.
  engine::task::Task<> task = std::move(_moveTutorialTask);
  if (task.IsDone()) task.Forget();
}

// --- Move --------------------------------------------------------------------------------

void GameSystem::MoveStateEnter() {
  _goalReached = false;
  SoundService::Play(SoundService::Cue::Horn);
  _effectSystem->PlayDepartureEffect(_trainSystem->ChimneyPosition());

  // After the goal the train runs on by itself and the play is as good as won: a reset then
  // would leave that run going on a route cut back to the platform, so it is not offered.
  _uiSystem->ResetButtonClick()
      .Where([this](const engine::rx::Unit&) { return !_goalReached; })
      .ThrottleFirstFrame(kResetThrottleFrames)
      .Subscribe([this](const engine::rx::Unit&) {
        SoundService::Play(SoundService::Cue::UITap);
        _adService->ShowInterstitial(WhileStillIn(_moveState, [this] {
          ResetMoveState();
          _stateMachine.ChangeState(_drawState);
        }));
      })
      .AddTo(_compositeDisposable);

  _trainSystem->HitGimmick()
      .Subscribe([this](engine::Collider* const& collider) { OnTrainContact(collider); })
      .AddTo(_compositeDisposable);

  engine::rx::EveryFixedUpdate()
      .Subscribe([this](const int64_t&) {
        if (PointerHeld())
          _trainSystem->MoveForward();
        else
          _trainSystem->SlowDown();
        if (_trainSystem->Complete()) _stateMachine.ChangeState(_completeState);
      })
      .AddTo(_compositeDisposable);
}

void GameSystem::OnTrainContact(engine::Collider* collider) {
  if (collider == nullptr) return;
  engine::GameObject& object = collider->gameObject();
  if (object.compareTag("People")) {
    PickUpGimmick(*collider);
  } else if (object.compareTag("Obstacle")) {
    const engine::Vec3 point = object.transform().position();
    // The whole obstacle, not only the part that carries its collider.
    engine::GameObject* whole = &object;
    for (engine::Transform* up = whole->transform().parent();
         up && !up->gameObject().compareTag("Stage"); up = up->parent())
      whole = &up->gameObject();
    UISystem::Objects wreck{engine::Handle<engine::GameObject>(whole)};
    for (Train* car : _trainSystem->Trains())
      if (car) wreck.emplace_back(&car->gameObject());
    _uiSystem->SetFailFocus(std::move(wreck));
    _trainSystem->ProcessExplodeAsync(point).Forget();
    _effectSystem->PlayExplosionEffect(point);
    SoundService::Play(SoundService::Cue::Crash);
    _hapticFeedbackService->PlayError();
    _stateMachine.ChangeState(_failState);
  } else if (object.compareTag("Goal")) {
    if (_goalReached) return;
    _goalReached = true;
    _trainSystem->AutoMoveToEnd();
  }
}

void GameSystem::PickUpGimmick(engine::Collider& collider) {
  People* people = FindPeople(collider);
  if (people == nullptr) return;
  people->HideRingEffect();
  people->Tag("PickUpPeople");
  people->SetMotion(MotionType::Idle);
  _trainSystem->PickUpPeople({PeopleRef(people)});
  // After the jump has drawn its timing, so the pop's particles leave the jump as it was.
  _effectSystem->PlayPickUpEffect(people->transform());
  SoundService::Play(SoundService::Cue::PickUpChime);
  _peoples.emplace_back(people);
}

void GameSystem::ResetMoveState() {
  Stage* stage = _currentStage.get();
  _peoples = stage ? stage->StationStart()->Peoples() : std::vector<PeopleRef>{};
  _trainSystem->ResetPosition();
  _trainSystem->ResetPickupPeoples();
  for (const PeopleRef& people : GimmickPeoples()) {
    people->ResetToStage();
    people->ShowRingEffect();
  }
  for (const PeopleRef& people : StationPeoples()) people->ResetToStage();
  _splineDrawer->ResetSpline();
  _uiSystem->HideMoveTutorial();
}

void GameSystem::MoveStateExit() {
  _uiSystem->HideResetButton();
  _compositeDisposable.Clear();
}

// --- Complete and Fail -------------------------------------------------------------------

void GameSystem::CompleteStateEnter() {
  _uiSystem->HideResetButton();
  UISystem::Objects payoff{ObjectOf(_stationDest)};
  for (const PeopleRef& people : _peoples) payoff.push_back(ObjectOf(people.get()));
  _uiSystem->SetSuccessFocus(std::move(payoff));
  _effectSystem->PlaySuccessEffect(_stationDest->Position());
  SoundService::Play(SoundService::Cue::Fanfare);
  _hapticFeedbackService->PlaySuccess();
  _success.OnNext({});
  _trainSystem->DropOffPeople(*_stationDest, [this] {
    for (const PeopleRef& people : _peoples)
      if (IPeople* p = people.get()) p->SetMotion(MotionType::Dance);
  });
}

void GameSystem::CompleteStateExit() {
  for (const PeopleRef& people : _peoples)
    if (IPeople* p = people.get()) p->SetMotion(MotionType::Idle);
  _compositeDisposable.Clear();
}

void GameSystem::FailStateEnter() {
  _uiSystem->HideResetButton();
  _fail.OnNext({});
}

void GameSystem::FailStateExit() { _compositeDisposable.Clear(); }

}  // namespace Game
