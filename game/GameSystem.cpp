#include "game/GameSystem.h"

#include <stdexcept>
#include <string>

#include "engine/core/EngineContext.h"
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

GameSystem::~GameSystem() { _stateSubscriptions.Clear(); }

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

engine::EngineContext& GameSystem::context() const { return _splineDrawer->context(); }

// --- The states --------------------------------------------------------------------------

// In StateId order. Init moves on to Draw within its Enter; Complete and Fail end a play
// and wait for the presenter's next SetStage.
const std::array<GameSystem::StateFunctions, GameSystem::kStateCount>
    GameSystem::kStateFunctions{{
        {&GameSystem::EnterInit, nullptr, nullptr, nullptr},
        {&GameSystem::EnterDraw, &GameSystem::UpdateDraw, &GameSystem::FixedUpdateDraw,
         &GameSystem::ExitDraw},
        // Its Update starts only when the wait is over (WaitBeforeMoveTutorialTakesPresses).
        {&GameSystem::EnterMoveTutorial, nullptr, nullptr, &GameSystem::ExitMoveTutorial},
        {&GameSystem::EnterMove, nullptr, &GameSystem::FixedUpdateMove, &GameSystem::ExitMove},
        {&GameSystem::EnterComplete, nullptr, nullptr, &GameSystem::ExitComplete},
        {&GameSystem::EnterFail, nullptr, nullptr, nullptr},
    }};

void GameSystem::SetupStateMachine() {
  for (size_t i = 0; i < kStateCount; ++i) {
    FiniteStateMachine::State& state = _states[i];
    const StateFunctions& functions = kStateFunctions[i];
    state.Enter = [this, &state, &functions] {
      if (functions.enter) (this->*functions.enter)();
      // An Enter that has already moved on (Init does) leaves no ticks behind.
      if (_stateMachine.CurrentState() != &state) return;
      if (functions.update) UpdateWhileInState(functions.update);
      if (functions.fixedUpdate)
        engine::rx::EveryFixedUpdate(context())
            .Subscribe([this, fixedUpdate = functions.fixedUpdate](const int64_t&) {
              (this->*fixedUpdate)();
            })
            .AddTo(_stateSubscriptions);
    };
    state.Exit = [this, &functions] {
      _stateSubscriptions.Clear();
      if (functions.exit) (this->*functions.exit)();
    };
  }
}

void GameSystem::UpdateWhileInState(void (GameSystem::*update)()) {
  engine::rx::EveryUpdate(context())
      .Subscribe([this, update](const int64_t&) { (this->*update)(); })
      .AddTo(_stateSubscriptions);
}

void GameSystem::ChangeState(StateId id) { _stateMachine.ChangeState(StateOf(id)); }

bool GameSystem::IsIn(StateId id) const {
  return _stateMachine.CurrentState() == &_states[static_cast<size_t>(id)];
}

// --- Stage -------------------------------------------------------------------------------

Stage* GameSystem::CurrentStage() const { return _currentStage.get(); }

IStation* GameSystem::StationStart() const {
  const Stage* stage = _currentStage.get();
  return stage ? stage->StationStart() : nullptr;
}

IStation* GameSystem::StationDest() const {
  const Stage* stage = _currentStage.get();
  return stage ? stage->StationDest() : nullptr;
}

std::vector<PeopleRef> GameSystem::StationPeoples() const {
  const IStation* start = StationStart();
  return start ? start->Peoples() : std::vector<PeopleRef>{};
}

std::vector<PeopleRef> GameSystem::GimmickPeoples() const {
  Stage* stage = _currentStage.get();
  return stage ? stage->PickupPeoples() : std::vector<PeopleRef>{};
}

void GameSystem::SetStage(Stage& stage) {
  IStation* start = stage.StationStart();
  IStation* dest = stage.StationDest();
  if (!start || !dest)
    throw std::runtime_error("GameSystem: the stage on '" + stage.gameObject().path() +
                             "' has no " + (start ? "_stationDest" : "_stationStart"));
  _currentStage = &stage;
  _splineDrawer->SetStation(*start, *dest);
  ChangeState(StateId::Init);
}

void GameSystem::Clear() {
  for (const PeopleRef& people : _peoples)
    if (IPeople* p = people.get()) p->Destroy();
  _peoples.clear();
  _effectSystem->Clear();
  _splineDrawer->Clear();
  _trainSystem->Clear();
  _currentStage = nullptr;
}

void GameSystem::Dispose() {
  _stateSubscriptions.Clear();
  _moveTutorialTask = {};
}

// An ad may stay open for frames while the play goes on: the train can reach its end, the
// boarding can finish, the presenter can clear the stage. A reset that arrives after its
// state (or its stage) has been left would act on a play that no longer exists, so it is
// dropped then.
std::function<void(bool)> GameSystem::WhileStillIn(StateId state, std::function<void()> reset) {
  return [this, state, stage = _currentStage, reset = std::move(reset)](bool) {
    if (!IsIn(state) || !stage || !(stage == _currentStage)) return;
    reset();
  };
}

// --- Init --------------------------------------------------------------------------------

void GameSystem::EnterInit() {
  IStation* start = StationStart();
  start->SetupPeople(kStationPeopleCount);
  _peoples = start->Peoples();
  ReserveForRiders();
  _trainSystem->Clear();
  for (const PeopleRef& people : GimmickPeoples()) {
    people->SetMotion(MotionType::Walk);
    people->ShowRingEffect();
  }
  UISystem::Objects train;
  for (Train* car : _trainSystem->Trains())
    if (car) train.emplace_back(&car->gameObject());
  UISystem::Objects keepClear = train;
  keepClear.push_back(ObjectOf(start));
  _uiSystem->SetTutorialFocus(std::move(keepClear), {ObjectOf(StationDest())});
  // A toot as the train stands ready: the stage is on.
  SoundService::Play(SoundService::Cue::Horn);
  ChangeState(StateId::Draw);
}

// --- Draw --------------------------------------------------------------------------------

void GameSystem::ShowDrawTutorials() {
  ShowDrawGuide();
  _uiSystem->ShowDrawTutorial();
  if (IStation* start = StationStart()) start->ShowTutorialArrow();
  if (Stage* stage = _currentStage.get()) stage->ShowDrawLineTutorialIfExist();
  // Hidden again by the route's first drawn point.
  _drawTutorialsShown = true;
}

// The tutorial hand's stroke: from the rail end at the start station along the stage's hint
// line when it has one, or only the direction of the destination when it has none.
void GameSystem::ShowDrawGuide() {
  Stage* stage = _currentStage.get();
  IStation* dest = StationDest();
  if (!stage || !dest) return;
  std::vector<engine::Vec3> path{stage->StartPoints().second};
  const engine::GameObject* hint = stage->DrawLineTutorial();
  const auto* line = hint ? hint->getComponent<engine::spline::SplineComputer>() : nullptr;
  if (line && line->pointCount() >= 2) {
    constexpr int kSamples = 16;
    for (int i = 0; i <= kSamples; ++i)
      path.push_back(line->EvaluatePosition(static_cast<double>(i) / kSamples));
  }
  path.push_back(dest->Position());
  _uiSystem->SetDrawGuide(std::move(path), line != nullptr);
}

void GameSystem::HideDrawTutorials() {
  _drawTutorialsShown = false;
  _uiSystem->HideDrawTutorial();
  if (IStation* start = StationStart()) start->HideTutorialArrow();
  if (Stage* stage = _currentStage.get()) stage->HideDrawLineTutorialIfExist();
}

void GameSystem::EnterDraw() {
  _boardingStarted = false;
  _uiSystem->HideResetButton();
  ShowDrawTutorials();

  // Once the route is complete the passengers are already jumping aboard; cutting the route
  // under them would send the train out on the bare platform, so the reset waits for the
  // move (where it is honoured).
  _uiSystem->ResetButtonClick()
      .Where([this](const engine::rx::Unit&) { return !_splineDrawer->Complete(); })
      .ThrottleFirstFrame(context().time(), kResetThrottleFrames)
      .Subscribe([this](const engine::rx::Unit&) {
        SoundService::Play(SoundService::Cue::UITap);
        _adService->ShowInterstitial(WhileStillIn(StateId::Draw, [this] { ResetDrawState(); }));
      })
      .AddTo(_stateSubscriptions);

  _splineDrawer->PointAdd()
      .ThrottleFirstFrame(context().time(), 1)
      .Subscribe([this](const engine::rx::Unit&) {
        _hapticFeedbackService->PlayDraw();
        SoundService::Play(SoundService::Cue::RailClick);
      })
      .AddTo(_stateSubscriptions);
}

void GameSystem::UpdateDraw() {
  const int points = _splineDrawer->Count();
  if (points >= 3)
    _uiSystem->ShowResetButton();
  else
    _uiSystem->HideResetButton();
  if (_drawTutorialsShown && points > 2) HideDrawTutorials();
  if (!_boardingStarted && _splineDrawer->Complete()) {
    _boardingStarted = true;
    _trainSystem->PickUpPeople(_peoples, [this] { ChangeState(StateId::MoveTutorial); });
  }
}

void GameSystem::FixedUpdateDraw() {
  if (!_splineDrawer->Complete()) _splineDrawer->OnUpdate();
}

void GameSystem::ResetDrawState() {
  _splineDrawer->ResetSpline();
  ShowDrawTutorials();
}

void GameSystem::ExitDraw() { _trainSystem->CalcLength(); }

// --- MoveTutorial ------------------------------------------------------------------------

void GameSystem::EnterMoveTutorial() {
  _uiSystem->ShowMoveTutorial();
  _moveTutorialTask = WaitBeforeMoveTutorialTakesPresses();
}

// A press held from the move tutorial's first frame starts the move only once the wait is
// over.
engine::task::Task<> GameSystem::WaitBeforeMoveTutorialTakesPresses() {
  co_await engine::task::Delay(context(), kMoveTutorialWait);
  UpdateWhileInState(&GameSystem::UpdateMoveTutorial);
}

void GameSystem::UpdateMoveTutorial() {
  if (!context().input().GetMouseButton(0)) return;
  _uiSystem->HideMoveTutorial();
  ChangeState(StateId::Move);
}

void GameSystem::ExitMoveTutorial() {
  // Leaving the state before the wait is over cancels the wait (destroying an unfinished
  // task); a finished one is let go, which logs a failure it may have ended with.
  engine::task::Task<> task = std::move(_moveTutorialTask);
  if (task.IsDone()) task.Forget(context());
}

// --- Move --------------------------------------------------------------------------------

void GameSystem::EnterMove() {
  _goalReached = false;
  SoundService::Play(SoundService::Cue::Horn);
  _effectSystem->PlayDepartureEffect(_trainSystem->ChimneyPosition());

  // After the goal the train runs on by itself and the play is as good as won: a reset then
  // would leave that run going on a route cut back to the platform, so it is not offered.
  _uiSystem->ResetButtonClick()
      .Where([this](const engine::rx::Unit&) { return !_goalReached; })
      .ThrottleFirstFrame(context().time(), kResetThrottleFrames)
      .Subscribe([this](const engine::rx::Unit&) {
        SoundService::Play(SoundService::Cue::UITap);
        _adService->ShowInterstitial(WhileStillIn(StateId::Move, [this] {
          ResetMoveState();
          ChangeState(StateId::Draw);
        }));
      })
      .AddTo(_stateSubscriptions);

  _trainSystem->HitGimmick()
      .Subscribe([this](engine::Collider* const& collider) { OnTrainContact(collider); })
      .AddTo(_stateSubscriptions);
}

void GameSystem::FixedUpdateMove() {
  if (context().input().GetMouseButton(0))
    _trainSystem->MoveForward();
  else
    _trainSystem->SlowDown();
  if (_trainSystem->Complete()) ChangeState(StateId::Complete);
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
    _trainSystem->ProcessExplodeAsync(point).Forget(context());
    _effectSystem->PlayExplosionEffect(point);
    SoundService::Play(SoundService::Cue::Crash);
    _hapticFeedbackService->PlayError();
    ChangeState(StateId::Fail);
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
  _trainSystem->PickUpPassenger(PeopleRef(people));
  // After the jump has drawn its timing, so the pop's particles leave the jump as it was.
  _effectSystem->PlayPickUpEffect(people->transform());
  SoundService::Play(SoundService::Cue::PickUpChime);
  _peoples.emplace_back(people);
}

// Room for every passenger of the stage, and its pick-up effects made ahead, so that a
// pick-up on the way (in the Move state) allocates nothing.
void GameSystem::ReserveForRiders() {
  const size_t pickUps = GimmickPeoples().size();
  const size_t riders = _peoples.size() + pickUps;
  _peoples.reserve(riders);
  _trainSystem->ReserveRiders(riders);
  _effectSystem->PrepareForPickUps(pickUps);
}

void GameSystem::ResetMoveState() {
  _peoples = StationPeoples();
  ReserveForRiders();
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

void GameSystem::ExitMove() { _uiSystem->HideResetButton(); }

// --- Complete and Fail -------------------------------------------------------------------

void GameSystem::EnterComplete() {
  _uiSystem->HideResetButton();
  IStation* dest = StationDest();
  UISystem::Objects payoff{ObjectOf(dest)};
  for (const PeopleRef& people : _peoples) payoff.push_back(ObjectOf(people.get()));
  _uiSystem->SetSuccessFocus(std::move(payoff));
  if (dest) _effectSystem->PlaySuccessEffect(dest->Position());
  SoundService::Play(SoundService::Cue::Fanfare);
  _hapticFeedbackService->PlaySuccess();
  _success.OnNext({});
  // The success signal may already have moved the play on.
  dest = StationDest();
  if (!dest) return;
  _trainSystem->DropOffPeople(*dest, [this] {
    for (const PeopleRef& people : _peoples)
      if (IPeople* p = people.get()) p->SetMotion(MotionType::Dance);
  });
}

void GameSystem::ExitComplete() {
  for (const PeopleRef& people : _peoples)
    if (IPeople* p = people.get()) p->SetMotion(MotionType::Idle);
}

void GameSystem::EnterFail() {
  _uiSystem->HideResetButton();
  _fail.OnNext({});
}

}  // namespace Game
