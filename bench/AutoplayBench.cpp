// The built-in player over the fifteen shipped stages, headless, as
// `railsketch --headless --autoplay --stages 15` runs it: simulated frames per second over
// the whole run (drawing, boarding, driving, flights, panels and fades included), and heap
// allocations per frame while the train moves.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Autoplayer.h"
#include "game/GameSystem.h"
#include "tests/game/support/GameplayHarness.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int kStages = 15;
constexpr const char* kMove = "GameSystem#MoveState";
constexpr int kFrameLimit = 60 * 60 * 10;  // ten simulated minutes: far more than needed

void BM_AutoplayAllStages(benchmark::State& state) {
  int64_t frames = 0, moveFrames = 0, moveFramesAllocating = 0, failures = 0;
  size_t moveAllocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GameplayHarness::Options options;
    options.defaultStage.clear();  // the shipped stages
    auto h = std::make_unique<GameplayHarness>(options);
    railsketch::Autoplayer player(h->engine());
    int finished = 0;
    player.onStageFinished = [&](const railsketch::AutoplayStageResult& result) {
      ++finished;
      if (!result.cleared) ++failures;
    };
    // Reads the state without building a string, so the count is the game's own.
    const auto inMove = [&] {
      const FiniteStateMachine::State* s = h->game().CurrentState();
      return s != nullptr && s->Name() == kMove;
    };
    state.ResumeTiming();
    for (int frame = 0; finished < kStages && frame < kFrameLimit; ++frame) {
      player.BeforeFrame();
      if (inMove()) {
        engine::test::AllocationCounter counter;
        h->engine().runFrame();
        // The frame that leaves the state (the goal's success effect, the saved progress)
        // belongs to what follows.
        if (inMove()) {
          moveAllocations += counter.count();
          if (counter.count() > 0) ++moveFramesAllocating;
          ++moveFrames;
        }
      } else {
        h->engine().runFrame();
      }
      ++frames;
    }
    state.PauseTiming();
    if (finished < kStages) state.SkipWithError("the player did not finish the fifteen stages");
    h.reset();
    state.ResumeTiming();
  }
  state.counters["sim_fps"] = benchmark::Counter(static_cast<double>(frames),
                                                 benchmark::Counter::kIsRate);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames),
                                                benchmark::Counter::kAvgIterations);
  state.counters["move_allocs_per_frame"] =
      benchmark::Counter(moveFrames ? static_cast<double>(moveAllocations) / moveFrames : 0);
  // Allocations come in single frames of events (the start, a pick-up's jump, the goal);
  // every other frame allocates nothing.
  state.counters["move_frames_allocating"] = benchmark::Counter(
      moveFrames ? static_cast<double>(moveFramesAllocating) / moveFrames : 0);
  state.counters["move_frames"] = benchmark::Counter(static_cast<double>(moveFrames),
                                                     benchmark::Counter::kAvgIterations);
  state.counters["failures"] = benchmark::Counter(static_cast<double>(failures));
}
BENCHMARK(BM_AutoplayAllStages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
