// The content check the game runs at start-up, on the shipped content: the whole of it (every
// file and every stage scene composed) next to one stage scene alone, so their ratio says
// how much of the start-up check the fifteen stages make.
#include <benchmark/benchmark.h>

#include "app/ContentCheck.h"

namespace {

void BM_ContentCheckEverything(benchmark::State& state) {
  size_t problems = 0;
  for (auto _ : state) problems += railsketch::CheckContent(RAILSKETCH_CONTENT_DIR).size();
  if (problems > 0) state.SkipWithError("the shipped content has problems");
}
BENCHMARK(BM_ContentCheckEverything)->Unit(benchmark::kMillisecond);

void BM_ContentCheckOneStage(benchmark::State& state) {
  size_t problems = 0;
  for (auto _ : state)
    problems += railsketch::CheckStageScene(RAILSKETCH_CONTENT_DIR, "Stage15").size();
  if (problems > 0) state.SkipWithError("the shipped stage has problems");
}
BENCHMARK(BM_ContentCheckOneStage)->Unit(benchmark::kMillisecond);

}  // namespace
