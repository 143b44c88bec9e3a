// Speed of the knockout draw engine.
#include <benchmark/benchmark.h>

#include <vector>

#include "logic/fic.h"
#include "logic/knockout.h"
#include "logic/round_robin.h"
#include "logic/sections.h"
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

// A 512-line TA draw and the FIC built on it.
void BM_DrawTaWithFic(benchmark::State& state) {
  const std::vector<EntryRecord> base = bench_entries(512, 16);
  SeededRandom source(1);
  DrawRandom rng(source);
  for (auto _ : state) {
    std::vector<EntryRecord> list = base;
    KnockoutDraw d = draw_ta(list, 0, rng);
    FicDraw f = build_fic(d.nodes, to_int(DrawKind::kTa), d.draw_size, false);
    benchmark::DoNotOptimize(f.nodes.data());
  }
}
BENCHMARK(BM_DrawTaWithFic)->Unit(benchmark::kMicrosecond);

// The FIC alone on a stored 512-line draw.
void BM_BuildFic(benchmark::State& state) {
  std::vector<EntryRecord> list = bench_entries(512, 16);
  SeededRandom source(1);
  DrawRandom rng(source);
  const KnockoutDraw d = draw_ta(list, 0, rng);
  for (auto _ : state) {
    std::vector<DrawNode> main = d.nodes;
    FicDraw f = build_fic(main, to_int(DrawKind::kTa), d.draw_size, false);
    benchmark::DoNotOptimize(f.nodes.data());
  }
}
BENCHMARK(BM_BuildFic)->Unit(benchmark::kMicrosecond);

// A KEL draw of 64 entries without a limit on its sections (32 sections),
// and a Compass draw of 256.
void BM_DrawSections(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const DrawKind kind = state.range(1) == 0 ? DrawKind::kKel : DrawKind::kCompass;
  const std::vector<EntryRecord> base = bench_entries(count, 16);
  SeededRandom source(1);
  DrawRandom rng(source);
  for (auto _ : state) {
    std::vector<EntryRecord> list = base;
    KnockoutDraw d = draw_sections(list, kind, 0, 0, rng);
    benchmark::DoNotOptimize(d.nodes.data());
  }
}
BENCHMARK(BM_DrawSections)->Args({64, 0})->Args({256, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
