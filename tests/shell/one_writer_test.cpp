// Two kv on one data folder: the second is refused and touches nothing; a
// change left unfinished is undone when kv starts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "data/data_files.h"
#include "data/player_file.h"
#include "platform/folder_lock.h"
#include "platform/journal.h"
#include "platform/keys.h"
#include "support/kill_files.h"
#include "support/session.h"

namespace kv {
namespace {

class OneWriterTest : public test::SessionTest {
 protected:
  OneWriterTest() {
    EXPECT_TRUE(data_files_create());
    EXPECT_TRUE(data_files_open());
    PlayerRecord p;
    std::strcpy(p.sname, "Adams");
    std::strcpy(p.sex, "F");
    EXPECT_EQ(player_add(p), 1);
    data_files_close();
    player_reset();
  }
};

TEST_F(OneWriterTest, ASecondKvIsRefusedAndTheFolderIsUntouched) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The first kv, as far as the folder can tell.
    char c = lock_folder(".").result == LockResult::kLocked ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const test::FolderImage before = test::folder_image(dir.path());

  term.key(key::End).key(key::Enter);  // Quit, were it to start
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_kv(), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "kv: the data folder . is in use by another kv (process " +
                     std::to_string(holder) + ")\n");
  EXPECT_FALSE(term.started());
  EXPECT_TRUE(test::folder_image(dir.path()) == before);

  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // The holder is gone: kv starts and ends normally.
  EXPECT_EQ(run_kv(), 0);
}

// A kv killed in the middle of a change: the next start puts the folder back.
TEST_F(OneWriterTest, AStartUndoesAChangeAKillCutShort) {
  const test::FolderImage before = test::folder_image(dir.path());
  bool cut_short = false;
  for (int n = 1; !cut_short; ++n) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!data_files_open()) ::_exit(3);
      test::KillingFileSystem dying(posix_files(), n, 77);
      set_files(&dying);
      PlayerRecord p;
      std::strcpy(p.sname, "Brown");
      std::strcpy(p.sex, "M");
      ::_exit(player_add(p) == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3);
    // What this test is after: a kill that left a whole journal, while the
    // data files were being changed.
    std::vector<JournalEntry> entries;
    test::FolderImage now = test::folder_image(dir.path());
    const bool whole =
        now.count(kJournalName) != 0 && decode_journal(now.at(kJournalName), entries);
    now.erase(kJournalName);
    cut_short = WEXITSTATUS(status) == 77 && whole && now != before;
    if (WEXITSTATUS(status) == 0) break;
  }
  ASSERT_TRUE(cut_short);
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
  EXPECT_FALSE(journal_waits(dir.path().string()));
  EXPECT_TRUE(test::folder_image(dir.path()) == before);
}

// The reason comes before "Data Files Missing": here a lock file that
// cannot be opened (a directory in its place).
TEST_F(OneWriterTest, AFolderThatCannotBeUsedIsNamedWithItsReason) {
  std::filesystem::create_directory(dir.path() / "KV.LCK");
  const test::FolderImage before = test::folder_image(dir.path());
  std::vector<std::string> shown;
  term.then([&] { shown.push_back(test::row_text(13)); }).key(' ');
  term.then([&] { shown.push_back(test::row_text(13)); }).key(' ');
  EXPECT_EQ(run_kv(), 2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("./KV.LCK: is a folder, not a plain file"), std::string::npos)
      << shown[0];
  EXPECT_NE(shown[1].find("Data Files Missing"), std::string::npos) << shown[1];
  EXPECT_TRUE(test::folder_image(dir.path()) == before);
}

}  // namespace
}  // namespace kv
