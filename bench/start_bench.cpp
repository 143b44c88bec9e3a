// Start-up as the program runs it: kv_main from the command line to the
// main menu and out again by its Quit line, on an empty folder and on one
// holding the player and postcode pairs at full size. The screen is the
// headless terminal's (no terminal library), the files the real ones.
//
// And seen from outside: the built kv program started on a pseudo-terminal
// of its own, given End and Enter (the Quit line) and waited for, against
// `cat` of the same data files into /dev/null and `kv --version` (the
// program's shared libraries loaded, nothing of its own run). Each reports
// the child's peak resident memory (max_rss_KiB) as /usr/bin/time reports
// it: a child forked by the benchmark itself would count the benchmark's
// own pages, which the fork shares until the exec. cpu_ms is the processor
// time of each run (the time program's small share included), steadier than
// the wall clock on a busy machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// ---- from outside ----

extern "C" char** environ;

struct Child {
  bool ok = false;
  long max_rss_kib = 0;
  double cpu_ms = 0;  // user and system time of /usr/bin/time and the program
};

double cpu_ms(const rusage& u) {
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) /
         1e3;
}

// Where /usr/bin/time writes the peak of each child; removed at the end.
const std::string& rss_file() {
  struct File {
    std::string name =
        (std::filesystem::temp_directory_path() / ("kv_start_rss_" + std::to_string(::getpid())))
            .string();
    ~File() { std::remove(name.c_str()); }
  };
  static const File file;
  return file.name;
}

std::vector<std::string> timed(std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", rss_file()});
  return args;
}

long read_rss() {
  std::FILE* f = std::fopen(rss_file().c_str(), "r");
  if (f == nullptr) return -1;
  long kib = -1;
  if (std::fscanf(f, "%ld", &kib) != 1) kib = -1;
  std::fclose(f);
  return kib;
}

// The environment with TERM set to xterm.
std::vector<std::string> terminal_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
  env.emplace_back("TERM=xterm");
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

// Runs program with args in dir on a pseudo-terminal of 80 x 25 that holds
// keys as typed, reading what it shows until it ends.
Child run_on_terminal(const std::string& dir, std::vector<std::string> args,
                      const std::string& keys) {
  std::vector<std::string> env = terminal_environment();
  args = timed(std::move(args));
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    if (::chdir(dir.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // The keys go in once the program shows its first screen: by then the
  // terminal is in its raw mode and holds them for the main menu.
  bool typed = keys.empty();
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) {
      if (!typed) {
        typed = ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        if (!typed) break;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO once the child has closed its side
  }
  if (!typed) ::kill(pid, SIGKILL);
  Child c;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) == pid) {
    c.ok = typed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    c.max_rss_kib = read_rss();
    c.cpu_ms = cpu_ms(usage);
  }
  ::close(master);
  return c;
}

// Runs program with args in dir, its output into /dev/null.
Child run_quiet(const std::string& dir, std::vector<std::string> args) {
  args = timed(std::move(args));
  std::vector<char*> argv = pointers(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string old = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  std::filesystem::current_path(old);
  posix_spawn_file_actions_destroy(&actions);
  Child c;
  if (r != 0) return c;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) == pid) {
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    c.max_rss_kib = read_rss();
    c.cpu_ms = cpu_ms(usage);
  }
  return c;
}

const std::string kQuitKeys = "\033[F\r";  // End, Enter

template <typename Run>
void measure(benchmark::State& state, Run run) {
  long peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    const Child c = run();
    if (!c.ok || c.max_rss_kib < 0) return state.SkipWithError("the program did not end well");
    peak = std::max(peak, c.max_rss_kib);
    cpu += c.cpu_ms;
  }
  state.counters["max_rss_KiB"] = static_cast<double>(peak);
  // The processor time per run, steadier than the wall clock on a busy host.
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void BM_OutsideStartToMainMenu(benchmark::State& state) {
  static StartFolder empty(false);
  static StartFolder full(true);
  const StartFolder& f = state.range(0) != 0 ? full : empty;
  if (!f.ok) return state.SkipWithError("the data files cannot be made");
  measure(state, [&] { return run_on_terminal(f.dir, {KV_PROGRAM_FILE}, kQuitKeys); });
}
BENCHMARK(BM_OutsideStartToMainMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's shared libraries loaded and let go: the floor under kv's own.
void BM_OutsideVersion(benchmark::State& state) {
  static StartFolder empty(false);
  measure(state, [&] { return run_on_terminal(empty.dir, {KV_PROGRAM_FILE, "--version"}, ""); });
}
BENCHMARK(BM_OutsideVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

// cat of the files the start reads.
void BM_OutsideCat(benchmark::State& state) {
  static StartFolder empty(false);
  static StartFolder full(true);
  const StartFolder& f = state.range(0) != 0 ? full : empty;
  if (!f.ok) return state.SkipWithError("the data files cannot be made");
  measure(state, [&] {
    return run_quiet(
        f.dir, {"cat", "TOURN.DTA", "PLAYER.DTA", "PLAYER.NDX", "POSTCODE.DTA", "POSTCODE.NDX"});
  });
}
BENCHMARK(BM_OutsideCat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The references for memory: sqlite3's command line opening and closing
// a database in memory.
void BM_OutsideSqlite(benchmark::State& state) {
  static StartFolder empty(false);
  measure(state, [&] { return run_quiet(empty.dir, {"sqlite3", ":memory:", ".quit"}); });
}
BENCHMARK(BM_OutsideSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kv
