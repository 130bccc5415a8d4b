// One frame of the game alone while the train is under way: the Game scene as the program
// composes it (load-time initialisers, the application's composition, the Game scene with
// its installer and presenter), headless (no window, no renderer), with no built-in player:
// a fixed pointer script draws the route from the start platform to the destination and
// then holds the finger down, so the train drives. Only frames that begin and end in the
// Move state are timed; whatever it takes to get there again (the goal, the success panel,
// the next stage, a fresh route) runs with the clock stopped.
//
//   taskset -c 2 build/bench/bench/railsketch_bench --benchmark_filter=GameFrame
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/GameScenePresenter.h"
#include "game/GameSystem.h"
#include "game/SplineDrawer.h"
#include "tests/game/support/GameplayHarness.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr const char* kMove = "GameSystem#MoveState";
constexpr const char* kDraw = "GameSystem#DrawState";
constexpr const char* kMoveTutorial = "GameSystem#MoveTutorialState";

// Every stage scene plays the same shipped stage, so a cleared stage leads to it again.
class ScriptedPlay {
 public:
  explicit ScriptedPlay(const std::string& stage) {
    GameplayHarness::Options options;
    options.defaultStage = stage;
    harness_ = std::make_unique<GameplayHarness>(options);
  }

  GameplayHarness& harness() { return *harness_; }

  bool moving() const { return Is(kMove); }

  // Plays on by the script until the train is under way: taps through the panels between
  // plays, draws the route, holds the finger once the move tutorial is up.
  bool untilMoving(int maxFrames = 60 * 60) {
    GameplayHarness& h = *harness_;
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (moving()) return true;
      const FiniteStateMachine::State* presenter = h.presenter().CurrentState();
      if (presenter == nullptr || presenter->Name() != "play") {
        h.Release();
        if (h.HasStage()) h.Tap();  // the panels between plays go on with a tap
      } else if (Is(kDraw) && !h.drawer().Complete() && h.HasStage()) {
        h.Release();
        h.Stroke(h.RouteToDestination());
      } else if (Is(kMoveTutorial)) {
        h.Press();
      }
      h.engine().runFrame();
    }
    return moving();
  }

 private:
  bool Is(const char* name) const {
    const FiniteStateMachine::State* s = harness_->game().CurrentState();
    return s != nullptr && s->Name() == name;
  }

  std::unique_ptr<GameplayHarness> harness_;
};

void BM_GameFrame(benchmark::State& state, const char* stage) {
  ScriptedPlay play(stage);
  if (!play.untilMoving()) {
    state.SkipWithError("the scripted route did not get the train moving");
    return;
  }
  engine::Engine& engine = play.harness().engine();
  int64_t frames = 0, framesAllocating = 0, plays = 1;
  size_t allocations = 0;
  for (auto _ : state) {
    if (!play.moving()) {
      state.PauseTiming();
      ++plays;
      const bool again = play.untilMoving();
      state.ResumeTiming();
      if (!again) {
        state.SkipWithError("the scripted route did not get the train moving again");
        break;
      }
    }
    engine::test::AllocationCounter counter;
    engine.runFrame();
    // A frame that leaves the state (the goal's success, a crash) belongs to what follows;
    // it is timed with the rest, counted apart.
    if (play.moving()) {
      ++frames;
      allocations += counter.count();
      if (counter.count() > 0) ++framesAllocating;
    }
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(frames ? static_cast<double>(allocations) / frames : 0);
  state.counters["frames_allocating"] =
      benchmark::Counter(frames ? static_cast<double>(framesAllocating) / frames : 0);
  state.counters["plays"] = benchmark::Counter(static_cast<double>(plays));
}
BENCHMARK_CAPTURE(BM_GameFrame, Stage1, "Stage1")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
