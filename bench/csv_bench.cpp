// The spreadsheet import at full size: 30000 players read from a CSV file
// into an empty register (one change through the journal), and the dry
// run of the same file against the register that holds them all.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "data/data_files.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "platform/headless.h"

namespace kv {
namespace {

// Times the spreadsheet code on one text built in memory. Each benchmark has a Folder of its own
// and calls make() before its first import, since the constructor leaves the directory without
// data files. The import benchmark makes the folder anew for each iteration, while the dry run and
// the export fill it once, untimed, and reuse it. Import counts are checked against kRows, so a
// run that took in fewer rows ends in an error instead of a time.
constexpr int kRows = 30000;

// "P" and four letters: a surname for each number.
std::string letters(int k) {
  std::string s = "P";
  // Base 26 digits, lowest first: 27 gives "PBBAA". Four of them tell 456976 numbers apart, so
  // kRows surnames stay distinct.
  for (int i = 0; i < 4; ++i) {
    s += static_cast<char>('A' + k % 26);
    k /= 26;
  }
  return s;
}

// A members' list as a spreadsheet saves it: semicolons, day-first dates.
std::string members_file() {
  std::string f =
      "ID;Last Name;First Name;DOB;Gender;Address;Suburb;State;Postcode;Mobile;Phone BH\r\n";
  char line[200];
  for (int k = 0; k < kRows; ++k) {
    // Days stop at 28 so that each date exists in its month; the years run from 1930 to 1989.
    std::snprintf(line, sizeof line,
                  "%07d;%s;Ann;%02d/%02d/19%02d;%s;%d Long Road;Dickson;ACT;2602;04%08d;"
                  "(02) 6201 %04d\r\n",
                  1000000 + k, letters(k).c_str(), 1 + k % 28, 1 + k % 12, 30 + k % 60,
                  k % 2 ? "M" : "F", 1 + k % 300, k, k % 10000);
    f += line;
  }
  return f;
}

struct Folder {
  std::string dir;
  VirtualClock clock{1781524800};  // 15-06-2026
  explicit Folder(const char* name) {
    std::string tmpl = (std::filesystem::temp_directory_path() / name).string() + "_XXXXXX";
    // mkdtemp writes the unique name over the X's, so it needs a buffer it may change.
    dir = ::mkdtemp(tmpl.data());
    set_host(Host{nullptr, &clock, nullptr});
    set_data_message_sink([](std::string_view text) {
      std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()),
                   text.data());
    });
    set_data_dir(dir);
  }
  ~Folder() {
    data_files_close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  bool make() {
    // The data files are closed before their directory is removed and made again empty.
    data_files_close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directory(dir);
    return data_files_create() && data_files_open();
  }
};

void BM_ImportPlayersIntoEmptyRegister(benchmark::State& state) {
  const std::string file = members_file();
  Folder folder("kv_bench_import");
  ImportOptions options;
  for (auto _ : state) {
    // Only the import is timed, not the remaking of the folder.
    state.PauseTiming();
    if (!folder.make()) return state.SkipWithError("the data files cannot be made");
    state.ResumeTiming();
    const ImportReport r = csv_import(file, options);
    if (r.added != kRows) return state.SkipWithError("not every row was added");
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ImportPlayersIntoEmptyRegister)->Unit(benchmark::kMillisecond);

void BM_DryRunAgainstFullRegister(benchmark::State& state) {
  const std::string file = members_file();
  Folder folder("kv_bench_dry_run");
  if (!folder.make()) return state.SkipWithError("the data files cannot be made");
  if (csv_import(file, ImportOptions{}).added != kRows)
    return state.SkipWithError("the register could not be filled");
  ImportOptions options;
  // A dry run leaves the register as it was, so each iteration meets the same 30000 players and
  // must find every row unchanged.
  options.dry_run = true;
  options.update = true;
  for (auto _ : state) {
    const ImportReport r = csv_import(file, options);
    if (r.unchanged != kRows) return state.SkipWithError("not every row was unchanged");
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_DryRunAgainstFullRegister)->Unit(benchmark::kMillisecond);

void BM_ExportFullRegister(benchmark::State& state) {
  Folder folder("kv_bench_export");
  if (!folder.make()) return state.SkipWithError("the data files cannot be made");
  if (csv_import(members_file(), ImportOptions{}).added != kRows)
    return state.SkipWithError("the register could not be filled");
  // Keeps the compiler from dropping an export whose text is not otherwise used.
  for (auto _ : state) benchmark::DoNotOptimize(csv_export(CsvKind::kPlayers).text);
}
BENCHMARK(BM_ExportFullRegister)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
