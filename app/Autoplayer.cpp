#include "app/Autoplayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "app/Autoplay/CrossingWatch.h"
#include "app/Autoplay/GroundGrid.h"
#include "app/Autoplay/PathTable.h"
#include "app/Autoplay/RoutePlanner.h"
#include "app/Autoplay/TrainDriver.h"
#include "app/Constants/LayersConstant.h"
#include "app/Constants/ScenesConstant.h"
#include "app/Constants/TagsConstant.h"
#include "app/FiniteStateMachine/State.h"
#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/SceneContextRunner.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "game/Car.h"
#include "game/GameSystem.h"
#include "game/IPeople.h"
#include "game/IStation.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "presentation/FadeEffect.h"
#include "presentation/UISystem.h"

namespace railsketch {

namespace {

using autoplay::Ground;
using engine::Vec2;
using engine::Vec3;

constexpr std::string_view kDrawState = "GameSystem#DrawState";
constexpr std::string_view kMoveTutorialState = "GameSystem#MoveTutorialState";
constexpr std::string_view kMoveState = "GameSystem#MoveState";
constexpr std::string_view kCompleteState = "GameSystem#CompleteState";
constexpr std::string_view kFailState = "GameSystem#FailState";

// World units the finger travels per frame while drawing: with five physics steps in six
// frames the drawer samples at most two frames' travel apart, well inside its reach.
constexpr float kStrokeStep = 4.0f;
// Frames the finger rests at the end of a stroke before it lifts.
constexpr int kSettleFrames = 6;
// Grid cell of the route planner, world units.
constexpr float kCellSize = 2.0f;
// Pixels along the screen's edges that a finger does not use.
constexpr float kScreenInset = 6.0f;
// A straight departure from the platform's end, world units.
constexpr float kDeparture = 8.0f;
// Room kept around platforms beyond their rails, world units.
constexpr float kPlatformRoom = 5.0f;
// Extra cost per unit of route length near a lane cars drive, and how near counts.
constexpr float kLaneCost = 2.5f;
constexpr float kLaneReach = 7.0f;
// Frames of standing still in the Move state (or of waiting in the move tutorial) after
// which the route is given up (or the train simply starts).
constexpr int kStuckFrames = 300;
constexpr int kTapCooldown = 15;
constexpr int kPanelReadFrames = 30;
constexpr int kResetCooldown = 12;

bool IsState(const FiniteStateMachine::State* state, std::string_view name) {
  return state && state->Name() == name;
}

bool Shows(const engine::Handle<engine::ui::UIRect>& rect) {
  const engine::ui::UIRect* r = rect.get();
  return r && r->gameObject().activeInHierarchy();
}

Vec2 Normalized(Vec2 v, Vec2 fallback) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : fallback;
}

engine::spline::SplineFollower* MovingFollower(const Game::Car* car) {
  if (!car) return nullptr;
  engine::spline::SplineFollower* follower = car->Follower();
  if (!follower || !follower->isActiveAndEnabled() || follower->isDestroyPending() ||
      !follower->follow() || follower->followSpeed() == 0)
    return nullptr;
  return follower->spline() ? follower : nullptr;
}

// Every component of type T under the roots of a scene, in scene order.
template <class T>
std::vector<T*> ComponentsIn(const engine::Scene& scene) {
  std::vector<T*> out;
  for (engine::GameObject* root : scene.rootObjects())
    if (root) root->getComponentsInChildren<T>(out);
  return out;
}

}  // namespace

int StageNumberOfScene(std::string_view sceneName) {
  constexpr std::string_view kPrefix = "Stage";
  if (sceneName.size() <= kPrefix.size() || sceneName.substr(0, kPrefix.size()) != kPrefix)
    return 0;
  const std::string_view digits = sceneName.substr(kPrefix.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number <= 0) return 0;
  return number;
}

Autoplayer::Autoplayer(engine::Engine& engine)
    : engine_(engine),
      crossingWatch_(std::make_unique<autoplay::CrossingWatch>()),
      routeTable_(std::make_unique<autoplay::PathTable>()),
      driver_(std::make_unique<autoplay::TrainDriver>()) {}

Autoplayer::~Autoplayer() = default;

// --- Looking at the scenes -----------------------------------------------------------------

bool Autoplayer::FindGame() {
  if (gameScene_.alive() && game_) return true;
  game_ = nullptr;
  engine::SceneManager& scenes = engine_.scenes();
  engine::di::SceneContextRunner& contexts = engine_.sceneContexts();
  // The game scene by its name first; any scene whose composition holds a game system else.
  for (int pass = 0; pass < 2 && !game_; ++pass)
    for (int i = 0; i < scenes.sceneCount() && !game_; ++i) {
      engine::Scene& scene = scenes.sceneAt(i);
      if (pass == 0 && scene.name() != ScenesConstant::Game.Name) continue;
      engine::di::Container* container = contexts.containerOf(scene);
      if (!container) continue;
      Game::GameSystem* game = container->TryResolve<Game::GameSystem>();
      if (!game) continue;
      game_ = game;
      gameScene_ = &scene;
      ui_ = container->TryResolve<UISystem>();
      drawer_ = container->TryResolve<Game::SplineDrawer>();
      train_ = container->TryResolve<Game::TrainSystem>();
      succeeded_ = container->TryResolve<engine::ui::UIRect>("Succeeded");
      failed_ = container->TryResolve<engine::ui::UIRect>("Failed");
      resetButton_ = container->TryResolve<engine::ui::Button>("ButtonReset");
      fade_ = container->TryResolve<FadeEffect>();
    }
  if (game_ && (!drawer_ || !train_)) {
    spdlog::error("Autoplayer: the game scene has no route drawer or train system");
    game_ = nullptr;
  }
  return game_ != nullptr;
}

void Autoplayer::FindStage() {
  engine::SceneManager& scenes = engine_.scenes();
  Game::Stage* found = nullptr;
  for (int i = 0; i < scenes.sceneCount() && !found; ++i) {
    const engine::Scene& scene = scenes.sceneAt(i);
    if (!scene.isLoaded()) continue;
    if (engine::GameObject* root = scene.findRootWithTag(TagsConstant::Stage))
      found = root->getComponent<Game::Stage>();
  }
  if (found == stage_.get()) return;
  if (!found) {
    stage_ = nullptr;
    return;
  }
  BeginPlay(*found);
}

void Autoplayer::BeginPlay(Game::Stage& stage) {
  stage_ = &stage;
  const engine::Scene* scene = stage.gameObject().scene();
  stageNumber_ = scene ? StageNumberOfScene(scene->name()) : 0;
  const auto crashed = crashes_.find(scene ? scene->name() : std::string());
  caution_ = crashed == crashes_.end() ? 0 : std::min(crashed->second, 3);
  frames_ = 0;
  reported_ = false;
  lastState_ = nullptr;
  drawStep_ = DrawStep::Begin;
  attempt_ = 0;
  routesDrawn_ = 0;
  route_.clear();
  routeDistances_.clear();
  // The driver points into the last play's tables: it starts afresh with this play's.
  *driver_ = autoplay::TrainDriver();
  driverRouteVersion_ = 0;
  stillFrames_ = 0;
  waitFrames_ = 0;
  waitedFrames_ = 0;
  routeLength_ = 0;
  *crossingWatch_ = autoplay::CrossingWatch();
  Survey();
}

// What a stage holds that moves or stands in the way: cars with their lanes, other
// obstacles, and the goal. Read once a play; the cars' states are read every frame.
void Autoplayer::Survey() {
  obstacles_.clear();
  goals_.clear();
  lanes_.clear();
  laneRoads_.clear();
  std::vector<const engine::spline::SplineComputer*> roads;
  const engine::Scene* scene = stage_->gameObject().scene();
  if (!scene) return;
  for (engine::Collider* collider : ComponentsIn<engine::Collider>(*scene)) {
    engine::GameObject& object = collider->gameObject();
    const auto* box = dynamic_cast<engine::BoxCollider*>(collider);
    const Vec3 scale = object.transform().lossyScale();
    const Vec3 size = box ? box->size() * scale : Vec3(4, 1, 8);
    if (object.compareTag(TagsConstant::Goal) && box) {
      const engine::Transform& t = object.transform();
      GoalBox goal;
      goal.center = Ground(t.transformPoint(box->center()));
      goal.axisX = Normalized(Ground(t.right()), {1, 0});
      goal.axisZ = Normalized(Ground(t.forward()), {0, 1});
      goal.halfX = std::abs(size.x) * 0.5f;
      goal.halfZ = std::abs(size.z) * 0.5f;
      goals_.push_back(goal);
      continue;
    }
    if (!object.compareTag(TagsConstant::Obstacle)) continue;
    Obstacle o;
    o.object = &object;
    o.car = object.getComponent<Game::Car>();
    o.halfWidth = std::abs(size.x) * 0.5f;
    o.halfLength = std::abs(size.z) * 0.5f;
    o.radius = std::sqrt(o.halfWidth * o.halfWidth + o.halfLength * o.halfLength);
    obstacles_.push_back(o);
  }
  // A lane for every car on a road, moving now or not (a parked car may start).
  for (Obstacle& o : obstacles_) {
    const Game::Car* car = o.car.get();
    engine::spline::SplineFollower* follower = car ? car->Follower() : nullptr;
    const engine::spline::SplineComputer* road = follower ? follower->spline() : nullptr;
    if (!road || road->CalculateLength() <= 0) continue;
    const Vec2 offset = follower->motionOffset();
    autoplay::PathTable lane;
    lane.Build(road->CalculateLength(), 1.0, [road, offset](double d) {
      const engine::spline::SplineSample s = road->EvaluateAtDistance(d);
      const Vec3 p = s.position + s.right * offset.x + s.up * offset.y;
      return autoplay::GroundPose{Ground(p), Normalized(Ground(s.forward), {0, 1})};
    });
    o.lane = static_cast<int>(lanes_.size());
    lanes_.push_back(std::move(lane));
    const auto known = std::find(roads.begin(), roads.end(), road);
    laneRoads_.push_back(static_cast<int>(known - roads.begin()));
    if (known == roads.end()) roads.push_back(road);
  }
  carStates_.clear();
  carStates_.reserve(obstacles_.size());
  standing_.clear();
  standing_.reserve(obstacles_.size());
}

engine::Vec2 Autoplayer::ScreenOf(const Vec3& world) const {
  const engine::Camera* camera = engine_.context().render().list().mainCamera();
  if (!camera) return {0, 0};
  const Vec3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// Where the finger holds the train and taps panels: the start station on the screen, or the
// middle of the screen, never on the reset button.
engine::Vec2 Autoplayer::NeutralPoint() const {
  const engine::Screen& screen = engine_.context().render().screen();
  const Vec2 middle(static_cast<float>(screen.width()) * 0.5f,
                    static_cast<float>(screen.height()) * 0.5f);
  Vec2 p = middle;
  if (const Game::Stage* stage = stage_.get())
    if (const Game::IStation* start = stage->StationStart()) p = ScreenOf(start->Position());
  const engine::ui::Button* reset = resetButton_.get();
  const engine::ui::UIRect* rect =
      reset ? reset->gameObject().getComponent<engine::ui::UIRect>() : nullptr;
  const bool onScreen = p.x > kScreenInset && p.y > kScreenInset &&
                        p.x < static_cast<float>(screen.width()) - kScreenInset &&
                        p.y < static_cast<float>(screen.height()) - kScreenInset;
  if (!onScreen || (rect && rect->pixelRect().contains(p))) p = middle;
  return p;
}

// --- The frame -----------------------------------------------------------------------------

void Autoplayer::BeforeFrame() {
  engine::input::ScriptedPointer& pointer = engine_.input().scripted();
  if (tapCooldown_ > 0) --tapCooldown_;
  if (resetCooldown_ > 0) --resetCooldown_;
  if (!FindGame()) return;
  FindStage();
  if (stage_.alive() && !reported_) ++frames_;
  if (TapPanels()) return;
  Game::Stage* stage = stage_.get();
  // A player waits for the screen to clear before touching the next stage.
  if (const FadeEffect* fade = fade_.get(); fade && fade->value() > 0 && !reported_) {
    if (pointer.pressed()) pointer.release();
    return;
  }
  if (!stage || game_->CurrentStage() != stage) {
    if (pointer.pressed()) pointer.release();
    return;
  }
  if (reported_) {
    if (pointer.pressed()) pointer.release();
    return;
  }

  const FiniteStateMachine::State* state = game_->CurrentState();
  const bool entered = state != lastState_;
  lastState_ = state;
  if (IsState(state, kCompleteState)) {
    Hold(false);
    Report(true);
  } else if (IsState(state, kFailState)) {
    Hold(false);
    Report(false);
  } else if (IsState(state, kDrawState)) {
    if (entered) drawStep_ = DrawStep::Begin;
    Draw();
  } else if (IsState(state, kMoveTutorialState)) {
    if (entered) waitFrames_ = 0;
    Ride(false);
  } else if (IsState(state, kMoveState)) {
    if (entered) {
      stillFrames_ = 0;
      spdlog::debug("Autoplayer: frame {}: the train sets off", engine_.time().frameCount());
    }
    Ride(true);
  }
}

void Autoplayer::Report(bool cleared) {
  if (reported_) return;
  reported_ = true;
  if (!cleared)
    if (const Game::Stage* stage = stage_.get())
      if (const engine::Scene* scene = stage->gameObject().scene()) ++crashes_[scene->name()];
  spdlog::info("Autoplayer: stage {} {} after {} frames", stageNumber_,
               cleared ? "cleared" : "failed", frames_);
  spdlog::debug("Autoplayer: frame {}: the play ends", engine_.time().frameCount());
  if (onStageFinished) {
    AutoplayStageResult result{stageNumber_, cleared, frames_};
    result.routeLength = routeLength_;
    result.crossings = crossingWatch_->Count();
    result.waitedFrames = waitedFrames_;
    result.smallestMargin = crossingWatch_->SmallestMargin();
    onStageFinished(result);
  }
}

bool Autoplayer::TapPanels() {
  if (!Shows(succeeded_) && !Shows(failed_)) {
    panelSeen_ = false;
    return false;
  }
  // Which frame shows the panel first: scripts pick their pictures by it. A player reads the
  // panel for a moment before tapping it.
  if (!panelSeen_) {
    spdlog::debug("Autoplayer: frame {}: the {} panel shows", engine_.time().frameCount(),
                  Shows(succeeded_) ? "success" : "failure");
    tapCooldown_ = std::max(tapCooldown_, kPanelReadFrames);
  }
  panelSeen_ = true;
  engine::input::ScriptedPointer& pointer = engine_.input().scripted();
  if (pointer.pressed()) {
    pointer.release();
  } else if (tapCooldown_ == 0) {
    pointer.tap(NeutralPoint());
    tapCooldown_ = kTapCooldown;
  }
  return true;
}

void Autoplayer::Hold(bool hold) {
  engine::input::ScriptedPointer& pointer = engine_.input().scripted();
  if (hold && !pointer.pressed())
    pointer.pressAt(NeutralPoint());
  else if (!hold && pointer.pressed())
    pointer.release();
}

void Autoplayer::ClickReset() {
  engine::input::ScriptedPointer& pointer = engine_.input().scripted();
  if (pointer.pressed()) {
    pointer.release();
    return;
  }
  const engine::ui::Button* button = resetButton_.get();
  if (!button || !button->gameObject().activeInHierarchy() || resetCooldown_ > 0) return;
  const auto* rect = button->gameObject().getComponent<engine::ui::UIRect>();
  if (!rect) return;
  const engine::Rect r = rect->pixelRect();
  pointer.tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
  resetCooldown_ = kResetCooldown;
}

// --- Drawing -------------------------------------------------------------------------------

void Autoplayer::Draw() {
  engine::input::ScriptedPointer& pointer = engine_.input().scripted();
  // A complete route: the passengers are boarding; the finger stays off.
  if (drawer_->Complete()) {
    if (pointer.pressed()) pointer.release();
    return;
  }
  switch (drawStep_) {
    case DrawStep::Begin:
      if (pointer.pressed()) {
        pointer.release();
        return;
      }
      // A route already begun by someone else is cleared first.
      if (drawer_->Count() > 2) {
        drawStep_ = DrawStep::Reset;
        return;
      }
      PlanRoute();
      if (route_.empty()) return;
      ++routesDrawn_;
      strokeAt_ = 0;
      pointer.pressAt(ScreenOf(route_.front()));
      drawStep_ = DrawStep::Stroke;
      return;
    case DrawStep::Stroke:
      strokeAt_ = std::min(strokeAt_ + kStrokeStep, routeDistances_.back());
      pointer.moveTo(ScreenOf(StrokePoint(strokeAt_)));
      if (strokeAt_ >= routeDistances_.back()) {
        settleFrames_ = 0;
        drawStep_ = DrawStep::Settle;
      }
      return;
    case DrawStep::Settle:
      if (++settleFrames_ >= kSettleFrames) {
        pointer.release();
        drawStep_ = DrawStep::Check;
      }
      return;
    case DrawStep::Check:
      // Still not complete after the finger lifted: take the route back and try again with
      // less room to spare.
      spdlog::warn("Autoplayer: the route on stage {} did not reach the destination; redrawing",
                   stageNumber_);
      ++attempt_;
      drawStep_ = DrawStep::Reset;
      return;
    case DrawStep::Reset:
      if (drawer_->Count() <= 2) {
        drawStep_ = DrawStep::Begin;
        return;
      }
      ClickReset();
      return;
  }
}

engine::Vec3 Autoplayer::StrokePoint(float distance) const {
  const auto it = std::upper_bound(routeDistances_.begin(), routeDistances_.end(), distance);
  if (it == routeDistances_.begin()) return route_.front();
  if (it == routeDistances_.end()) return route_.back();
  const size_t i = static_cast<size_t>(it - routeDistances_.begin());
  const float span = routeDistances_[i] - routeDistances_[i - 1];
  const float t = span > 0 ? (distance - routeDistances_[i - 1]) / span : 0.0f;
  return route_[i - 1] + (route_[i] - route_[i - 1]) * t;
}

namespace {

// Every unit step from `a` to `b` lies on drawable ground.
bool ClearSegment(const autoplay::GroundGrid& grid, Vec2 a, Vec2 b) {
  const int n = std::max(1, static_cast<int>(glm::distance(a, b)));
  for (int k = 0; k <= n; ++k)
    if (!grid.DrawableAt(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n))))
      return false;
  return true;
}

// The ground the screen shows at height `y`, as an empty grid; none when the camera sees no
// ground.
std::optional<autoplay::GroundGrid> VisibleGround(const engine::Camera& camera, float y) {
  const engine::Screen& screen = camera.context().render().screen();
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
  for (const Vec2 corner : {Vec2(0, 0), Vec2(w, 0), Vec2(0, h), Vec2(w, h)}) {
    const engine::Ray ray = camera.ScreenPointToRay(corner);
    if (std::abs(ray.direction.y) < 1e-5f) continue;
    const float t = (y - ray.origin.y) / ray.direction.y;
    const Vec2 p = Ground(ray.GetPoint(t));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  if (lo.x > hi.x) return std::nullopt;
  return autoplay::GroundGrid(lo, hi, kCellSize);
}

// Head: the platform's end and a short straight run on, as long as the ground allows.
std::vector<Vec2> RouteHead(const autoplay::GroundGrid& grid, Vec2 startFar, Vec2 leave) {
  std::vector<Vec2> head{startFar};
  for (const float run : {kDeparture * 2, kDeparture * 1.5f, kDeparture, kDeparture * 0.5f}) {
    const Vec2 d = startFar + leave * run;
    if (ClearSegment(grid, startFar, d)) {
      head.push_back(d);
      break;
    }
  }
  return head;
}

// Tail: a point the completion assist takes, on the near rail point's half of the
// destination platform, reached from the open side of the rails by a straight approach
// where the ground has room for one.
std::vector<Vec2> RouteTail(const autoplay::GroundGrid& grid, const Game::IStation& dest,
                            Vec2 startFar, float completeAssistDistance) {
  const auto [f, g] = dest.StationSplinePositions();
  const Vec2 destCenter = Ground(dest.Position());
  const Vec2 near = Ground(f), far = Ground(g);
  const Vec2 axis = Normalized(far - near, {1, 0});
  const Vec2 rails = (near + far) * 0.5f;
  Vec2 open = rails - destCenter - axis * glm::dot(rails - destCenter, axis);
  open = Normalized(
      open, Normalized(Vec2(-axis.y, axis.x) *
                           (glm::dot(Vec2(-axis.y, axis.x), startFar - rails) < 0 ? -1.0f : 1.0f),
                       {0, -1}));
  const float assist = completeAssistDistance - 2.0f;
  Vec2 end = destCenter;
  for (float along = glm::distance(rails, near); along >= 0; along -= 1.0f) {
    const Vec2 candidate = rails - axis * along + open * 1.5f;
    if (glm::distance(candidate, destCenter) <= assist) {
      end = candidate;
      break;
    }
  }
  std::vector<Vec2> tail;
  for (const float degrees : {0.0f, 30.0f, 60.0f, 85.0f}) {
    const float r = glm::radians(degrees);
    const Vec2 dir = open * std::cos(r) - axis * std::sin(r);
    for (const float length : {16.0f, 12.0f, 9.0f}) {
      const Vec2 p = end + dir * length;
      int i = 0, j = 0;
      if (!grid.CellOf(p, i, j) || !grid.Open(i, j) || grid.Clearance(i, j) < 2.0f) continue;
      if (!ClearSegment(grid, p, end)) continue;
      tail.push_back(p);
      break;
    }
    if (!tail.empty()) break;
  }
  tail.push_back(end);
  return tail;
}

// The waiting passengers that stand on open ground.
std::vector<Vec2> ReachablePickups(const autoplay::GroundGrid& grid, const Game::Stage& stage) {
  std::vector<Vec2> pickups;
  for (const Game::PeopleRef& people : stage.PickupPeoples()) {
    const Game::IPeople* p = people.get();
    if (!p || p->Tag() != TagsConstant::People) continue;
    const Vec2 at = Ground(p->Position());
    int i = 0, j = 0;
    if (grid.CellOf(at, i, j) && grid.Open(i, j)) pickups.push_back(at);
  }
  return pickups;
}

// Each failed attempt keeps less room to obstacles.
void SetClearances(autoplay::RouteRequest& request, int attempt) {
  static constexpr float kMinClearance[] = {3.0f, 2.2f, 1.5f};
  static constexpr float kPreferred[] = {8.0f, 6.0f, 4.0f};
  const int level = std::min(attempt, 2);
  request.minClearance = kMinClearance[level];
  request.preferredClearance = kPreferred[level];
  request.pullClearance = kPreferred[level];
}

}  // namespace

void Autoplayer::PlanRoute() {
  route_.clear();
  routeDistances_.clear();
  const Game::Stage* stage = stage_.get();
  const engine::Camera* camera = engine_.context().render().list().mainCamera();
  const Game::IStation* start = stage ? stage->StationStart() : nullptr;
  const Game::IStation* dest = stage ? stage->StationDest() : nullptr;
  if (!camera || !start || !dest) return;

  const auto [s1, s2] = start->StationSplinePositions();
  surfaceY_ = DrawingSurfaceHeight(*camera, s2);
  std::optional<autoplay::GroundGrid> grid = VisibleGround(*camera, surfaceY_);
  if (!grid) return;
  MarkDrawableCells(*grid, *camera);
  CloseToRoutes(*grid, *start, *dest);

  const Vec2 startFar = Ground(s2);
  autoplay::RouteRequest request;
  request.head = RouteHead(*grid, startFar, Normalized(Ground(s2 - s1), {0, 1}));
  request.tail = RouteTail(*grid, *dest, startFar, drawer_->CompleteAssistDistance());
  request.pickups = ReachablePickups(*grid, *stage);
  SetClearances(request, attempt_);

  autoplay::RoutePlanner planner(*grid);
  if (const std::optional<autoplay::PlannedRoute> planned = planner.Plan(request)) {
    SetRoute(planned->points);
  } else {
    spdlog::warn("Autoplayer: no route found on stage {}; drawing straight", stageNumber_);
    std::vector<Vec2> straight = request.head;
    straight.insert(straight.end(), request.tail.begin(), request.tail.end());
    SetRoute(straight);
  }
}

// The drawing surface's height, from the finger's view of the platform's end; 0 when the
// finger there would miss it.
float Autoplayer::DrawingSurfaceHeight(const engine::Camera& camera,
                                       const engine::Vec3& platformEnd) const {
  engine::RaycastHit hit{};
  const engine::Ray ray = camera.ScreenPointToRay(ScreenOf(Vec3(platformEnd.x, 0, platformEnd.z)));
  if (engine::Physics::Raycast(camera.context(), ray, hit, Game::SplineDrawer::kRayDistance,
                               LayerMaskConstant::SplineDrawer) &&
      hit.collider && hit.collider->gameObject().compareTag(TagsConstant::SplineDrawer))
    return hit.point.y;
  return 0;
}

// A cell is drawable when a finger on it would hit the drawing surface: the same ray the
// drawer casts, so tall things seen at the camera's pitch hide what lies behind them. The
// screen's edges and the reset button are no place for a finger.
void Autoplayer::MarkDrawableCells(autoplay::GroundGrid& grid, const engine::Camera& camera) const {
  const engine::Screen& screen = engine_.context().render().screen();
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  const engine::ui::Button* reset = resetButton_.get();
  const engine::ui::UIRect* resetRect =
      reset ? reset->gameObject().getComponent<engine::ui::UIRect>() : nullptr;
  const std::optional<engine::Rect> buttonArea =
      resetRect ? std::optional<engine::Rect>(resetRect->pixelRect()) : std::nullopt;
  for (int j = 0; j < grid.Height(); ++j)
    for (int i = 0; i < grid.Width(); ++i) {
      const Vec2 c = grid.CellCenter(i, j);
      const Vec2 s = ScreenOf(Vec3(c.x, surfaceY_, c.y));
      bool drawable = s.x > kScreenInset && s.y > kScreenInset && s.x < w - kScreenInset &&
                      s.y < h - kScreenInset && !(buttonArea && buttonArea->contains(s));
      if (drawable) {
        engine::RaycastHit hit{};
        drawable = engine::Physics::Raycast(camera.context(), camera.ScreenPointToRay(s), hit,
                                            Game::SplineDrawer::kRayDistance,
                                            LayerMaskConstant::SplineDrawer) &&
                   hit.collider &&
                   hit.collider->gameObject().compareTag(TagsConstant::SplineDrawer);
      }
      grid.SetDrawable(i, j, drawable);
    }
}

// Closes the platforms (the train's own and the destination's), whatever stands on the
// ground and the destination's completion circle; makes ground near moving traffic dearer;
// then measures every cell's clearance.
void Autoplayer::CloseToRoutes(autoplay::GroundGrid& grid, const Game::IStation& start,
                               const Game::IStation& dest) const {
  for (const Game::IStation* station : {&start, &dest}) {
    const auto [a, b] = station->StationSplinePositions();
    const Vec2 rails = (Ground(a) + Ground(b)) * 0.5f;
    const Vec2 axis = Normalized(Ground(b - a), {1, 0});
    const Vec2 center = (rails + Ground(station->Position())) * 0.5f;
    const float halfWidth =
        glm::distance(rails, Ground(station->Position())) * 0.5f + kPlatformRoom;
    grid.CloseRect(center, axis, glm::distance(Ground(a), Ground(b)) * 0.5f + 1.0f, halfWidth);
  }
  for (const Obstacle& o : obstacles_) {
    const engine::GameObject* object = o.object.get();
    if (!object || !object->activeInHierarchy()) continue;
    if (MovingFollower(o.car.get())) continue;
    // Wide enough that a route at the least clearance of any attempt (1.5) still leaves the
    // train's half width and the driver's own room: the driver never refuses such a route.
    grid.CloseDisc(Ground(object->transform().position()),
                   o.radius + autoplay::TrainDriver::kStandingMargin + 1.0f);
  }
  for (const Obstacle& o : obstacles_) {
    if (o.lane < 0 || !MovingFollower(o.car.get())) continue;
    std::vector<Vec2> line;
    const autoplay::PathTable& lane = lanes_[static_cast<size_t>(o.lane)];
    for (size_t k = 0; k < lane.Poses().size(); k += 4) line.push_back(lane.Poses()[k].position);
    line.push_back(lane.Poses().back().position);
    grid.AddCostAlong(line, kLaneReach + static_cast<float>(caution_) * 2.0f,
                      kLaneCost * static_cast<float>(1 + caution_));
  }
  // Anywhere inside the destination's completion circle the drawer would end the route: only
  // the fixed approach may enter it.
  grid.CloseDisc(Ground(dest.Position()), drawer_->CompleteAssistDistance() + 1.0f);
  grid.ComputeClearance(16.0f);
}

// The route to stroke: world points on the drawing surface and their distances along it.
void Autoplayer::SetRoute(const std::vector<engine::Vec2>& points) {
  float distance = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    route_.emplace_back(points[k].x, surfaceY_, points[k].y);
    if (k > 0) distance += glm::distance(points[k - 1], points[k]);
    routeDistances_.push_back(distance);
  }
}

// --- Driving -------------------------------------------------------------------------------

void Autoplayer::PrepareDriver() {
  const std::vector<Game::Train*>& cars = train_->Trains();
  engine::spline::SplineComputer* route =
      cars.empty() || !cars.front() ? nullptr : cars.front()->Spline();
  if (!route) return;
  if (driver_->Ready() && route->version() == driverRouteVersion_) return;
  driverRouteVersion_ = route->version();
  const double length = route->CalculateLength();
  routeTable_->Build(length, 0.5, [route](double d) {
    const engine::spline::SplineSample s = route->EvaluateAtDistance(d);
    return autoplay::GroundPose{Ground(s.position), Normalized(Ground(s.forward), {0, 1})};
  });

  autoplay::TrainModel model;
  const double step = engine_.time().fixedDeltaTime();
  model.accelerationPerStep = Game::TrainSystem::kAcceleration * step;
  model.decelerationPerStep = Game::TrainSystem::kDeceleration * step;
  model.maxSpeed = train_->VelocityMax();
  model.stopSpeed = Game::TrainSystem::kStopSpeed;
  model.stepSeconds = step;
  model.margin += static_cast<float>(caution_);
  model.carOffsets.clear();
  for (size_t i = 0; i < cars.size(); ++i)
    model.carOffsets.push_back(-train_->TrainDistance() * static_cast<double>(i));

  // The head car first meets the goal where its box reaches into the goal's.
  double goal = length;
  for (size_t i = 0; i < routeTable_->Poses().size() && goal == length; ++i) {
    const Vec2 p = routeTable_->Poses()[i].position;
    for (const GoalBox& box : goals_) {
      const Vec2 d = p - box.center;
      if (std::abs(glm::dot(d, box.axisX)) <= box.halfX + model.halfLength &&
          std::abs(glm::dot(d, box.axisZ)) <= box.halfZ + model.halfLength) {
        goal = static_cast<double>(i) * routeTable_->Spacing();
        break;
      }
    }
  }
  // The train system's own position may run ahead of its head car by a fixed offset.
  const double headOffset = cars.front()->Position() - train_->Position();
  const double end =
      (train_->CompleteDistance() > 0 ? train_->CompleteDistance() : length) + headOffset;
  std::vector<autoplay::Lane> lanes;
  for (const autoplay::PathTable& lane : lanes_) lanes.push_back({&lane, 0.0f});
  for (const Obstacle& o : obstacles_)
    if (o.lane >= 0) {
      float& halfWidth = lanes[static_cast<size_t>(o.lane)].carHalfWidth;
      halfWidth = std::max(halfWidth, o.halfWidth);
    }
  driver_->Setup(*routeTable_, goal, end, model, lanes, obstacles_.size());

  // The figures of the play are those of the route finally driven.
  routeLength_ = length;
  std::vector<const autoplay::PathTable*> lanePaths;
  float carHalfWidth = 0;
  for (const autoplay::Lane& lane : lanes) {
    lanePaths.push_back(lane.path);
    carHalfWidth = std::max(carHalfWidth, lane.carHalfWidth);
  }
  crossingWatch_->Setup(*routeTable_, lanePaths, laneRoads_,
                        model.halfWidth + carHalfWidth + model.margin);
}

void Autoplayer::ObserveTraffic() {
  carStates_.clear();
  standing_.clear();
  for (const Obstacle& o : obstacles_) {
    const engine::GameObject* object = o.object.get();
    if (!object || !object->activeInHierarchy()) continue;
    const engine::spline::SplineFollower* follower = MovingFollower(o.car.get());
    if (follower && o.lane >= 0) {
      const engine::spline::SplineComputer* road = follower->spline();
      autoplay::CarState car;
      car.lane = o.lane;
      car.distance = road->DistanceAtPercent(follower->percent());
      car.speed = follower->direction() == engine::spline::SplineDirection::Forward
                      ? follower->followSpeed()
                      : -follower->followSpeed();
      switch (follower->wrapMode()) {
        case engine::spline::SplineFollower::WrapMode::Default:
          car.wrap = autoplay::LaneWrap::Clamp;
          break;
        case engine::spline::SplineFollower::WrapMode::Loop:
          car.wrap = autoplay::LaneWrap::Loop;
          break;
        case engine::spline::SplineFollower::WrapMode::PingPong:
          car.wrap = autoplay::LaneWrap::PingPong;
          break;
      }
      car.halfLength = o.halfLength;
      car.halfWidth = o.halfWidth;
      car.perStep = follower->updateMethod() ==
                    engine::spline::SplineFollower::UpdateMethod::FixedUpdate;
      carStates_.push_back(car);
    } else {
      standing_.push_back({Ground(object->transform().position()), o.radius});
    }
  }
}

void Autoplayer::Ride(bool moving) {
  PrepareDriver();
  if (!driver_->Ready()) return;
  ObserveTraffic();
  const std::vector<Game::Train*>& cars = train_->Trains();
  const double head = cars.front()->Position();
  crossingWatch_->Observe(engine_.time().time(), head, cars.back()->Position(),
                          carStates_);
  if (train_->IsReachDestStation()) {
    // The final run goes by itself.
    Hold(false);
    return;
  }
  const engine::Time& time = engine_.time();
  autoplay::StepClock clock;
  clock.fixedTime = time.fixedTime();
  clock.time = time.time();
  // Headless frames are all alike; a window's next frame is taken to be like the last.
  clock.frameSeconds =
      std::max(1e-3, time.deltaTime() > 0 ? time.deltaTime()
                                          : engine::Engine::kHeadlessFrameDelta * time.timeScale());
  const bool hold =
      reckless || driver_->Decide(head, train_->Velocity(), carStates_, standing_, clock);

  if (!moving) {
    // The move has not begun: the standing train is out of play, so there is no hurry;
    // start once going is safe (or after a long wait, whatever comes).
    const autoplay::TrainDriver::Reason reason = driver_->LastReason();
    const bool safe = reckless || (hold && (reason == autoplay::TrainDriver::Reason::Commit ||
                                            reason == autoplay::TrainDriver::Reason::Escape));
    const bool go = safe || ++waitFrames_ > kStuckFrames;
    if (!go) ++waitedFrames_;
    Hold(go);
    return;
  }
  // Held still for long: something lies on the route for good. Take it back and draw anew.
  if (train_->Velocity() == 0 && !hold) {
    if (++stillFrames_ > kStuckFrames) {
      if (stillFrames_ == kStuckFrames + 1) {
        spdlog::warn("Autoplayer: the train on stage {} cannot go on; redrawing the route",
                     stageNumber_);
        ++attempt_;
      }
      ClickReset();
      return;
    }
  } else {
    stillFrames_ = 0;
  }
  if (!hold) ++waitedFrames_;
  Hold(hold);
}

}  // namespace railsketch
