// An import of 30000 rows is one change: a full disk, a write fault or a
// failed sync at any call of it, or a kill at any file call, leaves the
// register as it was (or, for a kill after the change was done, as after
// it), and the checker finds the folder sound.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "csv/csv_fixture.h"
#include "data/change.h"
#include "data/data_files.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "support/kill_files.h"

namespace kv {
namespace {

using test::date;
using test::FolderImage;

constexpr int kRows = 30000;
constexpr int kKept = 10;  // players in the register before the import
constexpr int kKilled = 77;

// Letters only, as a surname must be: a name for each number.
std::string letters(int k) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    s += static_cast<char>('A' + k % 26);
    k /= 26;
  }
  return s;
}

// kKept rows for the players there (the first half of them with a new
// phone), the rest new players.
std::string big_file() {
  std::string f = "Surname;First Name;DOB;Gender;Mobile;Address;Suburb;Postcode\r\n";
  char line[160];
  for (int k = 0; k < kRows; ++k) {
    std::snprintf(line, sizeof line,
                  "P%s;Ann;%02d/%02d/19%02d;%s;04%08d;%d Long Road;Dickson;2602\r\n",
                  letters(k).c_str(), 1 + k % 28, 1 + k % 12, 30 + k % 60, k % 2 ? "M" : "F",
                  k < kKept / 2 ? k + 1000000 : k, 1 + k % 300);
    f += line;
  }
  return f;
}

class ImportFaults : public test::CsvFixture {
 protected:
  void SetUp() override {
    CsvFixture::SetUp();
    file_ = big_file();
    for (int k = 0; k < kKept; ++k) {
      PlayerRecord p;
      set_text(p.sname, "P" + letters(k));
      set_text(p.gname, "Ann");
      p.born = date(1 + k % 28, 1 + k % 12, 30 + k % 60);
      set_text(p.sex, k % 2 ? "M" : "F");
      char phone[16];
      std::snprintf(phone, sizeof phone, "04%08d", k);
      set_text(p.phone_ah, phone);
      set_text(p.addr1, std::to_string(1 + k % 300) + " Long Road");
      set_text(p.addr2, "Dickson");
      p.pcode = 2602;
      set_text(p.state, "ACT");
      ASSERT_GT(player_add(p), 0);
    }
    close_all();
    before_ = test::folder_image(dir_.path());
    const CheckResult r = check_data_folder(dir_.str());
    ASSERT_TRUE(r.sound()) << (r.findings.empty() ? r.failure : check_finding_line(r.findings[0]));
  }

  void close_all() {
    data_files_close();
    test::reset_data_modules();
  }

  void reopen(const std::string& dir) {
    close_all();
    set_data_dir(dir);
    fs_.clear();
    ASSERT_TRUE(data_files_open());
    messages_.texts.clear();
  }

  ImportReport run() { return import(file_, players(true)); }

  // The import done once with the disk well: the folder after it, and how
  // many calls of each kind it makes.
  void run_clean() {
    reopen(dir_.str());
    fs_.clear();
    const ImportReport done = run();
    ASSERT_FALSE(done.write_failed) << done.failure;
    ASSERT_EQ(done.added, kRows - kKept);
    ASSERT_EQ(done.updated, kKept / 2);
    ASSERT_EQ(done.unchanged, kKept - kKept / 2);
    ASSERT_EQ(player_index().size(), size_t{kRows});
    for (int op = 0; op < static_cast<int>(FileOp::kCount); ++op)
      calls_[static_cast<size_t>(op)] = fs_.calls(static_cast<FileOp>(op));
    expect_register_exact();
    close_all();
    after_ = test::folder_image(dir_.path());
    set_data_dir(dir_.str());
  }
  int calls(FileOp op) const { return calls_[static_cast<size_t>(op)]; }

  // One import in a child process on a folder of its own, as it was before;
  // `arrange` sets up the fault (or the kill) once the files are open. The
  // child ends with 0 when the import wrote its change, 1 when it told of
  // the failure and 2 when the fault it was given was never reached.
  struct Job {
    std::string what;
    std::function<void(FaultyFileSystem&)> arrange;
    bool hit_expected = true;
  };

  // Runs the jobs a few at a time; then each folder, opened as a start
  // would open it (playing back a journal), must be as before or as after,
  // and sound: judged in children as well.
  void run_jobs(const std::vector<Job>& jobs) {
    test::TempDir root;
    // A few at a time: the parts of these tests run side by side.
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < jobs.size() && !HasFailure(); first += kAtOnce) {
      const size_t end = std::min(jobs.size(), first + kAtOnce);
      std::vector<pid_t> pids;
      for (size_t j = first; j < end; ++j) {
        const std::filesystem::path dir = root.path() / std::to_string(j);
        std::filesystem::create_directory(dir);
        test::put_folder_image(dir, before_);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          reopen(dir.string());
          jobs[j].arrange(fs_);
          const ImportReport r = run();
          const bool hit = fs_.pending() == 0;
          ::_exit(!hit ? 2 : r.write_failed ? 1 : 0);
        }
        pids.push_back(pid);
      }
      std::vector<int> outcome;
      for (size_t j = first; j < end; ++j) {
        int status = 0;
        ASSERT_EQ(::waitpid(pids[j - first], &status, 0), pids[j - first]);
        ASSERT_TRUE(WIFEXITED(status)) << jobs[j].what;
        outcome.push_back(WEXITSTATUS(status));
      }
      // The judging, in children too: a child's failure is told on stderr
      // and in its status.
      pids.clear();
      for (size_t j = first; j < end; ++j) {
        const int code = outcome[j - first];
        const Job& job = jobs[j];
        EXPECT_TRUE(code == 0 || code == 1 || code == kKilled || (code == 2 && !job.hit_expected))
            << job.what << ": status " << code;
        if (code == 2) {
          EXPECT_FALSE(job.hit_expected) << job.what << ": the fault was not reached";
        }
        const std::string dir = (root.path() / std::to_string(j)).string();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          const std::string why = judge(dir, code == 1);
          if (!why.empty()) std::fprintf(stderr, "%s: %s\n", job.what.c_str(), why.c_str());
          ::_exit(why.empty() ? 0 : 1);
        }
        pids.push_back(pid);
      }
      for (size_t j = first; j < end; ++j) {
        int status = 0;
        ASSERT_EQ(::waitpid(pids[j - first], &status, 0), pids[j - first]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << jobs[j].what << " left the folder neither as before nor as after, or unsound";
      }
    }
    set_data_dir(dir_.str());
  }

  // Empty when the folder is as it must be: as before when the import told
  // of a failure, else as before or as after. Both of those the checker
  // found sound (SetUp made the one with the data operations, run_clean
  // checked the other), so a folder byte for byte the same is sound too.
  std::string judge(const std::string& dir, bool failed) {
    close_all();
    set_data_dir(dir);
    fs_.clear();
    if (!data_files_open()) return "the data files do not open";
    close_all();
    const FolderImage now = test::folder_image(dir);
    if (now == before_ || (!failed && now == after_)) return {};
    const CheckResult r = check_data_folder(dir);
    return std::string(failed ? "told of a failure, but not as before"
                              : "neither as before nor as after") +
           (r.sound()
                ? ", though sound"
                : ": " + (r.findings.empty() ? r.failure : check_finding_line(r.findings[0])));
  }

  std::string file_;
  FolderImage before_;
  FolderImage after_;
  std::array<int, static_cast<size_t>(FileOp::kCount)> calls_{};
};

// The faults, each a test of its own so that CTest runs them side by side.
struct Fault {
  const char* what;
  FileOp op;
  bool is_short;
  int code;
};
const Fault kFaults[] = {
    {"disk full", FileOp::kWrite, true, 0},
    {"write fault", FileOp::kWrite, false, dos::kWriteFault},
    {"failed sync", FileOp::kCommit, false, dos::kWriteFault},
    {"journal not made", FileOp::kCreate, false, dos::kDiskFull},
    {"read fault", FileOp::kRead, false, dos::kReadFault},
};

// The parameter is a place in kFaults.
class ImportFault : public ImportFaults, public ::testing::WithParamInterface<size_t> {};

TEST_P(ImportFault, AFullDiskOrAFailedCallLeavesTheRegisterAsBefore) {
  run_clean();
  if (HasFatalFailure()) return;
  const Fault f = kFaults[GetParam()];
  std::vector<Job> jobs;
  // Every call of the kind, and one more that is never reached.
  for (int n = 1; n <= calls(f.op) + 1; ++n) {
    jobs.push_back({std::string(f.what) + " at call " + std::to_string(n),
                    [f, n](FaultyFileSystem& fs) {
                      if (f.is_short) {
                        fs.short_nth(f.op, n, 3);
                      } else {
                        fs.fail_nth(f.op, n, f.code);
                      }
                    },
                    n <= calls(f.op)});
  }
  EXPECT_GT(calls(f.op), 0) << f.what;
  run_jobs(jobs);
}

INSTANTIATE_TEST_SUITE_P(EachKind, ImportFault, ::testing::Range(size_t{0}, std::size(kFaults)));

// Between them the kill tests kill the import at every file call and one
// past the last (that import finishes); each takes every kKillParts-th call,
// so that CTest runs the parts side by side.
constexpr int kKillParts = 4;

class ImportKill : public ImportFaults, public ::testing::WithParamInterface<int> {};

TEST_P(ImportKill, AKillAtAnyFileCallLeavesTheRegisterAsBeforeOrAsAfter) {
  run_clean();
  if (HasFatalFailure()) return;
  int total = 0;
  for (const int c : calls_) total += c;
  ASSERT_GT(total, 10 * kKillParts);
  std::vector<Job> jobs;
  for (int n = 1 + GetParam(); n <= total + 1; n += kKillParts) {
    jobs.push_back({"killed at call " + std::to_string(n),
                    [n](FaultyFileSystem&) {
                      // Owned by the child, which never returns from the import
                      // but by _exit.
                      static test::KillingFileSystem* killer = nullptr;
                      killer = new test::KillingFileSystem(posix_files(), n, kKilled);
                      set_files(killer);
                    },
                    false});
  }
  run_jobs(jobs);
}

INSTANTIATE_TEST_SUITE_P(Part, ImportKill, ::testing::Range(0, kKillParts));

}  // namespace
}  // namespace kv
