// The process's signal dispositions, tried in child processes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/files.h"
#include "platform/sysinfo.h"
#include "support/session.h"

namespace kv {
namespace {

// The restore callback takes no arguments, so the child leaves it the pipe's write end here.
int g_restore_pipe = -1;
// write is async-signal-safe, so this can run inside a signal handler.
void note_restore() {
  const char c = 'r';
  (void)!::write(g_restore_pipe, &c, 1);
}

// A write past the file-size limit fails as a full disk; the process lives.
TEST(Signals, AWritePastTheFileSizeLimitIsADiskFull) {
  test::TempDir dir;
  const std::string path = dir.str() + "/BIG.DTA";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child reports through its exit status and leaves by _exit, so the parent's TempDir and the
  // test framework are not torn down twice.
  if (pid == 0) {
    install_signal_handlers();
    // Of 8192 bytes the first 4096 fit: the write has to return that count and still set the
    // disk-full error.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    FileSystem& fs = posix_files();
    const FileHandle h = fs.create(path);
    const std::vector<uint8_t> bytes(8192, 1);
    const int64_t n = fs.write(h, bytes.data(), bytes.size());
    ::_exit(n == 4096 && fs.last_error() == dos::kDiskFull ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Every signal that ends the process restores the terminal first.
TEST(Signals, FatalSignalsRestoreTheTerminalFirst) {
  for (int sig : {SIGSEGV, SIGABRT, SIGUSR1, SIGALRM, SIGXCPU, SIGSYS}) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(p[0]);
      g_restore_pipe = p[1];
      install_signal_handlers();
      set_crash_restore(note_restore);
      ::raise(sig);
      ::_exit(0);
    }
    ::close(p[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    char c = 0;
    // The parent has closed its own write end, so a child that died without calling the callback
    // gives 0 here instead of blocking.
    EXPECT_EQ(::read(p[0], &c, 1), 1) << "signal " << sig;
    ::close(p[0]);
    // The child must die of the signal itself; a handler that merely returned would lead to
    // _exit(0).
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig;
  }
}

}  // namespace
}  // namespace kv
