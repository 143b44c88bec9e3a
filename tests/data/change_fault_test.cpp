// Every changing operation, with each file call in turn failing (an error, a
// full disk, a failed sync) and with the process killed at each call in
// turn: afterwards, once the folder is opened again, it is byte for byte as
// before the operation or as after it, and the data check finds it sound.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "data/app_error.h"
#include "data/change.h"
#include "data/check.h"
#include "platform/history.h"
#include "support/kill_files.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

using test::FolderImage;

constexpr int kKilled = 77;

struct Operation {
  const char* name;
  std::function<bool()> run;
};

class ChangeFaults : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    add_current(1);
    for (const char* s : {"Adams", "Clark", "Fox"}) add_player(s, "F");
    for (const char* s : {"Brown", "Dunn"}) add_player(s, "M");
    add_event(1, "S", "F");
    add_event(2, "D", "X");
    ASSERT_EQ(event_add_entry(1, 1, 0), AppError::kOk);
    ASSERT_EQ(event_add_entry(1, 3, 0), AppError::kOk);
    ASSERT_EQ(event_add_entry(2, 1, 4), AppError::kOk);
    VenueRecord v;
    v.number = 1;
    std::strcpy(v.name, "Centre");
    ASSERT_EQ(venue_add(v), 1);
    close_all();
    before_ = test::folder_image(dir_.path());
    const CheckResult r = check_data_folder(dir_.str());
    ASSERT_TRUE(r.sound()) << "the starting folder is not sound: "
                           << (r.findings.empty() ? r.failure : check_finding_line(r.findings[0]));
  }

  void close_all() {
    data_files_close();
    test::reset_data_modules();
  }

  // The folder as before the operation, open as the program has it.
  void reopen() {
    close_all();
    test::put_folder_image(dir_.path(), before_);
    fs_.clear();
    ASSERT_TRUE(data_files_open());
    // Tournament 1 is current, unless the folder is one without it (the
    // undo of a tournament's deletion starts there).
    if (tourn_get(1).has_value()) make_current(1);
    messages_.texts.clear();
  }

  // Opens the folder as a start would (playing back a journal) and closes
  // it again; then the folder must be one of the two states and sound.
  void expect_before_or_after(const FolderImage& after, const std::string& what) {
    close_all();
    fs_.clear();
    EXPECT_TRUE(data_files_open()) << what;
    close_all();
    FolderImage now = test::folder_image(dir_.path());
    if (empty_dirs_count_as_gone_) {
      // An undo takes the folders its change made away after the change;
      // one that could not go stays empty, which is no state of the data.
      for (auto it = now.begin(); it != now.end();) {
        const bool empty_dir = it->first.back() == '/' && !after.count(it->first) &&
                               std::none_of(now.begin(), now.end(), [&](const auto& e) {
                                 return e.first != it->first && e.first.starts_with(it->first);
                               });
        it = empty_dir ? now.erase(it) : std::next(it);
      }
    }
    EXPECT_TRUE(now == before_ || now == after) << what << ": neither before nor after";
    const CheckResult r = check_data_folder(dir_.str());
    EXPECT_TRUE(r.sound()) << what << ": "
                           << (r.findings.empty() ? r.failure : check_finding_line(r.findings[0]));
  }

  FolderImage after_of(const Operation& op) {
    reopen();
    EXPECT_TRUE(op.run()) << op.name;
    EXPECT_TRUE(messages_.texts.empty()) << op.name;
    close_all();
    FolderImage after = test::folder_image(dir_.path());
    EXPECT_NE(after, before_) << op.name << " changed nothing";
    return after;
  }

  // Fails the nth call of one kind, for n = 1, 2, ... until no call is hit.
  void fault_loop(const Operation& op, const FolderImage& after) {
    struct Fault {
      const char* what;
      FileOp op;
      bool is_short;
      int code;
    };
    const Fault faults[] = {
        {"write error", FileOp::kWrite, false, dos::kWriteFault},
        {"disk full", FileOp::kWrite, true, 0},
        {"failed sync", FileOp::kCommit, false, dos::kWriteFault},
        {"open refused", FileOp::kOpen, false, dos::kAccessDenied},
        {"create refused", FileOp::kCreate, false, dos::kDiskFull},
        {"remove refused", FileOp::kRemove, false, dos::kAccessDenied},
        {"read error", FileOp::kRead, false, dos::kReadFault},
        {"seek error", FileOp::kSeek, false, dos::kSeekError},
    };
    for (const Fault& f : faults) {
      for (int n = 1;; ++n) {
        reopen();
        if (f.is_short) {
          fs_.short_nth(f.op, n, 3);
        } else {
          fs_.fail_nth(f.op, n, f.code);
        }
        op.run();
        const bool hit = fs_.pending() == 0;
        const std::string what =
            std::string(op.name) + ", " + f.what + " at call " + std::to_string(n);
        fs_.clear();
        if (test::folder_image(dir_.path()) == before_) {
          // What the modules hold matches the disk again: the same
          // operation, with the disk well, gives the same after-state.
          EXPECT_TRUE(op.run()) << what << ": fails again with the disk well";
          EXPECT_TRUE(test::folder_image(dir_.path()) == after)
              << what << ": memory and disk disagree after the failure";
        }
        expect_before_or_after(after, what);
        if (!hit || HasFailure()) break;
      }
    }
  }

  // Fails the nth flush of a directory's names, for n = 1, 2, ...
  void directory_sync_loop(const Operation& op, const FolderImage& after) {
    for (int n = 1;; ++n) {
      reopen();
      g_sync_calls = 0;
      g_sync_fail_at = n;
      const DirectorySync before = set_directory_sync(failing_directory_sync);
      op.run();
      set_directory_sync(before);
      const bool hit = g_sync_calls >= n;
      expect_before_or_after(
          after, std::string(op.name) + ", directory sync failed at call " + std::to_string(n));
      if (!hit || HasFailure()) break;
    }
  }

  static bool failing_directory_sync(const std::string& dir) {
    if (++g_sync_calls == g_sync_fail_at) {
      errno = EIO;
      return false;
    }
    return sync_directory(dir);
  }
  static inline int g_sync_calls = 0;
  static inline int g_sync_fail_at = 0;

  // Kills a child process at its nth file call, for n = 1, 2, ... until the
  // child finishes the operation.
  void kill_loop(const Operation& op, const FolderImage& after) {
    for (int n = 1;; ++n) {
      reopen();
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        test::KillingFileSystem killer(posix_files(), n, kKilled);
        set_files(&killer);
        op.run();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      const int code = WEXITSTATUS(status);
      ASSERT_TRUE(code == 0 || code == kKilled) << code;
      expect_before_or_after(after, std::string(op.name) + ", killed at call " + std::to_string(n));
      if (code == 0 || HasFailure()) break;
    }
  }

  void run_all(const Operation& op) {
    const FolderImage after = after_of(op);
    if (HasFailure()) return;
    fault_loop(op, after);
    directory_sync_loop(op, after);
    kill_loop(op, after);
  }

  FolderImage before_;
  bool empty_dirs_count_as_gone_ = false;
};

PlayerRecord named(const char* surname, const char* sex) {
  PlayerRecord p;
  std::strcpy(p.sname, surname);
  std::strcpy(p.gname, "Pat");
  std::memcpy(p.sex, sex, 1);
  return p;
}

// clang-format off
const Operation kOperations[] = {
    {"player add", [] { PlayerRecord p = named("Evans", "F"); return player_add(p) > 0; }},
    {"player key change", [] {
       const PlayerRecord* got = player_get(3);
       if (got == nullptr) return false;
       PlayerRecord p = *got;
       std::strcpy(p.sname, "Aaron");
       return player_rekey(p) != 0;
     }},
    {"singles entry", [] { return event_add_entry(1, 2, 0) == AppError::kOk; }},
    {"doubles entry", [] { return event_add_entry(2, 2, 5) == AppError::kOk; }},
    {"withdrawal", [] { return event_withdraw_entry(1, 1) == AppError::kOk; }},
    {"player delete with withdrawals", [] {
       const PlayerRecord* got = player_get(1);
       if (got == nullptr) return false;
       PlayerRecord p = *got;
       DataChange change;
       if (tourn_withdraw_player(p) != AppError::kOk || player_delete(p) == 0) return false;
       return change.commit();
     }},
    {"event add", [] {
       EventRecord e;
       e.number = 5;
       std::strcpy(e.type, "S");
       std::strcpy(e.sex, "F");
       return event_add(e);
     }},
    {"event edit", [] {
       EventRecord e;
       e.number = 1;
       if (!event_get(e)) return false;
       std::strcpy(e.name1, "Open Singles");
       return event_save_header(e);
     }},
    {"event delete with entries", [] {
       EventRecord e;
       e.number = 1;
       return event_get(e) && event_delete(e) == AppError::kOk;
     }},
    {"venue add", [] {
       VenueRecord v;
       v.number = 7;
       std::strcpy(v.name, "Park");
       return venue_add(v) == 7;
     }},
    {"tournament add", [] {
       TournamentRecord r;
       r.number = 2;
       std::strcpy(r.title, "Second");
       return tourn_add(r) == 2;
     }},
    {"tournament delete", [] {
       TournamentRecord r = tourn_working();
       return tourn_delete(r);
     }},
};
// clang-format on

class EachOperation : public ChangeFaults, public ::testing::WithParamInterface<size_t> {};

TEST_P(EachOperation, IsAllOrNothing) {
  const Operation& op = kOperations[GetParam()];
  SCOPED_TRACE(op.name);
  run_all(op);
}

FolderImage without_history(FolderImage image) {
  image.erase(kHistoryName);
  return image;
}

// Undo puts the data files back byte for byte as they were before the
// operation, and Redo as they were after it; an undo of the redo goes back
// again, and nothing is left to redo once a new change is made.
TEST_P(EachOperation, UndoPutsTheFilesBackAndRedoDoesItAgain) {
  const Operation& op = kOperations[GetParam()];
  SCOPED_TRACE(op.name);
  const FolderImage after = after_of(op);
  ASSERT_FALSE(HasFailure());
  reopen();
  ASSERT_TRUE(op.run());
  std::string line, reason;
  ASSERT_EQ(data_undo(line, reason), UndoResult::kDone) << reason;
  EXPECT_FALSE(line.empty());
  for (const auto& [name, bytes] : without_history(test::folder_image(dir_.path())))
    EXPECT_TRUE(before_.count(name) && before_.at(name) == bytes) << name;
  EXPECT_EQ(without_history(test::folder_image(dir_.path())), without_history(before_));
  ASSERT_EQ(data_redo(line, reason), UndoResult::kDone) << reason;
  EXPECT_EQ(without_history(test::folder_image(dir_.path())), without_history(after));
  EXPECT_EQ(data_redo(line, reason), UndoResult::kNothing);
  ASSERT_EQ(data_undo(line, reason), UndoResult::kDone) << reason;
  EXPECT_EQ(without_history(test::folder_image(dir_.path())), without_history(before_));
  // The modules' memory follows: with the tournament chosen again, the
  // operation can be done again as the first time.
  make_current(1);
  ASSERT_TRUE(op.run());
  EXPECT_EQ(without_history(test::folder_image(dir_.path())), without_history(after));
  EXPECT_EQ(data_redo(line, reason), UndoResult::kNothing);
  expect_before_or_after(after, "after undo and redo");
}

// An undo written with a file call failing in turn, or killed at each call,
// leaves the folder as before the undo or as after it.
TEST_P(EachOperation, AnUndoIsAllOrNothing) {
  const Operation& op = kOperations[GetParam()];
  SCOPED_TRACE(op.name);
  reopen();
  ASSERT_TRUE(op.run());
  close_all();
  before_ = test::folder_image(dir_.path());
  empty_dirs_count_as_gone_ = true;
  const Operation undo{"undo", [] {
                         std::string line, reason;
                         return data_undo(line, reason) == UndoResult::kDone;
                       }};
  run_all(undo);
}

INSTANTIATE_TEST_SUITE_P(ChangeFaults, EachOperation,
                         ::testing::Range(size_t{0}, std::size(kOperations)));

}  // namespace
}  // namespace kv
