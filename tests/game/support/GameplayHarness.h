#pragma once
// Runs the game the way the program starts it, frame by frame, with a scripted finger: the
// load-time initialisers, the application's composition from content, the shipped "Game"
// scene with its installer and presenter, and the stage scenes "Stage1".."Stage15" taken
// from the tests' fixture stages. The presenter loads the stage the stored progress names,
// so a test can play one stage or go on from stage to stage.
//
// Preferences live in a temporary file of the harness's own. Analytics reach a recording
// module (installed before the start-up's own, which then finds the manager running); the
// ad kit is the shipped one on its desktop stub, whose interstitial never shows, so every
// ad closes at once.
//
// Positions for the finger are given in world space on the ground and converted through the
// main camera, so the tests read like the stage's layout.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Preferences.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/rx/Subscription.h"
#include "game/GameSystem.h"

class UISystem;

namespace Game {
class GameScenePresenter;
class SplineDrawer;
class Stage;
class TrainSystem;
}  // namespace Game

namespace engine::di {
class Container;
}

class GameplayHarness {
 public:
  struct Options {
    // Stage scene name ("Stage3") -> the scene it plays: a fixture stage's file stem
    // ("StageCar") or a shipped scene's name; unnamed stages play `defaultStage`, and an
    // empty `defaultStage` means each plays its shipped scene.
    std::map<std::string, std::string> stages;
    std::string defaultStage = "StageStraight";
    // Stage numbers (from 0) stored as cleared before the start.
    std::vector<int> cleared;
    uint64_t seed = 1;
    // As for the engine: headless by default; a window (offscreen) for screenshots.
    engine::render::VideoOptions video;
  };
  // Starts the game and runs until the presenter has handed the first stage to the game
  // system. A fixture `stageScene` ("StageCar") is played by every stage scene; a shipped one
  // ("Stage3") starts the shipped stages there (the stages before it stored as cleared).
  explicit GameplayHarness(const std::string& stageScene, uint64_t seed = 1,
                           const engine::render::VideoOptions& video = {});
  explicit GameplayHarness(Options options);
  ~GameplayHarness();
  GameplayHarness(const GameplayHarness&) = delete;
  GameplayHarness& operator=(const GameplayHarness&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::input::ScriptedPointer& pointer();
  Game::GameSystem& game() { return *game_; }
  Game::GameScenePresenter& presenter() { return *presenter_; }
  // The loaded stage; only while one is loaded (not between a retry's or a next stage's
  // unload and load).
  Game::Stage& stage();
  bool HasStage() const;
  Game::SplineDrawer& drawer() { return *drawer_; }
  Game::TrainSystem& train() { return *train_; }
  UISystem& ui() { return *ui_; }
  engine::di::Container& container() { return *container_; }

  // The game system's current state name ("GameSystem#DrawState"), or "" before the first.
  std::string State() const;
  // The presenter's ("play", "success", ...).
  std::string PresenterState() const;
  // The loaded stage scene's name ("Stage1"), or "" while none is loaded.
  std::string StageSceneName() const;
  // The stage label's text.
  std::string Label() const;
  // Whether the UI rectangle bound under `id` ("Succeeded", "Failed", ...) is shown.
  bool Visible(const std::string& id) const;
  // Stage numbers (from 0) the stored progress holds, as a fresh read of the file sees them.
  std::vector<int> StoredCleared() const;
  // The stage reports that reached analytics, in order: "LogStartLevel(001)",
  // "LogAchieveLevel(001)".
  std::vector<std::string> StageReports() const;
  void RunFrames(int frames) { engine_->runFrames(frames); }
  // Runs frames until `done` holds (checked after each frame); the frames it took, or -1
  // when it did not hold within `maxFrames`.
  int RunUntil(const std::function<bool()>& done, int maxFrames);
  int RunUntilState(const std::string& state, int maxFrames);

  // The game's main camera (there is one while a stage is loaded).
  engine::Camera& MainCamera() const;
  engine::Vec2 ScreenOf(const engine::Vec3& world) const;
  // Presses at the first point and drags through the others at `unitsPerFrame` world units a
  // frame, then releases. Returns the frames it took.
  int Stroke(const std::vector<engine::Vec3>& path, float unitsPerFrame = 5.0f,
             bool release = true);
  // A press and release somewhere neutral on the screen (mid-screen).
  void Tap();
  void Press();
  void Release();
  // Clicks the reset button (through the UI, as a finger would).
  void ClickReset();

  // A route on the ground from the start platform's far end through `via` to just short of
  // the destination's middle, where the drawer completes it.
  std::vector<engine::Vec3> RouteToDestination(const std::vector<engine::Vec3>& via = {});
  // Draws that route, waits for the boarding, and holds the train until the play ends in
  // success or failure, then lets go. The frames the drive took, or -1.
  int PlayRoute(const std::vector<engine::Vec3>& via = {}, int maxFrames = 3000);
  // The same for a stroke given point by point.
  int DriveStroke(const std::vector<engine::Vec3>& stroke, int maxFrames = 3000);

  int successes = 0;
  int failures = 0;

 private:
  std::filesystem::path contentRoot_;
  std::unique_ptr<engine::Preferences> prefs_;
  std::unique_ptr<engine::Engine> engine_;
  engine::di::Container* container_ = nullptr;
  Game::GameSystem* game_ = nullptr;
  Game::GameScenePresenter* presenter_ = nullptr;
  Game::SplineDrawer* drawer_ = nullptr;
  Game::TrainSystem* train_ = nullptr;
  UISystem* ui_ = nullptr;
  std::vector<engine::rx::Subscription> subscriptions_;
};
