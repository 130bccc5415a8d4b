// The two hot paths of a stage play, headless, on the shipped game scene:
//   BM_DrawingFrame/N  one frame of 0.02 s (exactly one physics step) while drawing on a
//                      route of N points: the drawing step appends a point and updates the
//                      route spline, and the frame's update rebuilds the rail mesh;
//   BM_MoveStep        one frame of 0.02 s in the Move state with the finger held: the
//                      3-car train accelerates and is placed along a finished route.
// Both report heap allocations per frame ("allocs").
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/Math.h"
#include "game/GameSystem.h"
#include "game/SplineDrawer.h"
#include "game/TrainSystem.h"
#include "tests/game/support/GameplayHarness.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr double kStep = 0.02;

// A serpentine over the drawing surface, `spacing` units between points.
engine::Vec3 SerpentinePoint(int i, float spacing) {
  const float rowLength = 100.0f;
  const int perRow = static_cast<int>(rowLength / spacing);
  const int row = i / perRow;
  const int k = i % perRow;
  const float x = (row % 2 == 0) ? -50.0f + k * spacing : 50.0f - k * spacing;
  return {x, 0.3f, 30.0f + row * 4.0f};
}

void BM_DrawingFrame(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  GameplayHarness h("StageStraight");
  Game::SplineDrawer& drawer = h.drawer();
  const float spacing = points > 300 ? 2.5f : 4.0f;
  auto refill = [&] {
    drawer.ResetSpline();
    for (int i = 0; static_cast<int>(drawer.LinePoints().size()) < points; ++i)
      drawer.AddPointIfNotTooClose(SerpentinePoint(i, spacing));
    drawer.UpdateSpline();
    h.engine().runFrame(kStep);
  };
  // The finger stays on the ground next to the last point, so every step appends one point.
  size_t allocations = 0;
  int added = 0;
  int64_t frames = 0;
  refill();
  h.pointer().pressAt(h.ScreenOf(drawer.LinePoints().back()));
  for (auto _ : state) {
    if (added == 40) {
      state.PauseTiming();
      refill();
      added = 0;
      state.ResumeTiming();
    }
    // Back and forth sideways in 3-unit steps, drifting up slowly: far from the destination
    // and inside the view whatever the route's length.
    const engine::Vec3 last = drawer.LinePoints().back();
    const float side = (added / 10) % 2 == 0 ? 3.0f : -3.0f;
    h.pointer().moveTo(h.ScreenOf({last.x + side, 0, last.z + 0.3f}));
    engine::test::AllocationCounter counter;
    h.engine().runFrame(kStep);
    allocations += counter.count();
    ++added;
    ++frames;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / frames);
  state.counters["points"] = drawer.Count();
}
BENCHMARK(BM_DrawingFrame)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_MoveStep(benchmark::State& state) {
  GameplayHarness h("StageStraight");
  h.Stroke({{18, 0, 15.5f}, {18, 0, 200}, {0, 0, 232}});
  h.RunUntilState("GameSystem#MoveTutorialState", 200);
  h.Press();
  h.RunUntilState("GameSystem#MoveState", 100);
  h.RunFrames(5);
  size_t allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (h.train().Position() > 120) {  // stay short of the goal
      state.PauseTiming();
      h.train().ResetPosition();
      state.ResumeTiming();
    }
    engine::test::AllocationCounter counter;
    h.engine().runFrame(kStep);
    allocations += counter.count();
    ++frames;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / frames);
}
BENCHMARK(BM_MoveStep)->Unit(benchmark::kMicrosecond);

}  // namespace
