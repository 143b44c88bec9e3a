// Speed of the draw sheets: a 512-line knockout draw, a Compass draw of 64
// and a round robin event of eight groups of eight printed to a file with
// the plain-text printer definition (cutting into sheets, layout, the
// line-drawing translation and the file's write). Then each print of the
// "Print Event Data" screen as the screen runs it, from the menu item to
// the file written, on a folder of a big event (print_folder.h), with the
// same sheets printed without the screen as their reference; and the
// player listing of 30000 players to PDF.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/settings.h"
#include "data/draw_node.h"
#include "full_folder.h"
#include "logic/draw_random.h"
#include "logic/sections.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "print/draw_sheet.h"
#include "print/entry_list.h"
#include "print/event_listing.h"
#include "print/event_walk.h"
#include "print/group_sheet.h"
#include "print/pdf_pages.h"
#include "print/player_listing.h"
#include "print/print_screen.h"
#include "print/printer.h"
#include "print/report_sheet.h"
#include "print/result_report.h"
#include "print/section_sheet.h"
#include "print_folder.h"
#include "shell/program_state.h"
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
BENCHMARK(BM_PrintTaDrawAndFicToPdf)->Arg(512)->Arg(128)->Unit(benchmark::kMillisecond);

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

// ------------------------------------------------------------ as the screen runs them

namespace fs = std::filesystem;

// The big event's folder, made once, the current directory while a
// benchmark runs (the print files go there, as they go to kv's folder), the
// examples' KV.PRM and GENERIC.PDF in it as kv -i puts them.
class ScreenFolder {
 public:
  ScreenFolder() {
    dir_ = fs::temp_directory_path() / ("kv-print-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    set_host(Host{&term, &clock, &random});
    reset_program_state();
    ok_ = bench::make_big_event_folder(dir_.string());
    for (const char* f : {"KV.PRM", "GENERIC.PDF"})
      fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples" / f, dir_ / f);
    settings_reset();
    ok_ = ok_ && load_startup_config() == 0;
    screen_start();
  }
  ~ScreenFolder() {
    screen_restore();
    data_files_close();
    reset_program_state();
    set_host(Host{});
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ScreenFolder(const ScreenFolder&) = delete;
  ScreenFolder& operator=(const ScreenFolder&) = delete;
  bool ok() const { return ok_; }
  // Removes what a print wrote (FILE.001 or FILE.001.pdf, so that each run
  // writes the same name).
  void clean() {
    std::error_code ec;
    fs::remove(dir_ / "FILE.001", ec);
    fs::remove(dir_ / "FILE.001.pdf", ec);
  }

  VirtualClock clock{1768003200};
  HeadlessTerminal term{clock};
  SeededRandom random{1};

 private:
  fs::path dir_, old_;
  bool ok_ = false;
};

ScreenFolder& screen_folder() {
  static ScreenFolder folder;
  return folder;
}

enum class Device { kFile, kPdf };

// Runs print once per iteration as the screen's menu item does: the device
// menu answered (the numbered file, or PDF above it), the job, the file.
template <typename Print>
void print_from_screen(benchmark::State& state, Device device, Print print) {
  ScreenFolder& f = screen_folder();
  if (!f.ok()) return state.SkipWithError("the folder could not be made");
  for (auto _ : state) {
    if (device == Device::kPdf)
      f.term.key(key::End).key(key::Up).key(key::Enter);
    else
      f.term.key(key::End).key(key::Enter);
    benchmark::DoNotOptimize(print());
    state.PauseTiming();
    const bool written = fs::exists(device == Device::kPdf ? "FILE.001.pdf" : "FILE.001");
    f.clean();
    state.ResumeTiming();
    if (!written) return state.SkipWithError("the print wrote no file");
  }
}

void BM_ScreenEventDrawsToFile(benchmark::State& state) {
  print_from_screen(state, Device::kFile, [] { return print_event_draws(1, false); });
}
BENCHMARK(BM_ScreenEventDrawsToFile)->Unit(benchmark::kMillisecond);

void BM_ScreenEventDrawsToPdf(benchmark::State& state) {
  print_from_screen(state, Device::kPdf, [] { return print_event_draws(1, false); });
}
BENCHMARK(BM_ScreenEventDrawsToPdf)->Unit(benchmark::kMillisecond);

// The reference of the two above: the same draw and FIC, decoded from the
// event file, printed in a job on the device without the screen.
void draws_without_screen(benchmark::State& state, Device device) {
  ScreenFolder& f = screen_folder();
  if (!f.ok()) return state.SkipWithError("the folder could not be made");
  for (auto _ : state) {
    const std::string path = device == Device::kPdf ? "FILE.001.pdf" : "FILE.001";
    const int started =
        device == Device::kPdf
            ? printer_start_on_pages(std::make_unique<PdfPages>(path, kPaperA4), path)
            : printer_start_on(std::make_unique<FilePrinter>(path), path, PrinterLineEnds::kFile);
    if (started != 0) return state.SkipWithError("cannot start the job");
    walk_drawn_parts(1, false, [](const EventRecord& e, const Draw& d, bool fic) {
      SheetEvent s;
      s.tournament = "Club Championships";
      s.number = e.number;
      s.fic = fic;
      s.name1 = fic ? e.fic_name1 : e.name1;
      s.entries = fic ? e.fic_entries : e.entries;
      s.seeds = fic ? 0 : e.seeds;
      DrawSheets sheets(s);
      benchmark::DoNotOptimize(sheets.print_knockout_draw(fic ? d.fic : d.main));
      return true;
    });
    printer_stop(0);
    state.PauseTiming();
    f.clean();
    state.ResumeTiming();
  }
}
void BM_EventDrawsToFileWithoutScreen(benchmark::State& state) {
  draws_without_screen(state, Device::kFile);
}
BENCHMARK(BM_EventDrawsToFileWithoutScreen)->Unit(benchmark::kMillisecond);
void BM_EventDrawsToPdfWithoutScreen(benchmark::State& state) {
  draws_without_screen(state, Device::kPdf);
}
BENCHMARK(BM_EventDrawsToPdfWithoutScreen)->Unit(benchmark::kMillisecond);

void BM_ScreenEventEntriesToFile(benchmark::State& state) {
  print_from_screen(state, Device::kFile, [] { return print_event_entries(1); });
}
BENCHMARK(BM_ScreenEventEntriesToFile)->Unit(benchmark::kMillisecond);

void BM_ScreenEventListingToFile(benchmark::State& state) {
  print_from_screen(state, Device::kFile, [] { return print_event_listing(0, false); });
}
BENCHMARK(BM_ScreenEventListingToFile)->Unit(benchmark::kMillisecond);

void BM_ScreenEventResultsToFile(benchmark::State& state) {
  print_from_screen(state, Device::kFile, [] { return print_event_results(1, false); });
}
BENCHMARK(BM_ScreenEventResultsToFile)->Unit(benchmark::kMillisecond);

void BM_ScreenReportSheetsToFile(benchmark::State& state) {
  print_from_screen(state, Device::kFile, [] { return print_report_sheets(1, false); });
}
BENCHMARK(BM_ScreenReportSheetsToFile)->Unit(benchmark::kMillisecond);

// The player listing of a full register (30000 players, full_folder.h's
// records) to PDF, as the player list's print runs it.
void BM_PlayerListingToPdf(benchmark::State& state) {
  VirtualClock clock(1768003200);
  HeadlessTerminal term(clock);
  set_host(Host{&term, &clock, nullptr});
  reset_program_state();
  const fs::path dir = fs::temp_directory_path() / "kv-print-bench-listing";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  set_data_dir(dir.string());
  settings_reset();
  if (!data_files_create()) return state.SkipWithError("cannot make the data files");
  data_files_close();
  write_full_pairs(dir.string());
  for (const char* f : {"KV.PRM", "GENERIC.PDF"})
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples" / f, dir / f);
  if (!data_files_open() || load_startup_config() != 0)
    return state.SkipWithError("cannot open the folder");
  screen_start();
  std::vector<int> players(kPlayerCapacity);
  std::iota(players.begin(), players.end(), 1);
  for (auto _ : state) {
    term.key(key::End).key(key::Up).key(key::Enter);
    benchmark::DoNotOptimize(print_player_listing(players, 0));
    state.PauseTiming();
    const bool written = fs::remove("FILE.001.pdf");
    state.ResumeTiming();
    if (!written) return state.SkipWithError("the listing wrote no PDF");
  }
  state.counters["players"] = kPlayerCapacity;
  screen_restore();
  data_files_close();
  reset_program_state();
  set_host(Host{});
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_PlayerListingToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kv
