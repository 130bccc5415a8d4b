// The content check the game runs at start-up, on the shipped content: the whole of it (every
// file and every stage scene composed) next to one stage scene alone, so their ratio says
// how much of the start-up check the fifteen stages make.
#include <benchmark/benchmark.h>

#include "app/ContentCheck.h"
#include "engine/content/Resources.h"

namespace {

void BM_ContentCheckEverything(benchmark::State& state) {
  engine::Resources::SetRoot(RAILSKETCH_CONTENT_DIR);
  size_t problems = 0;
  for (auto _ : state) problems += railsketch::CheckContent().size();
  if (problems > 0) state.SkipWithError("the shipped content has problems");
}
BENCHMARK(BM_ContentCheckEverything)->Unit(benchmark::kMillisecond);

void BM_ContentCheckOneStage(benchmark::State& state) {
  engine::Resources::SetRoot(RAILSKETCH_CONTENT_DIR);
  size_t problems = 0;
  for (auto _ : state) problems += railsketch::CheckStageScene("Stage15").size();
  if (problems > 0) state.SkipWithError("the shipped stage has problems");
}
BENCHMARK(BM_ContentCheckOneStage)->Unit(benchmark::kMillisecond);

}  // namespace
