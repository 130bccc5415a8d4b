#pragma once
// Plays one stage the way the shipped game does, frame by frame, with a scripted finger:
// the shipped "Game" scene and content, the shipped stages and stage scenes from the tests'
// fixtures, composed as the application composes them (the passenger template at application
// level, the gameplay objects in the game scene's container, stages without a link to the
// game scene).
//
// Positions for the finger are given in world space on the ground and converted through the
// main camera, so the tests read like the stage's layout.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/loop/Engine.h"
#include "engine/rx/Subscription.h"
#include "game/GameSystem.h"

class AdService;
class HapticFeedbackService;
class UISystem;

namespace Game {
class SplineDrawer;
class Stage;
class TrainSystem;
}  // namespace Game

namespace engine::di {
class Container;
}

class GameplayHarness {
 public:
  // Loads the game scene and the stage `stageScene` (shipped or fixture), then calls SetStage.
  // `video` as for the engine: headless by default; a window (offscreen) for screenshots.
  explicit GameplayHarness(const std::string& stageScene, uint64_t seed = 1,
                           const engine::render::VideoOptions& video = {});
  ~GameplayHarness();
  GameplayHarness(const GameplayHarness&) = delete;
  GameplayHarness& operator=(const GameplayHarness&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::input::ScriptedPointer& pointer();
  Game::GameSystem& game() { return *game_; }
  Game::Stage& stage() { return *stage_; }
  Game::SplineDrawer& drawer() { return *drawer_; }
  Game::TrainSystem& train() { return *train_; }
  UISystem& ui() { return *ui_; }
  engine::di::Container& container() { return *container_; }

  // The game system's current state name ("GameSystem#DrawState"), or "" before the first.
  std::string State() const;
  void RunFrames(int frames) { engine_->runFrames(frames); }
  // Runs frames until `done` holds (checked after each frame); the frames it took, or -1
  // when it did not hold within `maxFrames`.
  int RunUntil(const std::function<bool()>& done, int maxFrames);
  int RunUntilState(const std::string& state, int maxFrames);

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

  // The route from the start platform's far end to the destination's near rail point,
  // in world space on the ground: a straight line, or through `via` points.
  std::vector<engine::Vec3> RouteToDestination(const std::vector<engine::Vec3>& via = {}) const;

  int successes = 0;
  int failures = 0;

 private:
  std::filesystem::path contentRoot_;
  std::filesystem::path previousRoot_;
  std::unique_ptr<engine::Engine> engine_;
  engine::di::Container* container_ = nullptr;
  Game::GameSystem* game_ = nullptr;
  Game::Stage* stage_ = nullptr;
  Game::SplineDrawer* drawer_ = nullptr;
  Game::TrainSystem* train_ = nullptr;
  UISystem* ui_ = nullptr;
  std::vector<engine::rx::Subscription> subscriptions_;
};
