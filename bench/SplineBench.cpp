// Cost of one drawing step of the route: the drawer hands the whole point list to the
// spline, asks its length, and the rail mesh is rebuilt along it. "Tip" moves only the last
// point (the steady case while a finger drags); "Whole" moves the first point, so every
// segment is sampled again. Also counts heap allocations per step (the target is none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineMesh.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::MeshData;
using engine::Vec3;
using engine::spline::SplinePoint;

// A rail segment 17 long: two rails and five sleepers, flat shaded like the game's.
std::shared_ptr<engine::Mesh> RailSegment() {
  MeshData out;
  auto addBox = [&out](Vec3 centre, Vec3 size) {
    MeshData box = engine::meshes::Box();
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    for (const Vec3& p : box.positions) out.positions.push_back(centre + p * size);
    out.normals.insert(out.normals.end(), box.normals.begin(), box.normals.end());
    for (uint32_t i : box.indices) out.indices.push_back(base + i);
  };
  addBox({-1.5f, 0.4f, 8.5f}, {0.3f, 0.3f, 17});
  addBox({1.5f, 0.4f, 8.5f}, {0.3f, 0.3f, 17});
  for (int i = 0; i < 5; ++i) addBox({0, 0.1f, 1.7f + 3.4f * i}, {4.4f, 0.2f, 0.8f});
  return std::make_shared<engine::Mesh>(std::move(out));
}

// A winding stroke with points about 2 units apart, as one point per physics step draws.
std::vector<SplinePoint> Route(int points) {
  std::vector<SplinePoint> route;
  for (int i = 0; i < points; ++i) {
    const float t = static_cast<float>(i);
    route.emplace_back(Vec3(30 * std::sin(t * 0.05f), 0, t * 1.8f));
  }
  return route;
}

void DrawStep(benchmark::State& state, bool whole) {
  engine::Engine engine;
  engine.scenes().createScene("Bench");
  engine::GameObject& go = engine::GameObject::Create(engine.context(), "Route");
  auto& spline = go.addComponent<engine::spline::SplineComputer>();
  auto& mesh = go.addComponent<engine::spline::SplineMesh>();
  mesh.AddChannel(RailSegment());
  std::vector<SplinePoint> route = Route(static_cast<int>(state.range(0)));
  SplinePoint& moved = whole ? route.front() : route.back();
  const Vec3 origin = moved.position;

  auto step = [&](int i) {
    moved.position = origin + Vec3(static_cast<float>(i % 2) * 0.5f, 0, 0);
    spline.SetPoints(route);
    const double length = spline.CalculateLength();
    benchmark::DoNotOptimize(spline.GetPointPercent(1));
    mesh.GetChannel(0).count = std::max(1, static_cast<int>(length / 17));
    mesh.RebuildImmediate();
  };
  step(0);
  step(1);  // both mesh buffers grown

  size_t allocations = 0;
  int i = 0;
  for (auto _ : state) {
    engine::test::AllocationCounter counter;
    step(i++);
    allocations += counter.count();
  }
  state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(allocations) /
                                                     static_cast<double>(state.iterations()));
  state.counters["triangles"] = static_cast<double>(mesh.meshFilter()->mesh()->triangleCount());
}

void BM_SplineDrawStepTip(benchmark::State& state) { DrawStep(state, false); }
void BM_SplineDrawStepWhole(benchmark::State& state) { DrawStep(state, true); }
BENCHMARK(BM_SplineDrawStepTip)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplineDrawStepWhole)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
