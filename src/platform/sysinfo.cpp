/*
 * Connects the program to signals, resource limits and the environment. Handlers and callers
 * communicate through file-level variables: a termination request only sets a flag to be polled,
 * while a crash or emergency exit first runs the installed restore routine. That routine and the
 * stack base have to be set early, as both are simply skipped while null.
 */
#include "platform/sysinfo.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace kv {

namespace {
volatile std::sig_atomic_t g_signal = 0;
void (*g_crash_restore)() = nullptr;
const char* g_stack_base = nullptr;

void on_terminate(int) {
  g_signal = 1;
}

void on_crash(int sig) {
  if (g_crash_restore) g_crash_restore();
  // The default action must be back before the raise, so that the process dies of the original
  // signal instead of entering this handler again.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}
}  // namespace

void install_signal_handlers() {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  std::signal(SIGTSTP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // A write past the file-size limit then fails as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // Without SA_RESTART a blocking read returns with EINTR, giving the program a chance to see the
  // flag.
  struct sigaction sa {};
  sa.sa_handler = on_terminate;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // Every other signal that would end the process puts the terminal back first.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGALRM,
                  SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2}) {
    std::signal(sig, on_crash);
  }
}

bool platform_signal_pending() {
  return g_signal != 0;
}

void set_crash_restore(void (*restore)()) {
  g_crash_restore = restore;
}

int check_file_handles(std::string& error) {
  int fds[15];
  int opened = 0;
  int result = 0;
  for (; opened < 15; ++opened) {
    fds[opened] = ::open("/dev/null", O_RDONLY);
    if (fds[opened] < 0) {
      result = (errno == EMFILE || errno == ENFILE) ? 1 : 2;
      error = std::strerror(errno);
      break;
    }
  }
  for (int i = 0; i < opened; ++i) ::close(fds[i]);
  return result;
}

void platform_mark_stack_base(const void* base) {
  g_stack_base = static_cast<const char*>(base);
}

size_t platform_free_stack() {
  struct rlimit rl {};
  // An unknown or unlimited stack counts as 8 MiB.
  if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) rl.rlim_cur = 8u << 20;
  if (!g_stack_base) return rl.rlim_cur;
  char here = 0;
  // Assumes a stack growing downwards, so the distance from the base to this local is what has
  // been used.
  const auto used = static_cast<size_t>(g_stack_base > &here ? g_stack_base - &here : 0);
  return used < rl.rlim_cur ? rl.rlim_cur - used : 0;
}

size_t platform_free_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  size_t kb = 0;
  std::string unit;
  while (meminfo >> name >> kb >> unit)
    if (name == "MemAvailable:") return kb * 1024;
  return 0;
}

void platform_emergency_exit() {
  if (g_crash_restore) g_crash_restore();
  // Skips destructors and exit handlers, which is why the restore routine is called directly
  // above.
  std::_Exit(2);
}

std::string platform_getenv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace kv
