#pragma once
// The built-in player behind --autoplay. It plays only with what a player has, the pointer
// (the engine's scripted pointer: press, move, release, tap), and looks at the scenes as a
// player looks at the screen: stations, passengers, cars, their roads and speeds, where rail
// cannot be laid, which panel shows, and the game system's state.
//
// Each play of a stage (one stage scene, from its appearing to its success or crash):
//   - Draw: plans a route over the drawing surface (app/Autoplay/RoutePlanner) from the start
//     platform's far end through the reachable waiting passengers to the destination, and
//     draws it as a finger would, a few units a frame; a route that did not complete is reset
//     with the reset button and drawn again, with less room kept to obstacles each time.
//   - Move: holds or lets go each frame as the driver (app/Autoplay/TrainDriver) decides from
//     a prediction of the train and of every car; a train held still too long (something
//     lies on the route) resets the route and draws another around it.
//   - Success and failure panels are tapped once they show; nothing else is touched while
//     the fade covers the screen.
// onStageFinished is called once per play: cleared at the game system's success, not
// cleared at its failure. The same scenes and seed give the same plays: nothing depends on
// the wall clock or on an unordered container. Main thread only; a frame in the Move state
// allocates nothing once the play's tables are built.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Engine;
class GameObject;
class Scene;
namespace ui {
class Button;
class UIRect;
}  // namespace ui
}  // namespace engine

namespace FiniteStateMachine {
class State;
}

class FadeEffect;
class UISystem;

namespace Game {
class Car;
class GameSystem;
class IStation;
class SplineDrawer;
class Stage;
class TrainSystem;
}  // namespace Game

namespace railsketch {

namespace autoplay {
class CrossingWatch;
class GroundGrid;
class PathTable;
class TrainDriver;
struct CarState;
struct StandingObstacle;
}  // namespace autoplay

struct AutoplayStageResult {
  int stage;     // 1-based, from the stage scene's name "StageN"; 0 for other names
  bool cleared;  // the game system's success; false on a crash
  int frames;    // frames from the stage scene appearing to its result
  // How hard the play was: the length of the route driven (world units), its passages over
  // roads, the frames the finger let go (or held back the start) for the traffic, and the
  // smallest time between the train and a car at a crossing (seconds; negative when no car
  // came near a crossing while the train could be measured).
  double routeLength = 0;
  int crossings = 0;
  int waitedFrames = 0;
  double smallestMargin = -1;
};

// N for a scene named "StageN" (N > 0), 0 otherwise.
int StageNumberOfScene(std::string_view sceneName);

class Autoplayer {
 public:
  explicit Autoplayer(engine::Engine& engine);
  ~Autoplayer();
  Autoplayer(const Autoplayer&) = delete;
  Autoplayer& operator=(const Autoplayer&) = delete;

  // Call once before each engine.runFrame(): looks at the scenes and moves the scripted pointer.
  void BeforeFrame();
  std::function<void(const AutoplayStageResult&)> onStageFinished;  // once per finished play
  // Holds all the way without a look at the traffic: a crash on any stage with a car in
  // time, for pictures and for trying the failure flow.
  bool reckless = false;

  // For tests and tools: the route last planned (world points on the drawing surface) and
  // how many routes this play has drawn.
  const std::vector<engine::Vec3>& PlannedRoute() const { return route_; }
  int RoutesDrawn() const { return routesDrawn_; }

 private:
  enum class DrawStep { Begin, Stroke, Settle, Check, Reset };
  struct Obstacle {
    engine::Handle<engine::GameObject> object;
    engine::Handle<Game::Car> car;
    float radius = 4.5f;
    float halfLength = 4, halfWidth = 2;
    int lane = -1;  // index into lanes_, for cars with a road
  };
  struct GoalBox {
    engine::Vec2 center, axisX, axisZ;
    float halfX = 0, halfZ = 0;
  };

  bool FindGame();
  void FindStage();
  void BeginPlay(Game::Stage& stage);
  void Survey();
  void Report(bool cleared);
  // Taps a success or failure panel that shows; true while one does.
  bool TapPanels();
  void Draw();
  // Plans the route to draw (route_) from what the screen shows; empty when it cannot.
  void PlanRoute();
  float DrawingSurfaceHeight(const engine::Camera& camera, const engine::Vec3& platformEnd) const;
  void MarkDrawableCells(autoplay::GroundGrid& grid, const engine::Camera& camera) const;
  void CloseToRoutes(autoplay::GroundGrid& grid, const Game::IStation& start,
                     const Game::IStation& dest) const;
  void SetRoute(const std::vector<engine::Vec2>& points);
  void Ride(bool moving);
  void PrepareDriver();
  void ObserveTraffic();
  void ClickReset();
  void Hold(bool hold);

  engine::Vec2 ScreenOf(const engine::Vec3& world) const;
  engine::Vec2 NeutralPoint() const;
  engine::Vec3 StrokePoint(float distance) const;

  engine::Engine& engine_;
  engine::Handle<engine::Scene> gameScene_;
  Game::GameSystem* game_ = nullptr;
  UISystem* ui_ = nullptr;
  Game::SplineDrawer* drawer_ = nullptr;
  Game::TrainSystem* train_ = nullptr;
  engine::Handle<engine::ui::UIRect> succeeded_;
  engine::Handle<engine::ui::UIRect> failed_;
  engine::Handle<engine::ui::Button> resetButton_;
  engine::Handle<FadeEffect> fade_;

  // The play.
  engine::Handle<Game::Stage> stage_;
  int stageNumber_ = 0;
  int frames_ = 0;
  bool reported_ = false;
  bool panelSeen_ = false;
  const FiniteStateMachine::State* lastState_ = nullptr;
  int tapCooldown_ = 0;
  int resetCooldown_ = 0;
  float surfaceY_ = 0;

  // Drawing.
  DrawStep drawStep_ = DrawStep::Begin;
  int attempt_ = 0;
  int routesDrawn_ = 0;
  int settleFrames_ = 0;
  std::vector<engine::Vec3> route_;
  std::vector<float> routeDistances_;  // along route_, from its start
  float strokeAt_ = 0;

  // Plays of each stage scene that ended in a crash: a retry keeps more room to the traffic.
  std::map<std::string, int> crashes_;
  int caution_ = 0;

  // Driving.
  std::vector<Obstacle> obstacles_;
  std::vector<GoalBox> goals_;
  std::vector<autoplay::PathTable> lanes_;
  std::vector<int> laneRoads_;  // for each lane, the index of its road
  std::unique_ptr<autoplay::CrossingWatch> crossingWatch_;
  double routeLength_ = 0;
  int waitedFrames_ = 0;
  std::unique_ptr<autoplay::PathTable> routeTable_;
  std::unique_ptr<autoplay::TrainDriver> driver_;
  std::vector<autoplay::CarState> carStates_;
  std::vector<autoplay::StandingObstacle> standing_;
  uint64_t driverRouteVersion_ = 0;
  int stillFrames_ = 0;
  int waitFrames_ = 0;
};

}  // namespace railsketch
