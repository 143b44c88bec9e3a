/*
 * Exercises the file layer on real temporary folders: data calls, the DOS codes that host errors
 * turn into, directory flushing, and the wrapper that injects faults. Calls answer with a handle,
 * a count or a bool, and the reason for a failure is read from last_error() afterwards. The flush
 * test swaps a process-wide hook and has to put the host's own back before it ends.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fault_files.h"
#include "support/capture.h"
#include "support/session.h"

namespace kv {
namespace {

using test::in_dir;
using test::TempDir;

// Gives the whole file as a string. A file that does not open or reads short comes back as a
// marker in angle brackets, so a comparison fails with a readable value instead of a crash.
std::string read_all(FileSystem& fs, const std::string& path) {
  const FileHandle h = fs.open_read(path);
  if (h == kNoFile) return "<none>";
  std::string s(static_cast<size_t>(fs.length(h)), '\0');
  if (fs.read(h, s.data(), s.size()) != static_cast<int64_t>(s.size())) s = "<short>";
  fs.close(h);
  return s;
}

TEST(Files, ReadWriteSeekTellAndZeroByteTruncate) {
  TempDir dir;
  FileSystem& fs = posix_files();
  const std::string path = test::in_dir(dir, "A.DTA");
  FileHandle h = fs.create_new(path);
  ASSERT_NE(h, kNoFile);
  EXPECT_EQ(fs.write(h, "abcdefgh", 8), 8);
  EXPECT_EQ(fs.tell(h), 8);
  // Write and read share one position: after the seek to 2, three bytes give "cde" and leave it at
  // 5, so the next read finds only "fgh".
  ASSERT_TRUE(fs.seek(h, 2));
  char buf[4] = {};
  EXPECT_EQ(fs.read(h, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "cde");
  // Reading past the end moves fewer bytes; the last error is then 0.
  EXPECT_EQ(fs.read(h, buf, 4), 3);
  EXPECT_EQ(fs.last_error(), dos::kDiskFull);
  ASSERT_TRUE(fs.seek(h, 5));
  // A write of zero bytes cuts the file at the current position, as in DOS. Here that is 5, which
  // drops "fgh".
  EXPECT_EQ(fs.write(h, nullptr, 0), 0);
  EXPECT_EQ(fs.length(h), 5);
  EXPECT_TRUE(fs.commit(h));
  EXPECT_TRUE(fs.close(h));
  EXPECT_EQ(read_all(fs, path), "abcde");

  // create truncates; create_new refuses an existing file.
  EXPECT_EQ(fs.create_new(path), kNoFile);
  EXPECT_EQ(fs.last_error(), dos::kFileExists);
  h = fs.create(path);
  ASSERT_NE(h, kNoFile);
  EXPECT_EQ(fs.length(h), 0);
  fs.close(h);
}

TEST(Files, HostErrorsBecomeDosCodes) {
  TempDir dir;
  FileSystem& fs = posix_files();
  struct Case {
    const char* what;
    // Each call returns true for success, so one EXPECT_FALSE serves every case. The lambdas
    // capture nothing, which lets them convert to this plain function pointer.
    bool (*call)(FileSystem&, const TempDir&);
    int code;
  };
  const Case cases[] = {
      {"missing file",
       [](FileSystem& f, const TempDir& d) {
         return f.open_rw(test::in_dir(d, "NONE.DTA")) != kNoFile;
       },
       dos::kFileNotFound},
      {"missing directory",
       [](FileSystem& f, const TempDir& d) {
         // Here the parent T03 is missing, while in the case above only the file is. POSIX reports
         // ENOENT for both, yet the DOS codes differ.
         return f.open_rw(test::in_dir(d, "T03/E12.DTA")) != kNoFile;
       },
       dos::kPathNotFound},
      {"create in missing directory",
       [](FileSystem& f, const TempDir& d) {
         return f.create_new(test::in_dir(d, "T09/VENUE.DTA")) != kNoFile;
       },
       dos::kPathNotFound},
      {"remove missing file",
       [](FileSystem& f, const TempDir& d) { return f.remove(test::in_dir(d, "NONE.DTA")); },
       dos::kFileNotFound},
      {"make existing directory",
       [](FileSystem& f, const TempDir& d) { return f.make_dir(d.str()); }, dos::kFileExists},
      {"bad handle", [](FileSystem& f, const TempDir&) { return f.commit(987654); },
       dos::kInvalidHandle},
      {"negative seek", [](FileSystem& f, const TempDir&) { return f.seek(0, -1); },
       dos::kSeekError},
  };
  for (const Case& c : cases) {
    // A value that no case expects, so a code left by the previous case cannot pass for this
    // one's.
    fs.set_last_error(-1);
    EXPECT_FALSE(c.call(fs, dir)) << c.what;
    EXPECT_EQ(fs.last_error(), c.code) << c.what;
  }
  EXPECT_TRUE(fs.make_dir(test::in_dir(dir, "T01")));
  EXPECT_TRUE(fs.remove(test::in_dir(dir, "NONE.DTA")) == false);
}

// Names made or removed are flushed with their directory, so a created file
// cannot vanish after a power loss once the call has answered.
std::vector<std::string> g_synced;
bool g_sync_fails = false;
// Stands in for the directory flush: it records the path and, when told to, fails with EIO, which
// the caller must turn into kGeneralFailure.
bool watch_sync(const std::string& dir) {
  g_synced.push_back(dir);
  if (g_sync_fails) errno = EIO;
  return !g_sync_fails;
}

TEST(Files, CreateRemoveAndMakeDirFlushTheDirectory) {
  TempDir dir;
  FileSystem& fs = posix_files();
  g_synced.clear();
  g_sync_fails = false;
  // The setter hands back the hook it replaces, kept for the restore at the end.
  const DirectorySync host_sync = set_directory_sync(watch_sync);
  const std::string sub = in_dir(dir, "T01");
  ASSERT_TRUE(fs.make_dir(sub));
  FileHandle h = fs.create_new(sub + "/E01.DTA");
  ASSERT_NE(h, kNoFile);
  fs.close(h);
  h = fs.create(in_dir(dir, "VENUE.DTA"));
  ASSERT_NE(h, kNoFile);
  fs.close(h);
  ASSERT_TRUE(fs.remove(sub + "/E01.DTA"));
  // Opening and failed calls change no directory.
  h = fs.open_rw(in_dir(dir, "VENUE.DTA"));
  ASSERT_NE(h, kNoFile);
  fs.close(h);
  EXPECT_FALSE(fs.remove(sub + "/E01.DTA"));
  // In order: T01 made in the root, E01 created in T01, VENUE created in the root, E01 removed
  // from T01. The parent is flushed, not the new entry itself.
  EXPECT_EQ(g_synced, (std::vector<std::string>{dir.str(), sub, dir.str(), sub}));

  // A directory that cannot be flushed fails the call with its error.
  g_sync_fails = true;
  EXPECT_EQ(fs.create(in_dir(dir, "NEW.DTA")), kNoFile);
  EXPECT_EQ(fs.last_error(), dos::kGeneralFailure);
  EXPECT_EQ(fs.create_new(in_dir(dir, "NEW2.DTA")), kNoFile);
  EXPECT_EQ(g_synced.back(), dir.str());
  g_sync_fails = false;
  // create_new refuses an existing name, so its success proves that the failed call took its file
  // away again.
  h = fs.create_new(in_dir(dir, "NEW2.DTA"));  // the failed one left nothing behind
  EXPECT_NE(h, kNoFile);
  fs.close(h);
  set_directory_sync(host_sync);

  // The host's own flush works on a real directory, and on "." for a bare name.
  EXPECT_TRUE(sync_directory(dir.str()));
  EXPECT_TRUE(sync_directory("."));
  EXPECT_FALSE(sync_directory(in_dir(dir, "none")));
}

TEST(FaultyFiles, FailsTheNthCallOfAKindOnANamedFile) {
  TempDir dir;
  FaultyFileSystem fs;
  const FileHandle a = fs.create(test::in_dir(dir, "A.DTA"));
  const FileHandle b = fs.create(test::in_dir(dir, "B.NDX"));
  ASSERT_NE(a, kNoFile);
  ASSERT_NE(b, kNoFile);
  // Only writes to B.NDX count towards the 2, and the count starts when the fault is set.
  fs.fail_nth(FileOp::kWrite, 2, dos::kWriteFault, "B.NDX");
  EXPECT_EQ(fs.write(a, "x", 1), 1);   // other file: not counted
  EXPECT_EQ(fs.write(b, "y", 1), 1);   // first on B
  EXPECT_EQ(fs.write(b, "z", 1), -1);  // second on B fails
  EXPECT_EQ(fs.last_error(), dos::kWriteFault);
  EXPECT_EQ(fs.write(b, "z", 1), 1);  // a one-off fault
  EXPECT_EQ(fs.pending(), 0);
  // The tally covers both files and includes the call that failed.
  EXPECT_EQ(fs.calls(FileOp::kWrite), 4);

  // Arguments are the kind, which call, and how many bytes still get through: 2 of the 4 reach the
  // file.
  fs.short_nth(FileOp::kWrite, 1, 2);
  EXPECT_EQ(fs.write(a, "abcd", 4), 2);
  EXPECT_EQ(fs.last_error(), dos::kDiskFull);
  fs.short_nth(FileOp::kRead, 1, 1);
  ASSERT_TRUE(fs.seek(a, 0));
  char buf[3] = {};
  EXPECT_EQ(fs.read(a, buf, 3), 1);
  EXPECT_EQ(buf[0], 'x');

  // Unlike fail_nth this keeps failing, whatever the file, until clear().
  fs.fail_from(FileOp::kCommit, 1, dos::kGeneralFailure);
  EXPECT_FALSE(fs.commit(a));
  EXPECT_FALSE(fs.commit(b));
  fs.clear();
  EXPECT_TRUE(fs.commit(a));
  fs.fail_nth(FileOp::kClose, 1, dos::kInvalidHandle);
  EXPECT_FALSE(fs.close(a));
  EXPECT_TRUE(fs.close(b));
  // "x" from the first write and "ab" from the shortened one; the "y" and "z" went to B.NDX.
  EXPECT_EQ(read_all(fs, test::in_dir(dir, "A.DTA")), "xab");
}

}  // namespace
}  // namespace kv
