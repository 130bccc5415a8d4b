// Cost of a frame of particle bursts, headless: the three bursts of the stage's success
// effect (smoke, sparks, confetti; 130 particles) simulated and their meshes brought up to
// date, on an otherwise empty scene. The bursts play again as soon as they are over, so
// every measured frame has particles. Reports heap allocations per frame ("allocs").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::Color;
using engine::ParticleSystem;

// The success effect's settings (count, lifetime, speeds, sizes, gravity, drag, spin).
ParticleSystem::Settings Burst(int count, float lifetime, float speedMin, float speedMax,
                               float size, float endSize, float gravity, float drag, float spin) {
  ParticleSystem::Settings s;
  s.count = count;
  s.lifetime = lifetime;
  s.lifetimeVariation = 0.3f;
  s.speedMin = speedMin;
  s.speedMax = speedMax;
  s.size = size;
  s.endSize = endSize;
  s.gravity = gravity;
  s.drag = drag;
  s.spin = spin;
  s.radius = 1;
  s.colors = {Color{1, 0.44f, 0.26f, 1}, Color{1, 0.7f, 0, 1}, Color{1, 0.92f, 0.23f, 1}};
  return s;
}

void BM_ParticleBurstFrame(benchmark::State& state) {
  engine::Engine engine;
  engine.scenes().createScene("Bursts");
  const ParticleSystem::Settings settings[] = {
      Burst(40, 1.5f, 8, 22, 4.6f, 0.45f, -3, 1.5f, 0),
      Burst(60, 0.8f, 22, 55, 1.7f, 0.15f, 30, 0.5f, 720),
      Burst(30, 1.6f, 18, 38, 2.2f, 0.8f, 20, 0.3f, 540),
  };
  std::vector<ParticleSystem*> bursts;
  for (const ParticleSystem::Settings& s : settings) {
    engine::GameObject& go = engine::GameObject::Create(engine.context(), "Burst");
    go.setActive(false);  // settings first, then wake (and play on awake)
    ParticleSystem& p = go.addComponent<ParticleSystem>();
    p.settings() = s;
    go.setActive(true);
    bursts.push_back(&p);
  }
  engine.runFrame(1.0 / 60);
  size_t allocations = 0;
  int64_t frames = 0;
  int64_t particles = 0;
  for (auto _ : state) {
    for (ParticleSystem* p : bursts)
      if (!p->isPlaying()) {
        state.PauseTiming();
        p->Play();
        state.ResumeTiming();
      }
    engine::test::AllocationCounter counter;
    engine.runFrame(1.0 / 60);
    allocations += counter.count();
    for (const ParticleSystem* p : bursts) particles += p->particleCount();
    ++frames;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / frames);
  state.counters["particles"] = benchmark::Counter(static_cast<double>(particles) / frames);
}
BENCHMARK(BM_ParticleBurstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
