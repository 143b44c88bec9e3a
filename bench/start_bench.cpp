// Start-up as the program runs it: kv_main from the command line to the
// main menu and out again by its Quit line, on an empty folder and on one
// holding the player and postcode pairs at full size. The screen is the
// headless terminal's (no terminal library), the files the real ones.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/data_files.h"
#include "full_folder.h"
#include "platform/headless.h"
#include "platform/host.h"
#include "platform/journal.h"
#include "platform/keys.h"
#include "shell/app.h"
#include "shell/program_state.h"
#include "ui/screen.h"

namespace kv {
namespace {

struct StartFolder {
  std::string dir;
  explicit StartFolder(bool full) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv_start_XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    const std::string old = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    data_reset();
    ok = data_files_create();
    data_files_close();
    data_reset();
    if (full) write_full_pairs(dir);
    std::filesystem::current_path(old);
  }
  ~StartFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  bool ok = false;
};

bool no_retry(const FileFault&) {
  return false;
}

void BM_StartToMainMenu(benchmark::State& state) {
  static StartFolder empty(false);
  static StartFolder full(true);
  const StartFolder& f = state.range(0) != 0 ? full : empty;
  if (!f.ok) return state.SkipWithError("the data files cannot be made");
  const std::string old = std::filesystem::current_path().string();
  std::filesystem::current_path(f.dir);
  VirtualClock clock(1700000000);
  HeadlessTerminal term(clock);
  SeededRandom random;
  set_host(Host{&term, &clock, &random});
  set_change_retry(no_retry);
  char name[] = "kv";
  char* argv[] = {name, nullptr};
  for (auto _ : state) {
    term.key(key::End).key(key::Enter);
    reset_program_state();
    screen_reset();
    if (kv_main(1, argv) != 0) {
      state.SkipWithError("kv did not end well");
      break;
    }
  }
  reset_program_state();
  set_host(Host{});
  std::filesystem::current_path(old);
}
BENCHMARK(BM_StartToMainMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
