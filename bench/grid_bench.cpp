// Speed of the grid editor's rows: the bracket walk over the largest draw,
// and the text of every row (without a player file, so no names are read).
#include <benchmark/benchmark.h>

#include <vector>

#include "draw/edit_draw.h"
#include "logic/knockout.h"
#include "platform/headless.h"
#include "ui/grid.h"

namespace kv {
namespace {

std::vector<DrawNode> drawn_tree(int entries) {
  std::vector<EntryRecord> list;
  for (int i = 0; i < entries; ++i)
    list.push_back({static_cast<int16_t>(i + 1), 0, static_cast<int16_t>(i < 16 ? i + 1 : 0)});
  SeededRandom source(1);
  DrawRandom rng(source);
  return draw_ta(list, 0, rng).nodes;
}

void BM_KnockoutGridRows(benchmark::State& state) {
  const std::vector<DrawNode> tree = drawn_tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<GridRow> rows = knockout_grid_rows(tree);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_KnockoutGridRows)->Arg(512)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_GridRowTexts(benchmark::State& state) {
  Grid grid;
  grid.rows = knockout_grid_rows(drawn_tree(512));
  for (auto _ : state) {
    for (int i = 0; i < static_cast<int>(grid.rows.size()); ++i)
      benchmark::DoNotOptimize(grid_row_text(grid, i, false));
  }
}
BENCHMARK(BM_GridRowTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
