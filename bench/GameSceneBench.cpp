// One rendered frame of the shipped game during play, at 1080 x 1920 offscreen, next to an
// empty frame of the same window (clear and present only), alternating in one run so both
// see the same machine; `ratio` is play frame over empty frame. The game starts as the
// program starts it (load-time initialisers, the application's composition, the Game scene)
// and the built-in player draws the route and drives; only frames in which the train is
// under way are measured. Run it with one software-rasteriser thread for figures that
// compare across machines:
//
//   LP_NUM_THREADS=1 build/bench/bench/railsketch_bench --benchmark_filter=GameScene
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/Autoplayer.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "game/GameSystem.h"
#include "tests/game/support/GameplayHarness.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr const char* kMove = "GameSystem#MoveState";

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The shipped stages from the given one on, in a 1080 x 1920 offscreen window, with the
// built-in player at the controls.
struct PlayingGame {
  std::unique_ptr<GameplayHarness> harness;
  std::unique_ptr<railsketch::Autoplayer> player;

  explicit PlayingGame(const char* stage) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::render::VideoOptions video;
    video.window = true;
    video.width = 1080;
    video.height = 1920;
    harness = std::make_unique<GameplayHarness>(stage, 1, video);
    player = std::make_unique<railsketch::Autoplayer>(harness->engine());
  }
  bool moving() const {
    const FiniteStateMachine::State* s = harness->game().CurrentState();
    return s != nullptr && s->Name() == kMove;
  }
  void frame() {
    player->BeforeFrame();
    harness->engine().runFrame();
  }
  // Plays on until the train is under way (the next stage's, once one is cleared).
  bool untilMoving() {
    for (int i = 0; i < 60 * 60 && !moving(); ++i) frame();
    return moving();
  }
  // The empty frame: the same window cleared and presented, nothing else.
  void emptyFrame() {
    engine::platform::Window& window = *harness->engine().render().window();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1080, 1920);
    glClearColor(0.65f, 0.88f, 0.96f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.present();
    // The clear wiped the game's picture off the screen: its next frame paints it all
    // again, as it would after anything else drew there.
    harness->engine().render().renderer().screenOverwritten();
  }
};

void BM_GameSceneFrame(benchmark::State& state) {
  PlayingGame game("Stage7");
  double scene = 0, empty = 0, redrawn = 0;
  size_t allocations = 0;
  if (!game.untilMoving()) {
    state.SkipWithError("the train never started");
    return;
  }
  for (int i = 0; i < 10; ++i) game.frame();  // the first frames of the drive build caches
  for (auto _ : state) {
    if (!game.moving() && !game.untilMoving()) {
      state.SkipWithError("the train never started again");
      break;
    }
    // glFinish: a software rasteriser works behind the calls, and an offscreen present
    // does not wait for it.
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    {
      engine::test::AllocationCounter counter;
      game.frame();
      allocations += counter.count();
    }
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    redrawn += game.harness->engine().render().renderer().lastFrameStats().redrawnPixels;
    game.emptyFrame();
    glFinish();
    const auto t2 = std::chrono::steady_clock::now();
    scene += Seconds(t1 - t0);
    empty += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  const auto& stats = game.harness->engine().render().renderer().lastFrameStats();
  state.counters["scene_ms"] = scene / n * 1e3;
  state.counters["empty_ms"] = empty / n * 1e3;
  state.counters["ratio"] = empty > 0 ? scene / empty : 0;
  // The share of the screen the renderer drew again (it keeps what did not change).
  state.counters["redrawn"] = redrawn / n / (1080.0 * 1920.0);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["shadow_draws"] = stats.shadowDrawCalls;
  state.counters["culled"] = stats.culled;
}
BENCHMARK(BM_GameSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
