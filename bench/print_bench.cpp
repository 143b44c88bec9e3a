// Speed of the draw sheets: a 512-line knockout draw printed to a file with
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
#include "platform/headless.h"
#include "platform/printer.h"
#include "print/draw_sheet.h"
#include "print/printer.h"
#include "ui/screen.h"

namespace kv {
namespace {

// Stands in for a player file: whatever number the sheets ask for gets a made-up name and the
// answer true, so no look-up in the timed loop reads a disk.
bool bench_player(int n, SheetPlayer& out) {
  char name[24];
  std::snprintf(name, sizeof name, "Surname%03d", n);
  out = {name, "Given", "VIC"};
  return true;
}

// A full tree of `lines` lines, every first-round match decided.
std::vector<DrawNode> bench_tree(int lines) {
  // The tree is an array with the final at 0 and the children of node i at 2i+1 and 2i+2. A draw
  // of 512 lines has 511 matches followed by 512 leaves, 1023 nodes in all; `lines` must be a
  // power of two.
  std::vector<DrawNode> t(static_cast<size_t>(2 * lines - 1));
  int match = 1;
  // Numbers the matches from the final down, each level from right to left: with 512 lines the
  // final is 1, nodes 2 and 1 are 2 and 3, and the first round gets 256 to 511.
  for (int first = 0, width = 1; first < lines - 1; first += width, width *= 2)
    for (int i = first + width - 1; i >= first; --i) t[size_t(i)].match = int16_t(match++);
  for (int k = 0; k < lines; ++k) {
    DrawNode& leaf = t[size_t(lines - 1 + k)];
    leaf.player = int16_t(k + 1);
    leaf.state = kNodePlaced;
    leaf.seed = k < 16 ? uint8_t(k + 1) : 0;
  }
  // The parents of the leaves are nodes 255 to 510 for 512 lines. The left child wins each one,
  // and the later rounds stay undecided.
  for (int i = lines / 2 - 1; i < lines - 1; ++i) {
    t[size_t(i)].player = t[size_t(2 * i + 1)].player;
    t[size_t(i)].state = kNodePlayed;
    t[size_t(i)].result = {6, 3, 4, 6, 7, 5};
  }
  return t;
}

void BM_PrintTaDrawToFile(benchmark::State& state) {
  VirtualClock clock;
  HeadlessTerminal term(clock);
  set_host(Host{&term, &clock, nullptr});
  screen_start();
  settings_reset();
  if (read_config(KV_SOURCE_DIR "/examples/GENERIC.PDF", printer_keywords(), kReportStream) != 0) {
    state.SkipWithError("cannot read the printer definition");
    return;
  }
  const std::vector<DrawNode> tree = bench_tree(static_cast<int>(state.range(0)));
  SheetEvent event;
  event.tournament = "Club Championships";
  event.number = 1;
  event.name1 = "Open Singles";
  event.entries = static_cast<int>(state.range(0));
  event.seeds = 16;
  const std::string path = "kv_print_bench.txt";
  for (auto _ : state) {
    // Each pass is a whole job on the same path, so starting and stopping the printer are timed
    // along with the layout.
    if (printer_start_on(std::make_unique<FilePrinter>(path), path, PrinterLineEnds::kFile) != 0) {
      state.SkipWithError("cannot start the job");
      break;
    }
    DrawSheets sheets(event, SheetLookup{bench_player, nullptr, nullptr});
    benchmark::DoNotOptimize(sheets.print_knockout_draw(tree));
    printer_stop(0);
  }
  std::remove(path.c_str());
  screen_reset();
  // The host holds pointers to the local terminal and clock, so it is emptied before they go out
  // of scope.
  set_host(Host{});
}
BENCHMARK(BM_PrintTaDrawToFile)->Arg(512)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
