#include "platform/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "data/repair.h"
#include "platform/fault_files.h"
#include "platform/folder_lock.h"
#include "support/capture.h"
#include "support/kill_files.h"
#include "support/session.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;

// Reads through a plain stream and not through files(), so it shows what is on the disk even while
// a change is open. A missing file reads as empty.
Raw read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Raw(std::istreambuf_iterator<char>(in), {});
}
void write_file(const std::string& path, const Raw& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(JournalCodec, FieldsLieAtTheirOffsets) {
  const std::vector<JournalEntry> entries = {
      {JournalKind::kRegion, "T01/E02.DTA", 0x0102030405, {0xAA, 0xBB}},
      {JournalKind::kMadeDir, "T01", 0, {}},
  };
  const Raw b = encode_journal(entries);
  // A 16-byte header, then for each entry 16 fixed bytes plus its name and data (29 and 19 here),
  // then a 16-byte tail: 80 in all.
  ASSERT_EQ(b.size(), 16u + (16 + 11 + 2) + (16 + 3) + 16);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "KVJOURNL");
  EXPECT_EQ(b[8], 1);      // version
  EXPECT_EQ(b[12], 2);     // entries
  EXPECT_EQ(b[16], 2);     // kind: region
  EXPECT_EQ(b[18], 11);    // name length
  // The offset takes eight bytes, 20 to 27, so values above 32 bits survive: the fifth byte, at
  // 24, holds the 0x01.
  EXPECT_EQ(b[20], 0x05);  // offset, little-endian
  EXPECT_EQ(b[24], 0x01);
  EXPECT_EQ(b[28], 2);  // byte count
  EXPECT_EQ(std::string(b.begin() + 32, b.begin() + 43), "T01/E02.DTA");
  EXPECT_EQ(b[43], 0xAA);
  // The first entry starts at 16: its fixed part runs to 31, the name to 42, the data to 44.
  // Entries follow each other without padding.
  EXPECT_EQ(b[45], 5);  // second entry: a made directory
  const size_t tail = b.size() - 16;
  EXPECT_EQ(b[tail], 2);
  // The tail repeats the entry count, and the checksum covers everything before itself, that count
  // included. The closing mark comes last and lies outside the checksum.
  const uint32_t crc = crc32_of(b.data(), tail + 4);
  EXPECT_EQ(b[tail + 4], crc & 0xFF);
  EXPECT_EQ(b[tail + 7], crc >> 24);
  EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(tail) + 8, b.end()), "KVJDONE!");
  std::vector<JournalEntry> back;
  ASSERT_TRUE(decode_journal(b, back));
  EXPECT_EQ(back, entries);
}

TEST(JournalCodec, EveryTornOrDamagedJournalIsRefused) {
  const Raw good = encode_journal({{JournalKind::kLength, "PLAYER.DTA", 370, {}},
                                   {JournalKind::kRemovedFile, "T01/E03.DTA", 0, {1, 2, 3}}});
  std::vector<JournalEntry> out;
  ASSERT_TRUE(decode_journal(good, out));
  // Every proper prefix is tried, from the empty file to one byte short, since a crash can stop
  // the write anywhere.
  for (size_t len = 0; len < good.size(); ++len) {
    EXPECT_FALSE(
        decode_journal(Raw(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len)), out))
        << "cut at " << len;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    Raw bad = good;
    // One flipped bit in each byte in turn, which reaches the marks, lengths, names, data and
    // checksum alike.
    bad[at] ^= 0x40;
    EXPECT_FALSE(decode_journal(bad, out)) << "byte " << at;
  }
  // The published check value of the common CRC-32, which pins the polynomial and bit order.
  EXPECT_EQ(crc32_of(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
}

class JournalTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return dir_.str() + "/" + name; }
  void SetUp() override {
    write_file(at("TOURN.DTA"), Raw(100, 0x11));
    write_file(at("POSTCODE.NDX"), {7, 8, 9});
  }
  test::TempDir dir_;
};

TEST_F(JournalTest, ReadsInsideAChangeSeeItsWritesAndTheDiskOnlyTheCommit) {
  FileSystem& fs = files();
  const FileHandle h = fs.open_rw(at("TOURN.DTA"));
  ASSERT_NE(h, kNoFile);
  begin_change(dir_.str());
  const uint8_t five[] = {5, 5, 5};
  ASSERT_TRUE(fs.seek(h, 98));
  ASSERT_EQ(fs.write(h, five, 3), 3);  // grows the file by one byte
  const FileHandle n = fs.create_new(at("T09/E01.DTA"));
  EXPECT_EQ(n, kNoFile);  // no such directory yet
  ASSERT_TRUE(fs.make_dir(at("T09")));
  const FileHandle c = fs.create_new(at("T09/E01.DTA"));
  ASSERT_NE(c, kNoFile);
  ASSERT_EQ(fs.write(c, five, 2), 2);
  ASSERT_TRUE(fs.remove(at("POSTCODE.NDX")));
  EXPECT_EQ(fs.open_read(at("POSTCODE.NDX")), kNoFile);

  uint8_t back[4] = {};
  ASSERT_TRUE(fs.seek(h, 97));
  EXPECT_EQ(fs.read(h, back, 4), 4);
  EXPECT_EQ(back[0], 0x11);
  EXPECT_EQ(back[1], 5);
  EXPECT_EQ(back[3], 5);
  EXPECT_EQ(fs.length(h), 101);
  EXPECT_EQ(fs.length(c), 2);
  // Nothing reached the disk yet.
  EXPECT_EQ(read_file(at("TOURN.DTA")), Raw(100, 0x11));
  EXPECT_FALSE(std::filesystem::exists(at("T09")));
  EXPECT_TRUE(std::filesystem::exists(at("POSTCODE.NDX")));

  FileFault fault;
  EXPECT_EQ(commit_change(fault), ChangeResult::kApplied);
  Raw want(98, 0x11);
  want.insert(want.end(), {5, 5, 5});
  EXPECT_EQ(read_file(at("TOURN.DTA")), want);
  EXPECT_EQ(read_file(at("T09/E01.DTA")), (Raw{5, 5}));
  EXPECT_FALSE(std::filesystem::exists(at("POSTCODE.NDX")));
  EXPECT_FALSE(journal_waits(dir_.str()));
  // The file created in the change is a real one now.
  ASSERT_TRUE(fs.seek(c, 2));
  EXPECT_EQ(fs.write(c, five, 1), 1);
  EXPECT_EQ(read_file(at("T09/E01.DTA")), (Raw{5, 5, 5}));
  EXPECT_TRUE(fs.close(c));
  EXPECT_TRUE(fs.close(h));
}

TEST_F(JournalTest, AnAbandonedChangeWritesNothingAndAnInnerOneDoomsTheOuter) {
  FileSystem& fs = files();
  const FileHandle h = fs.open_rw(at("TOURN.DTA"));
  begin_change(dir_.str());
  begin_change(dir_.str());
  ASSERT_TRUE(fs.seek(h, 0));
  ASSERT_EQ(fs.write(h, nullptr, 0), 0);  // cuts the file to nothing
  EXPECT_EQ(fs.length(h), 0);
  abandon_change();
  FileFault fault;
  EXPECT_EQ(commit_change(fault), ChangeResult::kAbandoned);
  EXPECT_EQ(read_file(at("TOURN.DTA")), Raw(100, 0x11));
  EXPECT_EQ(fs.length(h), 100);
  fs.close(h);
}

// Every outermost change that collected something and did not reach the
// disk is counted; one that reached it, or wrote nothing, is not.
TEST_F(JournalTest, ChangesThatDidNotReachTheDiskAreCounted) {
  FaultyFileSystem faulty;
  test::FilesInPlace in_place(faulty);
  FileSystem& fs = files();
  const FileHandle h = fs.open_rw(at("TOURN.DTA"));
  ASSERT_NE(h, kNoFile);
  const uint8_t byte = 0x44;
  struct Case {
    const char* what;
    bool write;
    enum { kCommit, kFailedSync, kAbandon, kInnerAbandon } end;
    uint64_t counted;
  };
  const Case cases[] = {
      {"applied", true, Case::kCommit, 0},
      {"nothing written, abandoned", false, Case::kAbandon, 0},
      {"nothing written, committed", false, Case::kCommit, 0},
      {"abandoned", true, Case::kAbandon, 1},
      {"a failed sync rolled back", true, Case::kFailedSync, 1},
      {"an inner change abandoned after writing", true, Case::kInnerAbandon, 1},
  };
  for (const Case& c : cases) {
    const uint64_t before = change_rollbacks();
    begin_change(dir_.str());
    if (c.end == Case::kInnerAbandon) begin_change(dir_.str());
    if (c.write) {
      ASSERT_TRUE(fs.seek(h, 5));
      ASSERT_EQ(fs.write(h, &byte, 1), 1);
    }
    FileFault fault;
    switch (c.end) {
      case Case::kCommit:
        EXPECT_EQ(commit_change(fault), ChangeResult::kApplied) << c.what;
        break;
      case Case::kFailedSync:
        faulty.fail_nth(FileOp::kCommit, 1, dos::kWriteFault, "TOURN.DTA");
        EXPECT_EQ(commit_change(fault), ChangeResult::kFailed) << c.what;
        break;
      case Case::kAbandon:
        abandon_change();
        break;
      case Case::kInnerAbandon:
        abandon_change();
        EXPECT_EQ(commit_change(fault), ChangeResult::kAbandoned) << c.what;
        break;
    }
    EXPECT_EQ(change_rollbacks() - before, c.counted) << c.what;
  }
  fs.close(h);

  // A journal played back put files back too.
  write_file(at(kJournalName), encode_journal({{JournalKind::kLength, "TOURN.DTA", 100, {}}}));
  const uint64_t before = change_rollbacks();
  FileFault fault;
  ASSERT_EQ(play_back_journal(dir_.str(), fault), Playback::kRestored);
  EXPECT_EQ(change_rollbacks() - before, 1u);
}

// A change applied up to a kill is put back from its journal at the next
// start, whichever call the kill came at; a journal torn while it was
// written is removed and the files are untouched.
TEST_F(JournalTest, PlaybackPutsBackWhatAKilledChangeHadDone) {
  const auto before = test::folder_image(dir_.path());
  for (int n = 1;; ++n) {
    test::put_folder_image(dir_.path(), before);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      test::KillingFileSystem killer(posix_files(), n, 77);
      set_files(&killer);
      FileSystem& fs = files();
      const FileHandle h = fs.open_rw(at("TOURN.DTA"));
      begin_change(dir_.str());
      const Raw data(40, 0x22);
      static_cast<void>(fs.seek(h, 80));
      static_cast<void>(fs.write(h, data.data(), data.size()));
      static_cast<void>(fs.make_dir(at("T02")));
      const FileHandle c = fs.create(at("T02/VENUE.DTA"));
      static_cast<void>(fs.write(c, data.data(), data.size()));
      static_cast<void>(fs.remove(at("POSTCODE.NDX")));
      FileFault fault;
      ::_exit(commit_change(fault) == ChangeResult::kApplied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "call " << n;
    const bool journal = journal_waits(dir_.str());
    FileFault fault;
    const Playback p = play_back_journal(dir_.str(), fault);
    EXPECT_EQ(p == Playback::kNone, !journal) << "call " << n;
    const auto now = test::folder_image(dir_.path());
    if (code == 0) {
      EXPECT_EQ(now.at("TOURN.DTA").size(), 120u);
      EXPECT_EQ(now.count("POSTCODE.NDX"), 0u);
      EXPECT_EQ(now.at("T02/VENUE.DTA").size(), 40u);
      break;
    }
    // Killed before the journal was gone: the change did not happen.
    EXPECT_TRUE(now == before || now.count("POSTCODE.NDX") == 0) << "call " << n;
    if (now != before) {
      // Only after the journal's removal does the change stand whole.
      EXPECT_EQ(now.at("TOURN.DTA").size(), 120u) << "call " << n;
      EXPECT_EQ(now.at("T02/VENUE.DTA").size(), 40u) << "call " << n;
    }
    if (HasFailure()) break;
  }
}

TEST_F(JournalTest, AFailedSyncRollsBackAtOnceAndIsNotTakenForDone) {
  FaultyFileSystem faulty;
  test::FilesInPlace in_place(faulty);
  FileSystem& fs = files();
  const FileHandle h = fs.open_rw(at("TOURN.DTA"));
  begin_change(dir_.str());
  const Raw data(10, 0x33);
  ASSERT_TRUE(fs.seek(h, 0));
  ASSERT_TRUE(fs.write(h, data.data(), data.size()));
  ASSERT_TRUE(fs.remove(at("POSTCODE.NDX")));
  faulty.fail_nth(FileOp::kCommit, 1, dos::kWriteFault, "TOURN.DTA");
  FileFault fault;
  EXPECT_EQ(commit_change(fault), ChangeResult::kFailed);
  EXPECT_EQ(fault.name, "TOURN.DTA");
  EXPECT_EQ(fault.code, dos::kWriteFault);
  EXPECT_EQ(read_file(at("TOURN.DTA")), Raw(100, 0x11));
  EXPECT_EQ(read_file(at("POSTCODE.NDX")), (Raw{7, 8, 9}));
  EXPECT_FALSE(journal_waits(dir_.str()));
  // The journal's, the failed one, then one for each file the rollback wrote
  // again: the change was not carried on past the failure.
  EXPECT_EQ(faulty.calls(FileOp::kCommit), 4);
  fs.close(h);
}

// The flush of the journal after its head is cleared fails: the change is
// on the disk and stays. The flush is asked about again (Retry flushes
// once more), and without a question, or with Fail, the change stands. The
// journal stays in place, idle, and its folder is flushed only when the
// journal is first made.
int g_sync_calls = 0;
bool counting_sync(const std::string& dir) {
  ++g_sync_calls;
  return sync_directory(dir);
}
int g_asked = 0;
bool retry_once(const FileFault& fault) {
  EXPECT_EQ(fault.name, kJournalName);
  EXPECT_EQ(fault.code, dos::kGeneralFailure);
  return ++g_asked == 1;
}
bool never_retry(const FileFault&) {
  ++g_asked;
  return false;
}

TEST_F(JournalTest, AFailedFlushOfTheClearedJournalIsAskedAgainNotRolledBack) {
  struct Case {
    const char* what;
    ChangeRetry retry;
    int failing_flushes;  // of the journal, from the one after its head is cleared (2: all)
    int asked;
    int flushes;  // of the journal in all
  };
  const Case cases[] = {
      {"Retry, and the flush works", retry_once, 1, 1, 3},
      {"Retry, the flush fails again, then Fail", retry_once, 2, 2, 3},
      {"Fail", never_retry, 1, 1, 2},
      {"no question", nullptr, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(at("TOURN.DTA"), Raw(100, 0x11));
    FaultyFileSystem faulty;
    test::FilesInPlace in_place(faulty);
    FileSystem& fs = files();
    const FileHandle h = fs.open_rw(at("TOURN.DTA"));
    begin_change(dir_.str());
    const Raw data(10, 0x33);
    ASSERT_TRUE(fs.seek(h, 0));
    ASSERT_TRUE(fs.write(h, data.data(), data.size()));
    // The journal's own flush comes first, the one of its cleared head second.
    if (c.failing_flushes == 1) {
      faulty.fail_nth(FileOp::kCommit, 2, dos::kGeneralFailure, kJournalName);
    } else {
      faulty.fail_from(FileOp::kCommit, 2, dos::kGeneralFailure, kJournalName);
    }
    g_sync_calls = 0;
    g_asked = 0;
    set_change_retry(c.retry);
    const DirectorySync host_sync = set_directory_sync(counting_sync);
    FileFault fault;
    EXPECT_EQ(commit_change(fault), ChangeResult::kApplied);
    set_directory_sync(host_sync);
    set_change_retry(nullptr);
    fs.close(h);
    EXPECT_EQ(g_asked, c.asked);
    // The journal's flushes and the one of TOURN.DTA.
    EXPECT_EQ(faulty.calls(FileOp::kCommit), c.flushes + 1);
    // The journal was there from the case before, except in the first.
    EXPECT_EQ(g_sync_calls, &c == cases ? 1 : 0);
    Raw want(100, 0x11);
    std::fill(want.begin(), want.begin() + 10, 0x33);
    EXPECT_EQ(read_file(at("TOURN.DTA")), want);
    EXPECT_FALSE(journal_waits(dir_.str()));
    FileFault none;
    EXPECT_EQ(play_back_journal(dir_.str(), none), Playback::kNone);
    EXPECT_EQ(read_file(at("TOURN.DTA")), want);
  }
}

// A change that fails on a disk fault asks whether to write it again, once
// every file is back; Retry writes the whole change (a file it creates
// included) and a full disk is not asked about.
TEST_F(JournalTest, ADiskFaultAsksAndRetryWritesTheWholeChangeAgain) {
  struct Case {
    const char* name;
    int code;
    std::vector<bool> answers;  // what the question answers, in turn
    int asked;
    ChangeResult result;
  };
  const Case cases[] = {
      {"write fault, Retry", dos::kWriteFault, {true}, 1, ChangeResult::kApplied},
      {"write fault, Fail", dos::kWriteFault, {false}, 1, ChangeResult::kFailed},
      {"general failure, Retry then Fail",
       dos::kGeneralFailure,
       {true, false},
       2,
       ChangeResult::kFailed},
      {"disk full: not asked", dos::kDiskFull, {true}, 0, ChangeResult::kFailed},
  };
  static std::vector<bool> answers;
  static int asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::filesystem::remove_all(at("T09"));
    answers = c.answers;
    asked = 0;
    set_change_retry([](const FileFault&) {
      const bool retry = static_cast<size_t>(asked) < answers.size() && answers[asked];
      ++asked;
      return retry;
    });
    FaultyFileSystem faulty;
    test::FilesInPlace in_place(faulty);
    FileSystem& fs = files();
    const FileHandle h = fs.open_rw(at("TOURN.DTA"));
    begin_change(dir_.str());
    const Raw data(10, 0x44);
    ASSERT_TRUE(fs.seek(h, 20));
    ASSERT_TRUE(fs.write(h, data.data(), data.size()));
    ASSERT_TRUE(fs.make_dir(at("T09")));
    const FileHandle n = fs.create_new(at("T09/E01.DTA"));
    ASSERT_TRUE(fs.write(n, data.data(), 4));
    // The change's write to TOURN.DTA fails; with a second answer, the write of
    // the second try (after the rollback's own write) fails the same way.
    faulty.fail_nth(FileOp::kWrite, 1, c.code, "TOURN.DTA");
    if (c.answers.size() > 1) faulty.fail_nth(FileOp::kWrite, 3, c.code, "TOURN.DTA");
    FileFault fault;
    EXPECT_EQ(commit_change(fault), c.result);
    EXPECT_EQ(asked, c.asked);
    Raw after(100, 0x11);
    std::fill(after.begin() + 20, after.begin() + 30, 0x44);
    if (c.result == ChangeResult::kApplied) {
      EXPECT_EQ(read_file(at("TOURN.DTA")), after);
      EXPECT_EQ(read_file(at("T09/E01.DTA")), Raw(4, 0x44));
      // The file made in the change is still usable through its handle.
      EXPECT_TRUE(fs.seek(n, 0));
      EXPECT_EQ(fs.write(n, data.data(), 1), 1);
    } else {
      EXPECT_EQ(fault.code, c.code);
      EXPECT_EQ(read_file(at("TOURN.DTA")), Raw(100, 0x11));
      EXPECT_FALSE(std::filesystem::exists(at("T09/E01.DTA")));
    }
    EXPECT_FALSE(journal_waits(dir_.str()));
    fs.close(n);
    fs.close(h);
  }
  set_change_retry(nullptr);
}

TEST(FolderLock, ASecondHolderIsRefusedAndToldTheProcess) {
  test::TempDir dir;
  // The child reports through this pipe once it has tried the lock. The parent's read blocks until
  // then, so the second attempt cannot come too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const bool locked = lock_folder(dir.str()).result == LockResult::kLocked;
    char c = locked ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const FolderLock second = lock_folder(dir.str());
  EXPECT_EQ(second.result, LockResult::kBusy);
  EXPECT_EQ(second.holder, pid);
  ::kill(pid, SIGKILL);
  // kill() only sends the signal. Waiting makes sure that the holder is gone before the lock is
  // tried again.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The kernel let go of the dead holder's lock.
  EXPECT_EQ(lock_folder(dir.str()).result, LockResult::kLocked);
  // This process now holds the lock itself and must give it up before other tests run.
  unlock_folder();
  ::close(ready[0]);
  ::close(ready[1]);
}

// A KV.LCK that is not a plain file of its own is refused with the reason
// and left as it is: nothing is written through a link, a dangling link's
// target is not made, a pipe is not waited on.
TEST(FolderLock, ALockFileThatIsNoPlainFileIsRefusedWithTheReason) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*make)(const fs::path& lock, const fs::path& victim);
    const char* reason;
  };
  const Case cases[] = {
      {"link",
       [](const fs::path& lock, const fs::path& victim) { fs::create_symlink(victim, lock); },
       "is a symbolic link, not a plain file"},
      {"dangling link",
       [](const fs::path& lock, const fs::path& victim) {
         fs::create_symlink(victim.parent_path() / "made-by-kv", lock);
       },
       "is a symbolic link, not a plain file"},
      {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
       "is a folder, not a plain file"},
      {"pipe",
       [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       "is a pipe, not a plain file"},
      {"hard link",
       [](const fs::path& lock, const fs::path& victim) { fs::create_hard_link(victim, lock); },
       "has another name too (a hard link), not a lock file of its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir root;
    const fs::path data = root.path() / "data";
    fs::create_directory(data);
    const fs::path victim = root.path() / "victim.txt";
    write_file(victim.string(), {'k', 'e', 'e', 'p'});
    const fs::path lock_path = data / kLockName;
    c.make(lock_path, victim);
    const fs::file_type kind = fs::symlink_status(lock_path).type();
    const FolderLock lock = lock_folder(data.string());
    EXPECT_EQ(lock.result, LockResult::kFailed);
    EXPECT_EQ(lock.name, lock_path.string());
    EXPECT_EQ(lock.reason, c.reason);
    if (lock.result == LockResult::kLocked) unlock_folder();
    EXPECT_EQ(read_file(victim.string()), (Raw{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(root.path() / "made-by-kv"));
    EXPECT_EQ(fs::symlink_status(lock_path).type(), kind);
    // The repair takes the same lock, and says the same.
    const RepairResult r = repair_data_folder(data.string());
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.failure, lock_path.string() + ": " + c.reason);
  }
}

TEST(FolderLock, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
  test::TempDir dir;
  const FolderLock lock = lock_folder(dir.str() + "/missing");
  // A missing folder is an error with a reason, kept apart from kBusy, and it is not created on
  // the way.
  EXPECT_EQ(lock.result, LockResult::kFailed);
  EXPECT_EQ(lock.name, "Data folder " + dir.str() + "/missing");
  EXPECT_EQ(lock.reason, "No such file or directory");
}

}  // namespace
}  // namespace kv
