// Costs of the physics world in the shapes a stage gives it, one iteration a fixed step:
//   RaycastFrame/N:  N static boxes and a few kinematic cars that move every step, and 16 ray
//                    casts a step (a drawing finger casts one per touch sample, the built-in
//                    player many while it plans), so the cost of bringing colliders up to
//                    date before each cast shows.
//   ScalingTrigger/N: one trigger whose scale grows and shrinks every step among N boxes
//                    (a pick-up's pulse), overlapping a kinematic car half the time.
//   ManyPairs/P:     P trigger overlaps going on at once and a new one every step, so the
//                    cost of finding each step's pairs and their begins shows.
// Build the same file against another revision and alternate the two binaries for a ratio:
//
//   taskset -c 2-14 build/bench/bench/railsketch_bench --benchmark_filter=Physics
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using engine::Vec3;

constexpr float kStep = 1.0f / 60;

struct World {
  engine::Engine engine;
  World() { engine.scenes().createScene("Main"); }
  engine::physics::PhysicsSystem& physics() { return engine.context().physics(); }

  engine::GameObject& box(const Vec3& at, const Vec3& size, bool trigger, bool kinematic) {
    engine::GameObject& go = engine::GameObject::Create(engine.context(), "Box");
    go.transform().setPosition(at);
    if (kinematic) {
      auto& rb = go.addComponent<engine::Rigidbody>();
      rb.setIsKinematic(true);
      rb.setUseGravity(false);
    }
    auto& c = go.addComponent<engine::BoxCollider>();
    c.setSize(size);
    c.setIsTrigger(trigger);
    return go;
  }
};

// A field of static boxes on a grid in the x-z plane, like a stage's scenery.
void Scenery(World& w, int count) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  for (int i = 0; i < count; ++i)
    w.box({static_cast<float>(i % side) * 6, 0, static_cast<float>(i / side) * 6}, {4, 1, 4},
          false, false);
}

void BM_PhysicsRaycastFrame(benchmark::State& state) {
  World w;
  const int count = static_cast<int>(state.range(0));
  Scenery(w, count);
  std::vector<engine::GameObject*> cars;
  for (int i = 0; i < 4; ++i) cars.push_back(&w.box({0, 2, 0}, {1, 1, 2}, true, true));
  const float extent = std::sqrt(static_cast<float>(count)) * 6;
  int frame = 0, hits = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * kStep;
    for (size_t i = 0; i < cars.size(); ++i)
      cars[i]->transform().setPosition(
          {std::fmod(t * 3 + static_cast<float>(i) * 7, extent), 2, static_cast<float>(i) * 6});
    for (int r = 0; r < 16; ++r) {
      const float x = std::fmod(static_cast<float>(r * 5 + frame), extent);
      engine::RaycastHit hit;
      hits += engine::Physics::Raycast(w.engine.context(), engine::Ray{{x, 20, x}, {0, -1, 0}},
                                       hit, 100, -1);
    }
    w.physics().step(kStep);
  }
  benchmark::DoNotOptimize(hits);
  state.counters["colliders"] = static_cast<double>(w.physics().colliderCount());
}
BENCHMARK(BM_PhysicsRaycastFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PhysicsScalingTrigger(benchmark::State& state) {
  World w;
  Scenery(w, static_cast<int>(state.range(0)));
  engine::GameObject& pulse = engine::GameObject::Create(w.engine.context(), "Pulse");
  pulse.transform().setPosition({3, 2, 3});
  pulse.addComponent<engine::SphereCollider>().setIsTrigger(true);
  w.box({5, 2, 3}, {1, 1, 1}, false, true);  // reached while the pulse is large
  int frame = 0;
  for (auto _ : state) {
    const float s = 3 + 2 * std::sin(static_cast<float>(frame++) * 0.2f);
    pulse.transform().setLocalScale(Vec3(s));
    w.physics().step(kStep);
  }
  state.counters["colliders"] = static_cast<double>(w.physics().colliderCount());
}
BENCHMARK(BM_PhysicsScalingTrigger)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_PhysicsManyPairs(benchmark::State& state) {
  World w;
  const int pairs = static_cast<int>(state.range(0));
  // Each kinematic car sits inside its own trigger, far from the others.
  for (int i = 0; i < pairs; ++i) {
    const Vec3 at{static_cast<float>(i) * 4, 0, 0};
    w.box(at, {2, 2, 2}, true, false);
    w.box(at, {1, 1, 1}, false, true);
  }
  // One more car that leaves and re-enters its trigger every other step: a begin each time.
  w.box({-8, 0, 0}, {2, 2, 2}, true, false);
  engine::GameObject& visitor = w.box({-8, 0, 0}, {1, 1, 1}, false, true);
  int frame = 0;
  for (auto _ : state) {
    visitor.transform().setPosition({-8, (frame++ % 2) ? 10.0f : 0.0f, 0});
    w.physics().step(kStep);
  }
  state.counters["overlaps"] = static_cast<double>(w.physics().overlapCount());
}
BENCHMARK(BM_PhysicsManyPairs)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
