// One rendered frame of the shipped "Game" scene at 1080 x 1920, offscreen, next to an empty
// frame of the same engine (every camera and canvas off: clear and present only), with
// their ratio and the heap allocations of a steady frame.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/ContentTypes.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/di/ProjectContext.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "tests/support/AllocationCounter.h"

namespace {

struct GameScene {
  std::unique_ptr<engine::Engine> engine;
  std::vector<engine::Component*> drawers;  // cameras and canvases

  GameScene() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::EngineOptions options;
    options.video.window = true;
    options.video.width = 1080;
    options.video.height = 1920;
    engine::di::ProjectContext::Reset();
    engine = std::make_unique<engine::Engine>(options);
    engine::Resources::SetRoot(RAILSKETCH_CONTENT_DIR);
    railsketch::RegisterContentTypes();
    railsketch::ApplySceneList(engine->scenes());
    engine->scenes().setBuilder(engine::content::SceneReader::BuildScene);
    engine::di::ProjectContext::Start({});
    engine::Scene& scene = engine->scenes().loadScene("Game");
    for (engine::GameObject* root : scene.rootObjects()) {
      std::vector<engine::Camera*> cameras;
      root->getComponentsInChildren(cameras, true);
      drawers.insert(drawers.end(), cameras.begin(), cameras.end());
      std::vector<engine::ui::Canvas*> canvases;
      root->getComponentsInChildren(canvases, true);
      drawers.insert(drawers.end(), canvases.begin(), canvases.end());
    }
    engine->runFrames(5);  // shaders, uploads and glyphs happen here
  }
  ~GameScene() {
    engine.reset();
    engine::di::ProjectContext::Reset();
  }
  void draw(bool on) {
    for (engine::Component* c : drawers) c->setEnabled(on);
  }
  void finishedFrame() {
    engine->runFrame();
    glFinish();
  }
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_GameSceneFrame(benchmark::State& state) {
  GameScene s;
  double scene = 0, empty = 0;
  size_t allocations = 0;
  for (auto _ : state) {
    s.draw(true);
    const auto t0 = std::chrono::steady_clock::now();
    {
      engine::test::AllocationCounter counter;
      s.engine->runFrame();
      allocations += counter.count();
    }
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    s.draw(false);
    const auto t2 = std::chrono::steady_clock::now();
    s.finishedFrame();
    const auto t3 = std::chrono::steady_clock::now();
    scene += Seconds(t1 - t0);
    empty += Seconds(t3 - t2);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["scene_ms"] = scene / n * 1e3;
  state.counters["empty_ms"] = empty / n * 1e3;
  state.counters["ratio"] = empty > 0 ? scene / empty : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_GameSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
