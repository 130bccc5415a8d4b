// Cost of one rendered frame: a representative scene (a few hundred boxes and cylinders, a
// light, an orthographic camera with the fade pass, UI panels and texts) drawn offscreen at
// 1080 x 1920 on whatever GL ES the machine has (llvmpipe in CI), next to an empty frame
// that only clears and presents. Also counts heap allocations per steady frame (the target
// is none) with the tests' allocation counter, which this binary links too.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

// The UI a stage shows: the level label, a panel with two texts, a round reset button.
class Hud : public engine::Component {
 protected:
  void LateUpdate() override {
    auto& ui = context().render().uiDrawList();
    const Color white{1, 1, 1, 1}, dark{0.15f, 0.2f, 0.22f, 1}, accent{1, 0.44f, 0.26f, 1};
    ui.addRect({340, 1700, 400, 120}, white, 30);
    ui.addText("LEVEL1", {340, 1700, 400, 120}, dark, 64);
    ui.addRect({140, 700, 800, 500}, white, 40);
    ui.addText("Excellent!", {140, 950, 800, 200}, dark, 110);
    ui.addText("Tap to continue", {140, 750, 800, 150}, accent, 64);
    ui.addRect({900, 1700, 140, 140}, accent, 70);
    ui.addText("R", {900, 1700, 140, 140}, white, 72);
    ui.addRect({0, 0, 1080, 150}, {0.85f, 0.85f, 0.85f, 1});
  }
};

struct Scene {
  std::unique_ptr<engine::Engine> engine;
  engine::Camera* camera = nullptr;
  Hud* hud = nullptr;
};

// `width` x 16/9 of it: 1080 is a phone's full HD, 540 the default window.
Scene MakeScene(int objects, int width = 1080) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::EngineOptions options;
  options.video.window = true;
  options.video.width = width;
  options.video.height = width * 16 / 9;
  Scene s;
  s.engine = std::make_unique<engine::Engine>(options);
  s.engine->scenes().createScene("Bench");
  s.engine->time().setVSyncCount(0);

  GameObject& cam = GameObject::Create(s.engine->context(), "Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 120, -90});
  cam.transform().setLocalEulerAngles({50, 0, 0});
  s.camera = &cam.addComponent<engine::Camera>();
  s.camera->setOrthographic(true);
  s.camera->setOrthographicSize(110);
  s.camera->addPostRenderPass(engine::Material::Create(engine::Shader::Fade),
                              [](engine::Material& m) { m.SetFloat("_Value", 0.3f); });
  GameObject& light = GameObject::Create(s.engine->context(), "Light");
  light.transform().setLocalEulerAngles({50, -30, 0});
  light.addComponent<engine::Light>();

  GameObject& ground = GameObject::Create(s.engine->context(), "Ground");
  ground.transform().setLocalScale({12, 1, 30});
  ground.addComponent<engine::MeshRenderer>(
      engine::Mesh::Builtin(s.engine->resources(), "Plane"),
      engine::Material::Create(engine::Shader::Lit, {0.55f, 0.82f, 0.49f, 1}));
  const Color palette[] = {{1, 0.72f, 0.3f, 1},     {0.94f, 0.38f, 0.57f, 1},
                           {0.58f, 0.46f, 0.8f, 1}, {0.69f, 0.75f, 0.77f, 1},
                           {0.9f, 0.22f, 0.21f, 1}, {1, 0.79f, 0.16f, 1}};
  std::shared_ptr<engine::Material> materials[6];
  for (int i = 0; i < 6; ++i)
    materials[i] = engine::Material::Create(engine::Shader::Lit, palette[i]);
  for (int i = 0; i < objects; ++i) {
    GameObject& go = GameObject::Create(s.engine->context(), "Thing");
    go.transform().setPosition(
        {static_cast<float>(i % 15) * 8 - 56, 2, static_cast<float>(i / 15) * 13 - 120});
    go.transform().setLocalEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
    go.transform().setLocalScale({3, 4, 3});
    go.addComponent<engine::MeshRenderer>(
        engine::Mesh::Builtin(s.engine->resources(), i % 2 ? "Box" : "Cylinder"), materials[i % 6]);
  }
  s.hud = &GameObject::Create(s.engine->context(), "Hud").addComponent<Hud>();
  s.engine->runFrames(3);  // shaders, uploads and glyphs happen here, not in the measurement
  return s;
}

// Runs one frame and waits until GL has really drawn it: a software rasteriser works behind
// the calls, and an offscreen present does not wait for it.
void FinishedFrame(engine::Engine& engine) {
  engine.runFrame();
  glFinish();
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_RenderedFrame(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  size_t allocations = 0;
  for (auto _ : state) {
    {
      engine::test::AllocationCounter counter;
      s.engine->runFrame();
      allocations += counter.count();
    }
    glFinish();
  }
  const auto& stats = s.engine->render().renderer().lastFrameStats();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["material_changes"] = stats.materialChanges;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RenderedFrame)
    ->ArgsProduct({{300}, {1080, 540}})
    ->ArgNames({"objects", "width"})
    ->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
  Scene s = MakeScene(0);
  s.camera->setEnabled(false);
  s.hud->setEnabled(false);
  s.engine->runFrame();
  for (auto _ : state) FinishedFrame(*s.engine);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// Both kinds of frame from one engine, alternating, so they see the same machine state; the
// reported time is the scene frame's and `ratio` is scene over empty.
void BM_SceneToEmptyRatio(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)));
  double scene = 0, empty = 0;
  for (auto _ : state) {
    s.camera->setEnabled(true);
    s.hud->setEnabled(true);
    const auto t0 = std::chrono::steady_clock::now();
    FinishedFrame(*s.engine);
    const auto t1 = std::chrono::steady_clock::now();
    s.camera->setEnabled(false);
    s.hud->setEnabled(false);
    const auto t2 = std::chrono::steady_clock::now();
    FinishedFrame(*s.engine);
    const auto t3 = std::chrono::steady_clock::now();
    scene += Seconds(t1 - t0);
    empty += Seconds(t3 - t2);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["scene_ms"] = scene / n * 1e3;
  state.counters["empty_ms"] = empty / n * 1e3;
  state.counters["ratio"] = empty > 0 ? scene / empty : 0;
}
BENCHMARK(BM_SceneToEmptyRatio)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
