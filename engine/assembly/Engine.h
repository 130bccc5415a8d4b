#pragma once
// The assembled platform layer for one run: the runtime and the frame loop, with the
// facilities that hook into the loop (rendering, frame streams, the task scheduler, input,
// UI, tweens, audio, physics), the loaded assets, and the runner that composes every scene
// as it loads. The program makes one; so does every test that needs frames to pass.
// Rendering is headless and audio silent unless the options ask for a window and a device.
#include <filesystem>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// The facility types are declared with the context (engine/core/EngineContext.h).
struct EngineOptions {
  uint64_t seed = 1;
  // Headless (no window, the null renderer) unless video.window is set.
  render::VideoOptions video = {};
  // Open the audio device (window runs). Headless runs and tests stay silent.
  bool audioDevice = false;
  // Where this engine's assets, prefabs and scenes are read from.
  std::filesystem::path contentRoot = "content";
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options = {});
  ~Engine();

  Runtime& runtime() { return *runtime_; }
  // Every facility of this engine, as its objects reach them.
  EngineContext& context() { return runtime_->context(); }
  FrameLoop& loop() { return *loop_; }
  Time& time() { return runtime_->time(); }
  Random& random() { return runtime_->random(); }
  SceneManager& scenes() { return runtime_->scenes(); }
  rx::FrameStreams& frameStreams() { return *frameStreams_; }
  task::Scheduler& scheduler() { return *scheduler_; }
  di::SceneContextRunner& sceneContexts() { return *sceneContexts_; }
  render::RenderSystem& render() { return *render_; }
  input::Input& input() { return *input_; }
  ui::UiSystem& ui() { return *ui_; }
  tween::TweenManager& tweens() { return *tweens_; }
  audio::AudioSystem& audio() { return *audio_; }
  physics::PhysicsSystem& physics() { return *physics_; }
  Resources& resources() { return *resources_; }

  // Headless runs advance exactly this much per frame, so replays are exact.
  static constexpr double kHeadlessFrameDelta = 1.0 / 60.0;
  void runFrame(double realDelta = kHeadlessFrameDelta) { loop_->runFrame(realDelta); }
  void runFrames(int count, double realDelta = kHeadlessFrameDelta) {
    for (int i = 0; i < count; ++i) runFrame(realDelta);
  }

 private:
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<render::RenderSystem> render_;
  std::unique_ptr<rx::FrameStreams> frameStreams_;
  std::unique_ptr<task::Scheduler> scheduler_;
  std::unique_ptr<di::SceneContextRunner> sceneContexts_;
  // The input's Input-phase hook comes before the UI's, which turns presses into clicks.
  std::unique_ptr<input::Input> input_;
  std::unique_ptr<ui::UiSystem> ui_;
  std::unique_ptr<tween::TweenManager> tweens_;
  std::unique_ptr<audio::AudioSystem> audio_;
  std::unique_ptr<physics::PhysicsSystem> physics_;
  std::unique_ptr<Resources> resources_;
};

}  // namespace engine
