// Speed of the draw sheets: a 512-line knockout draw, a Compass draw of 64
// and a round robin event of eight groups of eight printed to a file with
// the plain-text printer definition (cutting into sheets, layout, the
// line-drawing translation and the file's write).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/settings.h"
#include "data/draw_node.h"
#include "logic/draw_random.h"
#include "logic/sections.h"
#include "platform/headless.h"
#include "platform/printer.h"
#include "print/draw_sheet.h"
#include "print/group_sheet.h"
#include "print/pdf_pages.h"
#include "print/printer.h"
#include "print/section_sheet.h"
#include "shell/program_state.h"
#include "ui/screen.h"

namespace kv {
namespace {

bool bench_player(int n, SheetPlayer& out) {
  char name[24];
  std::snprintf(name, sizeof name, "Surname%03d", n);
  out = {name, "Given", "VIC"};
  return true;
}

// A full tree of `lines` lines, every first-round match decided.
std::vector<DrawNode> bench_tree(int lines) {
  std::vector<DrawNode> t(static_cast<size_t>(2 * lines - 1));
  int match = 1;
  for (int first = 0, width = 1; first < lines - 1; first += width, width *= 2)
    for (int i = first + width - 1; i >= first; --i) t[size_t(i)].match = int16_t(match++);
  for (int k = 0; k < lines; ++k) {
    DrawNode& leaf = t[size_t(lines - 1 + k)];
    leaf.player = int16_t(k + 1);
    leaf.state = kNodePlaced;
    leaf.seed = k < 16 ? uint8_t(k + 1) : 0;
  }
  for (int i = lines / 2 - 1; i < lines - 1; ++i) {
    t[size_t(i)].player = t[size_t(2 * i + 1)].player;
    t[size_t(i)].state = kNodePlayed;
    t[size_t(i)].result = {6, 3, 4, 6, 7, 5};
  }
  return t;
}

// Runs print once per iteration in a job on a file, with the plain-text
// definition.
template <typename Print>
void print_to_file(benchmark::State& state, Print print) {
  VirtualClock clock;
  HeadlessTerminal term(clock);
  set_host(Host{&term, &clock, nullptr});
  screen_start();
  settings_reset();
  if (read_config(KV_SOURCE_DIR "/examples/GENERIC.PDF", printer_keywords(), kReportStream) != 0) {
    state.SkipWithError("cannot read the printer definition");
    return;
  }
  const std::string path = "kv_print_bench.txt";
  for (auto _ : state) {
    if (printer_start_on(std::make_unique<FilePrinter>(path), path, PrinterLineEnds::kFile) != 0) {
      state.SkipWithError("cannot start the job");
      break;
    }
    benchmark::DoNotOptimize(print());
    printer_stop(0);
  }
  std::remove(path.c_str());
  screen_reset();
  set_host(Host{});
}

SheetEvent bench_event(int entries) {
  SheetEvent event;
  event.tournament = "Club Championships";
  event.number = 1;
  event.name1 = "Open Singles";
  event.entries = entries;
  event.seeds = 16;
  return event;
}

void BM_PrintTaDrawToFile(benchmark::State& state) {
  const std::vector<DrawNode> tree = bench_tree(static_cast<int>(state.range(0)));
  const SheetEvent event = bench_event(static_cast<int>(state.range(0)));
  print_to_file(state, [&] {
    DrawSheets sheets(event, SheetLookup{bench_player, nullptr, nullptr});
    return sheets.print_knockout_draw(tree);
  });
}
BENCHMARK(BM_PrintTaDrawToFile)->Arg(512)->Arg(128)->Unit(benchmark::kMillisecond);

// A draw of `lines` lines and its FIC of half as many, as one job on the
// PDF device, up to the file written.
void BM_PrintTaDrawAndFicToPdf(benchmark::State& state) {
  VirtualClock clock;
  HeadlessTerminal term(clock);
  set_host(Host{&term, &clock, nullptr});
  screen_start();
  settings_reset();
  if (read_config(KV_SOURCE_DIR "/examples/GENERIC.PDF", printer_keywords(), kReportStream) != 0) {
    state.SkipWithError("cannot read the printer definition");
    return;
  }
  const int lines = static_cast<int>(state.range(0));
  const std::vector<DrawNode> tree = bench_tree(lines);
  const std::vector<DrawNode> fic = bench_tree(lines / 2);
  SheetEvent event;
  event.tournament = "Club Championships";
  event.number = 1;
  event.name1 = "Open Singles";
  event.entries = lines;
  event.seeds = 16;
  SheetEvent plate = event;
  plate.fic = true;
  plate.name1 = "Plate Singles";
  const std::string path = "kv_print_bench.pdf";
  for (auto _ : state) {
    if (printer_start_on_pages(std::make_unique<PdfPages>(path, kPaperA4), path) != 0) {
      state.SkipWithError("cannot start the job");
      break;
    }
    DrawSheets main_draw(event, SheetLookup{bench_player, nullptr, nullptr});
    benchmark::DoNotOptimize(main_draw.print_knockout_draw(tree));
    DrawSheets fic_draw(plate, SheetLookup{bench_player, nullptr, nullptr});
    benchmark::DoNotOptimize(fic_draw.print_knockout_draw(fic));
    printer_stop(0);
  }
  std::remove(path.c_str());
  screen_reset();
  set_host(Host{});
}
BENCHMARK(BM_PrintTaDrawAndFicToPdf)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_PrintCompassDrawToFile(benchmark::State& state) {
  std::vector<EntryRecord> list;
  for (int i = 0; i < 64; ++i) list.push_back({int16_t(i + 1), 0, int16_t(i < 16 ? i + 1 : 0)});
  SeededRandom source(1);
  DrawRandom rng(source);
  const KnockoutDraw d = draw_sections(list, DrawKind::kCompass, kCompassSections, 0, rng);
  const SheetEvent event = bench_event(64);
  print_to_file(state, [&] {
    DrawSheets sheets(event, SheetLookup{bench_player, nullptr, nullptr});
    return print_sectioned_draw(sheets, d.nodes, DrawKind::kCompass);
  });
}
BENCHMARK(BM_PrintCompassDrawToFile)->Unit(benchmark::kMillisecond);

void BM_PrintRoundRobinToFile(benchmark::State& state) {
  // Eight groups of eight, every other match played.
  std::vector<GroupRecord> groups(8);
  for (int n = 0; n < 8; ++n) {
    GroupRecord& g = groups[size_t(n)];
    g.number = uint16_t(n + 1);
    g.players = 8;
    for (int i = 0; i < 8; ++i) g.slots[size_t(i)] = {int16_t(8 * n + i + 1), 0, 0};
    int k = 0;
    for (int a = 1; a <= 8; ++a)
      for (int b = a + 1; b <= 8; ++b, ++k) {
        MatchRecord& m = g.match[size_t(k)];
        m.slot_a = uint8_t(a);
        m.slot_b = uint8_t(b);
        m.event_match = int16_t(28 * n + k + 1);
        if (k % 2 == 0) {
          m.winner = uint8_t(a);
          m.result = {6, 3, 4, 6, 7, 5};
          m.flags = kMatchPlayed;
        }
      }
    g.matches = int16_t(k);
  }
  const SheetEvent event = bench_event(64);
  print_to_file(state, [&] {
    DrawSheets sheets(event, SheetLookup{bench_player, nullptr, nullptr});
    return print_round_robin_draw(sheets, groups);
  });
}
BENCHMARK(BM_PrintRoundRobinToFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
