// Speed of result entry: a whole TA draw played through the progression
// functions in memory, one result at a time, the highest match first.
#include <benchmark/benchmark.h>

#include <vector>

#include "logic/knockout.h"
#include "logic/progression.h"
#include "platform/headless.h"

namespace kv {
namespace {

void BM_PlayWholeTaDraw(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<EntryRecord> list;
  for (int i = 0; i < count; ++i) list.push_back({static_cast<int16_t>(i + 1), 0, 0});
  SeededRandom source(1);
  DrawRandom rng(source);
  const KnockoutDraw d = draw_ta(list, 0, rng);
  Draw base;
  base.main = d.nodes;
  base.tree_first.assign(d.nodes.size(), 0);
  base.tree_size.assign(d.nodes.size(), static_cast<int>(d.nodes.size()));
  const MatchResult r{6, 4, 6, 4};
  for (auto _ : state) {
    Draw m = base;
    for (int n = d.main_matches; n >= 1; --n)
      benchmark::DoNotOptimize(apply_result(m, {false, n}, n % 2, r).answer);
  }
  state.SetItemsProcessed(state.iterations() * d.main_matches);
}
BENCHMARK(BM_PlayWholeTaDraw)->Arg(512)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
