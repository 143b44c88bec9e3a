// Journals kv never writes: a sound checksum over names outside the data
// folder, names that are no data file, entries of the wrong kind, regions
// beyond the largest data file, and a KV.JNL that is not a plain file.
// Playback touches nothing, inside the folder or out, and says why. Each
// journal of the table is also a seed of the journal fuzz target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/change.h"
#include "data/repair.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "support/capture.h"
#include "support/session.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Raw = std::vector<uint8_t>;

Raw bytes_of(const std::string& s) {
  return Raw(s.begin(), s.end());
}

void write_file(const fs::path& path, const Raw& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Raw read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Raw(std::istreambuf_iterator<char>(in), {});
}

// Every name under root with what it holds: a folder, a file's bytes, or
// for a file too large to read only its size (a sparse file a playback
// may have made).
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).generic_string();
    if (e.is_symlink()) {
      out[name] = "link";
    } else if (e.is_directory()) {
      out[name + "/"] = "";
    } else if (!e.is_regular_file()) {
      out[name] = "special";
    } else if (e.file_size() > (1u << 20)) {
      out[name] = "size " + std::to_string(e.file_size());
    } else {
      const Raw b = read_file(e.path());
      out[name] = std::string(b.begin(), b.end());
    }
  }
  return out;
}

// Absolute names in the table stand for a folder beside the data folder;
// the seeds hold this one in its place.
constexpr const char* kOutsideMark = "@OUT@";
constexpr const char* kSeedOutside = "/tmp/kv-outside";

struct Hostile {
  const char* seed;  // its file in the fuzz corpus
  JournalEntry entry;
  const char* refusal;  // part of what playback says
};

JournalEntry region(std::string name, int64_t offset, std::string bytes) {
  return {JournalKind::kRegion, std::move(name), offset, bytes_of(bytes)};
}
JournalEntry length(std::string name, int64_t to) {
  return {JournalKind::kLength, std::move(name), to, {}};
}
JournalEntry removed(std::string name, std::string bytes) {
  return {JournalKind::kRemovedFile, std::move(name), 0, bytes_of(bytes)};
}
JournalEntry created(std::string name) {
  return {JournalKind::kCreatedFile, std::move(name), 0, {}};
}
JournalEntry made_dir(std::string name) {
  return {JournalKind::kMadeDir, std::move(name), 0, {}};
}

const std::vector<Hostile>& hostile_journals() {
  static const std::vector<Hostile> cases = {
      // Outside the folder.
      {"up_region", region("../outside/x", 0, "HACKED"), "names a path outside the data folder"},
      {"through_folder_length", length("T01/../../outside/x", 0),
       "names a path outside the data folder"},
      {"up_created", created("../outside/x"), "names a path outside the data folder"},
      {"up_made_dir", made_dir("../outside/dir"), "names a path outside the data folder"},
      {"absolute_region", region(std::string(kOutsideMark) + "/x", 2, "HACKED"),
       "names a path outside the data folder"},
      {"absolute_removed", removed(std::string(kOutsideMark) + "/made", "planted"),
       "names a path outside the data folder"},
      // A NUL: the host would take the name only up to it.
      {"nul_removed", removed(std::string("PLAYER.DTA\0.x", 13), "evil"), "with a NUL in it"},
      // Names of the folder that are no data file.
      {"lock_region", region("KV.LCK", 0, "1"), "not one of the data files: KV.LCK"},
      {"settings_length", length("KV.PRM", 0), "not one of the data files: KV.PRM"},
      {"journal_created", created("KV.JNL"), "not one of the data files: KV.JNL"},
      {"export_removed", removed("export.txt", "x"), "not one of the data files"},
      {"tournament_17", length("T17/E01.DTA", 0), "not one of the data files"},
      {"event_65", removed("T01/E65.DTA", "x"), "not one of the data files"},
      {"event_00", removed("T01/E00.DTA", "x"), "not one of the data files"},
      {"folder_00", made_dir("T00"), "not one of the data files"},
      {"small_letters", length("t01/e01.dta", 0), "not one of the data files"},
      {"dot_part", length("./PLAYER.DTA", 0), "not one of the data files"},
      {"double_slash", length("T01//E01.DTA", 0), "not one of the data files"},
      {"backup_folder", removed("REPAIR-20260101-000000/PLAYER.DTA", "x"),
       "not one of the data files"},
      // Entries of the wrong kind.
      {"file_as_folder", made_dir("PLAYER.DTA"), "makes a folder of the file PLAYER.DTA"},
      {"folder_as_created", created("T02"), "takes the folder T02 for a file"},
      {"folder_as_removed", removed("T02", "x"), "takes the folder T02 for a file"},
      // Beyond the largest data file.
      {"region_at_2_40", region("PLAYER.DTA", int64_t{1} << 40, "far"),
       "writes PLAYER.DTA beyond the largest data file"},
      {"region_across_the_end", region("T01/E01.DTA", kLargestDataFile - 2, "four"),
       "writes T01/E01.DTA beyond the largest data file"},
      {"length_2_40", length("PLAYER.DTA", int64_t{1} << 40),
       "gives PLAYER.DTA a length beyond the largest data file"},
  };
  return cases;
}

// The case's entries as a journal: a sound entry first, so a playback that
// goes by entry would have touched the folder before it met the bad one.
std::vector<JournalEntry> journal_of(const Hostile& h, const std::string& outside) {
  JournalEntry bad = h.entry;
  const size_t mark = bad.name.find(kOutsideMark);
  if (mark != std::string::npos) bad.name.replace(mark, std::string(kOutsideMark).size(), outside);
  return {region("PLAYER.DTA", 0, "SOUND"), bad};
}

class HostileJournalTest : public ::testing::Test {
 protected:
  HostileJournalTest() {
    fs::create_directories(data_ / "T01");
    fs::create_directories(data_ / "T02");
    fs::create_directories(outside_ / "dir");
    write_file(data_ / "PLAYER.DTA", Raw(100, 0x11));
    write_file(data_ / "T01" / "E01.DTA", Raw(64, 0x22));
    write_file(data_ / "KV.PRM", bytes_of("[Colours]\n"));
    write_file(outside_ / "x", bytes_of("victim bytes"));
  }
  std::string journal_path() const { return (data_ / kJournalName).string(); }

  test::TempDir root_;
  fs::path data_ = root_.path() / "data";
  fs::path outside_ = root_.path() / "outside";
};

TEST_F(HostileJournalTest, PlaybackRefusesAndTouchesNothing) {
  for (const Hostile& h : hostile_journals()) {
    SCOPED_TRACE(h.seed);
    write_file(journal_path(), encode_journal(journal_of(h, outside_.string())));
    const auto before = tree(root_.path());
    FileFault fault;
    EXPECT_EQ(play_back_journal(data_.string(), fault), Playback::kFailed);
    EXPECT_EQ(fault.name, kJournalName);
    EXPECT_NE(fault.reason.find(h.refusal), std::string::npos) << fault.reason;
    EXPECT_EQ(fault.reason.find('\0'), std::string::npos);
    EXPECT_EQ(tree(root_.path()), before);
    fs::remove(journal_path());
  }
}

// The program at start and the repair say so, naming the journal.
TEST_F(HostileJournalTest, StartAndRepairSayWhyAndLeaveTheJournal) {
  write_file(journal_path(), encode_journal({region("../outside/x", 0, "HACKED")}));
  const auto before = tree(root_.path());
  {
    test::MessageCapture messages;
    EXPECT_FALSE(data_recover(data_.string()));
    EXPECT_EQ(messages.texts, std::vector<std::string>{
                                  "KV.JNL: names a path outside the data folder: ../outside/x"});
  }
  EXPECT_EQ(tree(root_.path()), before);
  const RepairResult r = repair_data_folder(data_.string());
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.failure,
            "cannot put back the change in KV.JNL: names a path outside the data folder: "
            "../outside/x");
  EXPECT_EQ(read_file(outside_ / "x"), bytes_of("victim bytes"));
  EXPECT_TRUE(fs::exists(journal_path()));
}

// Every file and folder a change of the data folder writes is let through,
// and its journal is played back.
TEST(JournalNames, TheDataFolderOwnNamesPass) {
  std::vector<std::string> files = {"TOURN.DTA", "PLAYER.DTA", "PLAYER.NDX", "POSTCODE.DTA",
                                    "POSTCODE.NDX"};
  for (int t = 1; t <= 16; ++t) {
    char folder[8];
    std::snprintf(folder, sizeof folder, "T%02d", t);
    EXPECT_EQ(journal_entry_refusal(made_dir(folder)), "") << folder;
    EXPECT_NE(journal_entry_refusal(length(folder, 0)), "") << folder;
    files.push_back(std::string(folder) + "/VENUE.DTA");
    for (int e = 1; e <= 64; ++e) {
      char name[16];
      std::snprintf(name, sizeof name, "%s/E%02d.DTA", folder, e);
      files.emplace_back(name);
    }
  }
  for (const std::string& f : files) {
    for (const JournalEntry& e :
         {length(f, kLargestDataFile), region(f, kLargestDataFile - 4, "last"), removed(f, "x"),
          created(f)})
      EXPECT_EQ(journal_entry_refusal(e), "") << f << " kind " << static_cast<int>(e.kind);
    EXPECT_NE(journal_entry_refusal(made_dir(f)), "") << f;
  }
}

// A change is never written that its journal could not put back: one that
// names another file, or grows a file beyond the largest data file, is
// refused before anything reaches the disk.
TEST_F(HostileJournalTest, AChangeOfAnythingButTheDataFilesIsRefused) {
  FileSystem& files = kv::files();
  const auto before = tree(root_.path());
  struct Case {
    const char* what;
    std::string path;
    int64_t offset;
    const char* refusal;
  };
  const Case cases[] = {
      {"another file", (data_ / "NOTES.TXT").string(), 0, "not one of the data files: NOTES.TXT"},
      {"outside", (outside_ / "y").string(), 0, "names a path outside the data folder"},
      {"too far", (data_ / "PLAYER.DTA").string(), int64_t{1} << 40, "beyond the largest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin_change(data_.string());
    const FileHandle h = c.offset == 0 ? files.create(c.path) : files.open_rw(c.path);
    ASSERT_NE(h, kNoFile);
    ASSERT_TRUE(files.seek(h, c.offset));
    ASSERT_EQ(files.write(h, "abc", 3), 3);
    files.close(h);
    FileFault fault;
    EXPECT_EQ(commit_change(fault), ChangeResult::kFailed);
    EXPECT_NE(fault.reason.find(c.refusal), std::string::npos)
        << fault.reason << "|" << fault.name << "|" << fault.code;
    EXPECT_EQ(tree(root_.path()), before);
  }
}

// KV.JNL that is a pipe is not waited on, and one that is a folder is not
// read: both are refused with the reason. The playback runs in a child with
// a watchdog, so a wait shows as a failure, not a hung suite.
TEST_F(HostileJournalTest, AJournalThatIsNoPlainFileIsRefusedWithoutWaiting) {
  struct Case {
    const char* what;
    bool fifo;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"pipe", true, dos::kAccessDenied, ""},
      {"folder", false, dos::kAccessDenied, "is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(journal_path());
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(journal_path().c_str(), 0600), 0);
    } else {
      fs::create_directory(journal_path());
    }
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(20);  // a playback that waits is ended here
      FileFault fault;
      const bool refused = play_back_journal(data_.string(), fault) == Playback::kFailed &&
                           fault.name == kJournalName && fault.code == c.code &&
                           fault.reason == c.reason;
      const char byte = refused ? 'y' : 'n';
      (void)!::write(answer[1], &byte, 1);
      ::_exit(0);
    }
    ::close(answer[1]);
    char byte = 0;
    EXPECT_EQ(::read(answer[0], &byte, 1), 1);
    ::close(answer[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "the playback waited";
    EXPECT_EQ(byte, 'y');
    EXPECT_TRUE(c.fifo ? fs::is_fifo(journal_path()) : fs::is_directory(journal_path()));
  }
  // Nor does a data file that is a pipe hold up its opening.
  ASSERT_EQ(::mkfifo((data_ / "POSTCODE.DTA").c_str(), 0600), 0);
  EXPECT_EQ(kv::files().open_read((data_ / "POSTCODE.DTA").string()), kNoFile);
  EXPECT_EQ(kv::files().last_error(), dos::kAccessDenied);
}

// The seeds of the journal fuzz target are the journals of the table.
TEST(JournalNames, EveryHostileJournalIsASeedOfTheFuzzTarget) {
  const fs::path corpus = fs::path(KV_SOURCE_DIR) / "fuzz" / "corpus" / "journal";
  for (const Hostile& h : hostile_journals()) {
    SCOPED_TRACE(h.seed);
    ASSERT_TRUE(fs::exists(corpus / h.seed));
    EXPECT_EQ(read_file(corpus / h.seed), encode_journal(journal_of(h, kSeedOutside)));
  }
}

}  // namespace
}  // namespace kv
