// The history's entry as a change's commit record: the syncs a change costs,
// a journal whose change the history holds (its head's clearing lost to a
// power cut) left as it is, one whose change it does not hold played back,
// and a journal torn over the one before it never played back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/fault_files.h"
#include "platform/history.h"
#include "platform/journal.h"
#include "support/capture.h"
#include "support/kill_files.h"
#include "support/session.h"

namespace kv {
namespace {

using Raw = std::vector<uint8_t>;

Raw read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Raw(std::istreambuf_iterator<char>(in), {});
}
void write_file(const std::string& path, const Raw& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The host's file system, except that the write clearing the journal's
// head never reaches the disk: what a power cut does to a write left
// unflushed.
class LosesClearedHead final : public FileSystem {
 public:
  FileHandle open_read(const std::string& p) override { return seen(base_.open_read(p), p); }
  FileHandle open_rw(const std::string& p) override { return seen(base_.open_rw(p), p); }
  FileHandle create(const std::string& p) override { return seen(base_.create(p), p); }
  FileHandle create_new(const std::string& p) override { return seen(base_.create_new(p), p); }
  int64_t read(FileHandle h, void* b, size_t n) override { return base_.read(h, b, n); }
  int64_t write(FileHandle h, const void* b, size_t n) override {
    const auto* bytes = static_cast<const uint8_t*>(b);
    if (journals_.count(h) != 0 && n == kJournalHeadSize && base_.tell(h) == 0 &&
        journal_is_idle(bytes, n)) {
      ++lost;
      return static_cast<int64_t>(n);
    }
    return base_.write(h, b, n);
  }
  bool seek(FileHandle h, int64_t o) override { return base_.seek(h, o); }
  int64_t tell(FileHandle h) override { return base_.tell(h); }
  bool commit(FileHandle h) override { return base_.commit(h); }
  bool commit_files(const FileHandle* h, size_t n, size_t& which) override {
    return base_.commit_files(h, n, which);
  }
  bool close(FileHandle h) override {
    journals_.erase(h);
    return base_.close(h);
  }
  bool remove(const std::string& p) override { return base_.remove(p); }
  bool make_dir(const std::string& p) override { return base_.make_dir(p); }
  int64_t length(FileHandle h) override { return base_.length(h); }
  bool regular_file(FileHandle h) override { return base_.regular_file(h); }
  int last_error() override { return base_.last_error(); }
  void set_last_error(int code) override { base_.set_last_error(code); }
  int lost = 0;

 private:
  FileHandle seen(FileHandle h, const std::string& path) {
    if (h != kNoFile && std::filesystem::path(path).filename() == kJournalName) journals_.insert(h);
    return h;
  }
  FileSystem& base_ = posix_files();
  std::set<FileHandle> journals_;
};

int g_directory_syncs = 0;
bool counting_directory_sync(const std::string& dir) {
  ++g_directory_syncs;
  return sync_directory(dir);
}

class CommitRecordTest : public ::testing::Test {
 protected:
  static constexpr const char* kFiles[] = {"TOURN.DTA", "PLAYER.DTA", "PLAYER.NDX"};
  std::string at(const std::string& name) const { return dir_.str() + "/" + name; }
  void SetUp() override {
    write_file(at("TOURN.DTA"), Raw(100, 0x11));
    write_file(at("PLAYER.DTA"), Raw(200, 0x22));
    write_file(at("PLAYER.NDX"), Raw(50, 0x33));
    history_reset();
    history_install();
  }
  void TearDown() override {
    history_uninstall();
    history_reset();
  }
  // One change writing `count` bytes of `value` into each of the three files.
  ChangeResult change_three(uint8_t value, size_t count = 10) {
    FileSystem& fs = files();
    begin_change(dir_.str());
    const Raw bytes(count, value);
    for (const char* name : kFiles) {
      const FileHandle h = fs.open_rw(at(name));
      EXPECT_NE(h, kNoFile) << name;
      EXPECT_TRUE(fs.seek(h, 5));
      EXPECT_EQ(fs.write(h, bytes.data(), bytes.size()), static_cast<int64_t>(count));
      fs.close(h);
    }
    FileFault fault;
    return commit_change(fault);
  }
  size_t history_count() {
    HistoryList list;
    EXPECT_TRUE(history_read(dir_.str(), list));
    return list.entries.size();
  }
  test::TempDir dir_;
};

// A change of three data files costs three syncs of files and no sync of a
// directory once the journal is there: the journal, the data files in one
// call, and the commit record (the history, or the journal's cleared head).
TEST_F(CommitRecordTest, AChangeOfThreeFilesCostsThreeSyncsAndNoDirectorySync) {
  for (const bool with_history : {true, false}) {
    SCOPED_TRACE(with_history ? "with the history" : "without it");
    if (!with_history) history_uninstall();
    ASSERT_EQ(change_three(0x44), ChangeResult::kApplied);  // the journal is made
    FaultyFileSystem counting;
    test::FilesInPlace in_place(counting);
    g_directory_syncs = 0;
    const DirectorySync host = set_directory_sync(counting_directory_sync);
    EXPECT_EQ(change_three(0x55), ChangeResult::kApplied);
    set_directory_sync(host);
    EXPECT_EQ(counting.calls(FileOp::kCommit), 3);
    EXPECT_EQ(g_directory_syncs, 0);
    for (const char* name : kFiles) EXPECT_EQ(read_file(at(name))[5], 0x55) << name;
    EXPECT_FALSE(journal_waits(dir_.str()));
  }
  EXPECT_EQ(history_count(), 2u);
}

// Each sync failing in turn: the change fails and every file, the history
// with them, is as before.
TEST_F(CommitRecordTest, AFailedSyncOfTheDataOrTheHistoryPutsEverythingBack) {
  ASSERT_EQ(change_three(0x44), ChangeResult::kApplied);
  const test::FolderImage before = test::folder_image(dir_.path());
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("sync " + std::to_string(n));
    FaultyFileSystem faulty;
    faulty.fail_nth(FileOp::kCommit, n, dos::kWriteFault);
    test::FilesInPlace in_place(faulty);
    EXPECT_EQ(change_three(0x55), ChangeResult::kFailed);
    EXPECT_EQ(test::folder_image(dir_.path()), before);
    EXPECT_FALSE(journal_waits(dir_.str()));
  }
}

// The journal's head cleared after the history's entry reached the disk,
// and the clearing lost: the journal comes back whole. It is played back only
// when the history does not hold the change's entry whole.
TEST_F(CommitRecordTest, AJournalWhoseChangeTheHistoryHoldsIsNotPlayedBack) {
  ASSERT_EQ(change_three(0x44), ChangeResult::kApplied);
  const test::FolderImage before = test::folder_image(dir_.path());
  {
    LosesClearedHead losing;
    test::FilesInPlace in_place(losing);
    ASSERT_EQ(change_three(0x55), ChangeResult::kApplied);
    ASSERT_EQ(losing.lost, 1);
  }
  const test::FolderImage after = test::folder_image(dir_.path());
  ASSERT_EQ(after.count(kJournalName), 1u);  // its head not cleared
  const Raw& old_history = before.at(kHistoryName);
  const Raw& new_history = after.at(kHistoryName);
  ASSERT_GT(new_history.size(), old_history.size());

  struct Case {
    const char* what;
    Raw history;
    bool kept;
  };
  Raw half = new_history;
  half.resize(old_history.size() + (new_history.size() - old_history.size()) / 2);
  Raw flipped = new_history;
  flipped.back() ^= 0x01;
  Raw head_only = old_history;  // the new head over the old entries
  std::copy(new_history.begin(), new_history.begin() + kHistoryHeadSize, head_only.begin());
  const Case cases[] = {
      {"the history holds the entry", new_history, true},
      {"the history lost it", old_history, false},
      {"half the entry written", half, false},
      {"the entry's last byte wrong", flipped, false},
      {"the head written, not the entry", head_only, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FolderImage image = after;
    image[kHistoryName] = c.history;
    test::put_folder_image(dir_.path(), image);
    EXPECT_EQ(journal_waits(dir_.str()), !c.kept);
    FileFault fault;
    EXPECT_EQ(play_back_journal(dir_.str(), fault), c.kept ? Playback::kNone : Playback::kRestored)
        << fault.name << " " << fault.reason;
    // Either way the journal is done with, and the folder is as the change
    // left it or as it was before.
    EXPECT_FALSE(journal_waits(dir_.str()));
    const test::FolderImage now = test::folder_image(dir_.path());
    if (c.kept) {
      test::FolderImage want = after;
      want.erase(kJournalName);
      EXPECT_EQ(now, want);
    } else {
      EXPECT_EQ(now, before);
    }
  }
}

// A journal written over the one before it and torn by a power cut (any
// part of the new journal on the disk, the rest the old one's) is never
// played back: nothing is put back, and the data files stay as they are.
TEST_F(CommitRecordTest, AJournalTornOverTheOneBeforeIsNeverPlayedBack) {
  Raw journals[2];
  test::FolderImage states[2];
  for (int k = 0; k < 2; ++k) {
    LosesClearedHead losing;
    test::FilesInPlace in_place(losing);
    // The first journal is the longer one.
    ASSERT_EQ(change_three(uint8_t(0x60 + k), k == 0 ? 40 : 10), ChangeResult::kApplied);
    states[k] = test::folder_image(dir_.path());
    journals[k] = states[k].at(kJournalName);
  }
  const Raw& older = journals[0];
  const Raw& newer = journals[1];
  ASSERT_GT(older.size(), newer.size());
  // The data as the first change left it, the second not begun on the disk.
  test::FolderImage base = states[0];
  base.erase(kJournalName);
  int played = 0;
  for (size_t cut = 0; cut < newer.size(); ++cut) {
    Raw torn = older;
    std::copy(newer.begin(), newer.begin() + static_cast<std::ptrdiff_t>(cut), torn.begin());
    test::FolderImage image = base;
    image[kJournalName] = torn;
    test::put_folder_image(dir_.path(), image);
    FileFault fault;
    const Playback p = play_back_journal(dir_.str(), fault);
    if (p == Playback::kRestored) ++played;
    EXPECT_NE(p, Playback::kRestored) << "cut at " << cut;
    EXPECT_NE(p, Playback::kFailed) << "cut at " << cut << ": " << fault.reason;
    EXPECT_EQ(test::folder_image(dir_.path()), base) << "cut at " << cut;
    if (HasFailure()) break;
  }
  EXPECT_EQ(played, 0);
}

// Killed at each call of a change with the history in turn: after playback
// the folder is as before the change or as after it, and the history holds
// the change's entry exactly when the data files hold the change.
TEST_F(CommitRecordTest, AChangeKilledAtEachCallIsAllOrNothingWithItsHistory) {
  ASSERT_EQ(change_three(0x44), ChangeResult::kApplied);
  const test::FolderImage before = test::folder_image(dir_.path());
  for (int n = 1;; ++n) {
    test::put_folder_image(dir_.path(), before);
    history_reset();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      test::KillingFileSystem killer(posix_files(), n, 77);
      set_files(&killer);
      ::_exit(change_three(0x55) == ChangeResult::kApplied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "call " << n;
    FileFault fault;
    ASSERT_NE(play_back_journal(dir_.str(), fault), Playback::kFailed) << "call " << n;
    const bool changed = read_file(at("TOURN.DTA"))[5] == 0x55;
    for (const char* name : kFiles)
      EXPECT_EQ(read_file(at(name))[5], changed ? 0x55 : 0x44) << "call " << n << " " << name;
    EXPECT_EQ(history_count(), changed ? 2u : 1u) << "call " << n;
    if (!changed) {
      EXPECT_EQ(test::folder_image(dir_.path()), before) << "call " << n;
    }
    if (code == 0) {
      EXPECT_TRUE(changed);
      break;
    }
    if (HasFailure()) break;
  }
}

TEST(CommitRecordCodec, ARecordRoundTripsAndOnlyTheHistoryIsOne) {
  const CommitRecord c{0xA1B2C3D4u, {{0, 32}, {4096, 700}}};
  const Raw bytes = encode_commit_record(c);
  ASSERT_EQ(bytes.size(), 8u + 2 * 16);
  CommitRecord back;
  ASSERT_TRUE(decode_commit_record(bytes, back));
  EXPECT_EQ(back.crc, c.crc);
  EXPECT_EQ(back.ranges, c.ranges);
  for (size_t len = 0; len < bytes.size(); ++len)
    EXPECT_FALSE(decode_commit_record(Raw(bytes.begin(), bytes.begin() + long(len)), back)) << len;
  const CommitRecord far{0, {{kLargestDataFile, 1}}};
  EXPECT_FALSE(decode_commit_record(encode_commit_record(far), back));

  const JournalEntry good{JournalKind::kCommitRecord, kHistoryName, 4796, bytes};
  EXPECT_EQ(journal_entry_refusal(good), "");
  JournalEntry other = good;
  other.name = "PLAYER.DTA";
  EXPECT_NE(journal_entry_refusal(other), "");
  std::vector<JournalEntry> out;
  const Raw journal = encode_journal({{JournalKind::kLength, "PLAYER.DTA", 370, {}}, good});
  EXPECT_EQ(journal[8], 2);  // the version of a journal with a commit record
  ASSERT_TRUE(decode_journal(journal, out));
  EXPECT_EQ(out.back(), good);
  EXPECT_EQ(crc32_more(crc32_of(bytes.data(), 5), bytes.data() + 5, bytes.size() - 5),
            crc32_of(bytes.data(), bytes.size()));
}

}  // namespace
}  // namespace kv
