// Speed of the knockout draw engine.
#include <benchmark/benchmark.h>

#include <vector>

#include "draw/knockout.h"
#include "draw/round_robin.h"
#include "platform/headless.h"

namespace kv {
namespace {

std::vector<EntryRecord> bench_entries(int count, int seeds) {
  std::vector<EntryRecord> list;
  for (int i = 0; i < count; ++i)
    list.push_back({static_cast<int16_t>(i + 1), 0, static_cast<int16_t>(i < seeds ? i + 1 : 0)});
  return list;
}

// A full draw of `entries` entries with 16 seeds (sorting, shuffles, byes,
// placement and numbering).
void BM_DrawTa(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<EntryRecord> base = bench_entries(count, 16);
  SeededRandom source(1);
  DrawRandom rng(source);
  for (auto _ : state) {
    std::vector<EntryRecord> list = base;
    KnockoutDraw d = draw_ta(list, 0, rng);
    benchmark::DoNotOptimize(d.nodes.data());
  }
}
BENCHMARK(BM_DrawTa)->Arg(512)->Arg(257)->Arg(64)->Unit(benchmark::kMicrosecond);

// Round robin groups of 8 for `entries` entries with two seeds a group
// (sorting, shuffles, dealing, halving, ordering and the match layout).
void BM_DrawRoundRobin(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<EntryRecord> base = bench_entries(count, 2 * ((count + 7) / 8));
  SeededRandom source(1);
  DrawRandom rng(source);
  for (auto _ : state) {
    std::vector<EntryRecord> list = base;
    RoundRobinDraw d = draw_round_robin(list, 8, rng);
    benchmark::DoNotOptimize(d.groups.data());
  }
}
BENCHMARK(BM_DrawRoundRobin)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
