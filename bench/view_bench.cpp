// Speed of the views of the draws and the day: View Draw opened on a
// 512-line draw with every result (the layout, the names and the first
// screen), the same with a hundred scroll steps after it (a step costs the
// difference over a hundred), each in a terminal of 80 x 24, 132 x 43 and
// 300 x 100, and the order of play of a day of 200 matches.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/player_file.h"
#include "draw/view_draw.h"
#include "logic/bracket_layout.h"
#include "logic/knockout.h"
#include "logic/order_of_play.h"
#include "logic/progression.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/program_state.h"
#include "ui/screen.h"

namespace kv {
namespace {

// A data folder of 512 players, the headless screen, and a 512-line TA
// draw of them with every result entered.
struct ViewFixture {
  VirtualClock clock;
  HeadlessTerminal term{clock};
  SeededRandom random{1};
  std::filesystem::path dir;
  EventRecord event;
  Draw draw;

  ViewFixture() {
    dir = std::filesystem::temp_directory_path() /
          ("kv-view-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    set_host(Host{&term, &clock, &random});
    reset_program_state();
    set_data_dir(dir.string());
    if (!data_files_create() || !data_files_open()) std::abort();
    std::vector<EntryRecord> list;
    for (int i = 0; i < 512; ++i) {
      PlayerRecord p;
      std::snprintf(p.sname, sizeof p.sname, "PLAYER%03d", i + 1);
      std::strcpy(p.gname, "Lee");
      std::memcpy(p.sex, "M", 1);
      list.push_back(
          {static_cast<int16_t>(player_add(p)), 0, static_cast<int16_t>(i < 16 ? i + 1 : 0)});
    }
    SeededRandom source(3);
    DrawRandom rng(source);
    const KnockoutDraw k = draw_ta(list, 0, rng);
    draw.draw_kind = to_int(DrawKind::kTa);
    draw.main = k.nodes;
    draw.tree_first.assign(draw.main.size(), 0);
    draw.tree_size.assign(draw.main.size(), static_cast<int>(draw.main.size()));
    const MatchResult r{6, 4, 3, 6, 7, 5};
    for (int n = k.main_matches; n >= 1; --n) (void)apply_result(draw, {false, n}, n % 2, r);
    event.number = 1;
    std::strcpy(event.name1, "Big Singles");
    screen_start();
  }
  ~ViewFixture() {
    screen_restore();
    data_files_close();
    reset_program_state();
    set_host(Host{});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void run(int steps) {
    static const int kSteps[] = {key::PgDn, key::Down, key::Down, key::PgDn, key::Right,
                                 key::PgDn, key::Left, key::End,  key::PgUp, key::Home};
    for (int i = 0; i < steps; ++i) term.key(kSteps[i % std::size(kSteps)]);
    term.key(key::Esc);
    const BracketLayout layout = bracket_layout(event, draw, 1234);
    ViewDrawPlace place;
    benchmark::DoNotOptimize(view_layout(event, layout, &place).chosen);
  }
};

void BM_ViewDrawOpen512(benchmark::State& state) {
  ViewFixture f;
  const int steps = static_cast<int>(state.range(0));
  f.term.set_size(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  for (auto _ : state) f.run(steps);
  state.counters["steps"] = steps;
}
BENCHMARK(BM_ViewDrawOpen512)
    ->ArgNames({"steps", "cols", "rows"})
    ->Args({0, 80, 24})
    ->Args({100, 80, 24})
    ->Args({0, 132, 43})
    ->Args({100, 132, 43})
    ->Args({0, 300, 100})
    ->Args({100, 300, 100})
    ->Unit(benchmark::kMillisecond);

// The layout alone, without the screen.
void BM_BracketLayout512(benchmark::State& state) {
  ViewFixture f;
  for (auto _ : state) benchmark::DoNotOptimize(bracket_layout(f.event, f.draw, 1234).parts.size());
}
BENCHMARK(BM_BracketLayout512)->Unit(benchmark::kMicrosecond);

// A day of 200 matches: four events of 64 lines, the first 200 matches of
// their first three rounds each given one of ten courts and a time.
void BM_OrderOfPlay200(benchmark::State& state) {
  const PackedDate day = make_date(26, 1, 10);
  std::vector<EventRecord> events(4);
  std::vector<BracketLayout> layouts;
  int matches = 0;
  for (int e = 0; e < 4; ++e) {
    std::vector<EntryRecord> list;
    for (int i = 0; i < 64; ++i) list.push_back({static_cast<int16_t>(e * 64 + i + 1), 0, 0});
    SeededRandom source(static_cast<uint32_t>(e + 1));
    DrawRandom rng(source);
    Draw d;
    d.draw_kind = to_int(DrawKind::kTa);
    d.main = draw_ta(list, 0, rng).nodes;
    d.tree_first.assign(d.main.size(), 0);
    d.tree_size.assign(d.main.size(), static_cast<int>(d.main.size()));
    for (DrawNode& n : d.main) {
      if (n.match == 0 || n.round > 3 || matches >= 200) continue;
      n.venue = static_cast<int16_t>(1 + matches % 2);
      n.court = static_cast<uint16_t>(1 + matches % 10);
      n.date = day;
      n.time = make_time(9 + matches / 20, 0);
      ++matches;
    }
    events[size_t(e)].number = static_cast<int16_t>(e + 1);
    layouts.push_back(bracket_layout(events[size_t(e)], d, 1234));
  }
  std::vector<PlayEvent> list;
  for (int e = 0; e < 4; ++e) list.push_back({&events[size_t(e)], &layouts[size_t(e)]});
  for (auto _ : state) {
    const OrderOfPlay o = order_of_play(list, day, 0);
    benchmark::DoNotOptimize(order_rows(o).size());
  }
  state.counters["matches"] = matches;
}
BENCHMARK(BM_OrderOfPlay200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
