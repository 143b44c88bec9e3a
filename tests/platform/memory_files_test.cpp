/*
 * Holds the file system in memory to the host's behaviour by running one fixed script of calls
 * against both and comparing the transcripts line by line. Trace wraps a FileSystem and a root
 * directory and appends a line for each call it makes; the script supplies the calls. Later calls
 * work on files, directories and handles left by earlier ones, so their order matters. The host's
 * transcript is the expected value, which is why no answers are written down in the script. A
 * second test covers put, get and list, which work on the same files as the handles.
 */
#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"

namespace kv {
namespace {

// Runs one script of calls in dir and writes down every answer and the last
// error after it (-1 when the call left it alone), so the host's file
// system and the one in memory can be held side by side.
class Trace {
 public:
  Trace(FileSystem& fs, std::string dir) : fs_(fs), dir_(std::move(dir)) {}
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Results of different types go through one cast to int64_t, so a bool is logged as 1 or 0. A
  // write of 8 bytes that leaves the error alone gives "write 8 -> 8 error -1".
  template <typename F>
  auto step(const std::string& what, F call) {
    // Without this reset an error left by an earlier call would show up in this line as well.
    fs_.set_last_error(-1);
    const auto r = call(fs_);
    lines.push_back(what + " -> " + std::to_string(static_cast<int64_t>(r)) + " error " +
                    std::to_string(fs_.last_error()));
    return r;
  }
  // A handle's number is the host's business: only whether there is one.
  template <typename F>
  FileHandle open(const std::string& what, F call) {
    fs_.set_last_error(-1);
    const FileHandle h = call(fs_);
    lines.push_back(what + (h == kNoFile ? " -> no file" : " -> handle") + " error " +
                    std::to_string(fs_.last_error()));
    return h;
  }
  // Reads from the start whatever the position was, and moves the position. At most 64 bytes come
  // back, more than the script puts in a file.
  std::string read_all(FileHandle h) {
    std::string s(64, '\0');
    if (!fs_.seek(h, 0)) lines.push_back("seek failed");
    const int64_t n = fs_.read(h, s.data(), s.size());
    // A failed read returns a negative count; cast to size_t it would ask for an enormous string,
    // so it counts as empty.
    s.resize(n < 0 ? 0 : static_cast<size_t>(n));
    lines.push_back("bytes " + std::string(s.begin(), s.end()));
    return s;
  }

  // Public because the test compares it after the script has run. An index means the same call in
  // two transcripts only while both made the same calls.
  std::vector<std::string> lines;

 private:
  // Held by reference: the file system has to outlive the Trace.
  FileSystem& fs_;
  std::string dir_;
};

// Every call the program makes, with its odd cases: past the end, cutting
// with a zero-byte write, handles of directories and read-only files, names
// in missing directories or under a file, and a file removed while open.
void script(const std::string& dir, Trace& t) {
  const std::string a = t.path("A.DTA");
  FileHandle h = t.open("create_new A", [&](FileSystem& f) { return f.create_new(a); });
  t.step("write 8", [&](FileSystem& f) { return f.write(h, "abcdefgh", 8); });
  t.step("tell", [&](FileSystem& f) { return f.tell(h); });
  t.step("seek 2", [&](FileSystem& f) { return f.seek(h, 2); });
  char buf[8] = {};
  t.step("read 3", [&](FileSystem& f) { return f.read(h, buf, 3); });
  // The position is 2 + 3 = 5 of 8 bytes, so only three are left for a request of four: a short
  // read.
  t.step("read 4 at 5", [&](FileSystem& f) { return f.read(h, buf, 4); });
  t.step("read 2 at end", [&](FileSystem& f) { return f.read(h, buf, 2); });
  t.step("seek 5", [&](FileSystem& f) { return f.seek(h, 5); });
  // The null pointer goes with a length of zero: there are no bytes to take from it. Of the 8
  // bytes the first 5 remain.
  t.step("cut at 5", [&](FileSystem& f) { return f.write(h, nullptr, 0); });
  t.step("length", [&](FileSystem& f) { return f.length(h); });
  // Position 7 lies past the new end at 5. One byte written there makes the length 8 and leaves a
  // gap at offsets 5 and 6, whose content read_all then records.
  t.step("seek 7", [&](FileSystem& f) { return f.seek(h, 7); });
  t.step("write past end", [&](FileSystem& f) { return f.write(h, "z", 1); });
  t.step("length", [&](FileSystem& f) { return f.length(h); });
  t.read_all(h);
  t.step("seek 9", [&](FileSystem& f) { return f.seek(h, 9); });
  // The position is 9 and the file has 8 bytes, so this asks whether a cut can also lengthen a
  // file.
  t.step("cut past end", [&](FileSystem& f) { return f.write(h, nullptr, 0); });
  t.step("length", [&](FileSystem& f) { return f.length(h); });
  t.step("commit", [&](FileSystem& f) { return f.commit(h); });
  t.step("close", [&](FileSystem& f) { return f.close(h); });
  // Nothing was opened in between, so the number cannot have passed to another file.
  t.step("close again", [&](FileSystem& f) { return f.close(h); });

  // Where the script drops the handle, the open is due to fail. One that succeeded would stay open
  // and show in open_count() at the end of the test.
  t.open("create_new existing", [&](FileSystem& f) { return f.create_new(a); });
  h = t.open("create existing", [&](FileSystem& f) { return f.create(a); });
  t.step("length after create", [&](FileSystem& f) { return f.length(h); });
  t.step("write 3", [&](FileSystem& f) { return f.write(h, "xyz", 3); });
  t.step("close", [&](FileSystem& f) { return f.close(h); });

  h = t.open("open_read A", [&](FileSystem& f) { return f.open_read(a); });
  t.step("write read-only", [&](FileSystem& f) { return f.write(h, "q", 1); });
  t.step("cut read-only", [&](FileSystem& f) { return f.write(h, nullptr, 0); });
  t.step("commit read-only", [&](FileSystem& f) { return f.commit(h); });
  t.read_all(h);
  t.step("close", [&](FileSystem& f) { return f.close(h); });

  t.open("open_rw missing", [&](FileSystem& f) { return f.open_rw(t.path("NONE.DTA")); });
  t.open("open_read missing", [&](FileSystem& f) { return f.open_read(t.path("NONE.DTA")); });
  t.open("open_rw in missing dir", [&](FileSystem& f) { return f.open_rw(t.path("T03/E12.DTA")); });
  // A.DTA is a file, not a directory. POSIX tells this case (ENOTDIR) from a missing directory
  // (ENOENT), and the transcript keeps whichever error the layer reports.
  t.open("open_rw under a file", [&](FileSystem& f) { return f.open_rw(t.path("A.DTA/E12.DTA")); });
  t.open("create_new in missing dir",
         [&](FileSystem& f) { return f.create_new(t.path("T09/VENUE.DTA")); });
  t.open("create under a file", [&](FileSystem& f) { return f.create(t.path("A.DTA/VENUE.DTA")); });

  const std::string t01 = t.path("T01");
  t.step("make_dir", [&](FileSystem& f) { return f.make_dir(t01); });
  t.step("make_dir existing", [&](FileSystem& f) { return f.make_dir(t01); });
  t.step("make_dir on a file", [&](FileSystem& f) { return f.make_dir(a); });
  t.step("make_dir in missing dir", [&](FileSystem& f) { return f.make_dir(t.path("X/Y")); });
  t.step("make_dir under a file", [&](FileSystem& f) { return f.make_dir(t.path("A.DTA/Y")); });
  t.step("make_dir of the folder", [&](FileSystem& f) { return f.make_dir(dir); });
  // The calls that follow use h whatever came back, so the script takes the same path on both
  // systems even if the open fails.
  h = t.open("open_read dir", [&](FileSystem& f) { return f.open_read(t01); });
  t.step("read dir", [&](FileSystem& f) { return f.read(h, buf, 1); });
  t.step("write dir", [&](FileSystem& f) { return f.write(h, "q", 1); });
  t.step("seek dir", [&](FileSystem& f) { return f.seek(h, 0); });
  t.step("close dir", [&](FileSystem& f) { return f.close(h); });
  t.open("open_rw dir", [&](FileSystem& f) { return f.open_rw(t01); });
  t.open("create dir", [&](FileSystem& f) { return f.create(t01); });
  t.open("create_new dir", [&](FileSystem& f) { return f.create_new(t01); });
  // T01 has to survive this call, as E01.DTA is created inside it further down.
  t.step("remove dir", [&](FileSystem& f) { return f.remove(t01); });
  t.step("remove missing", [&](FileSystem& f) { return f.remove(t.path("NONE.DTA")); });
  t.step("remove in missing dir", [&](FileSystem& f) { return f.remove(t.path("T07/E01.DTA")); });

  // Odd spellings of one name.
  h = t.open("create_new with ./ and //",
             [&](FileSystem& f) { return f.create_new(dir + "/./T01//E01.DTA"); });
  t.step("write", [&](FileSystem& f) { return f.write(h, "e1", 2); });
  t.step("close", [&](FileSystem& f) { return f.close(h); });
  // The bytes written under the odd spelling must come back under the plain one, which shows that
  // both reach one file.
  h = t.open("open_read plain", [&](FileSystem& f) { return f.open_read(t.path("T01/E01.DTA")); });
  t.read_all(h);
  t.step("close", [&](FileSystem& f) { return f.close(h); });

  // A removed file lives on in its handle; a new file takes the name.
  h = t.open("open_rw A", [&](FileSystem& f) { return f.open_rw(a); });
  t.step("remove open file", [&](FileSystem& f) { return f.remove(a); });
  t.open("open_read removed", [&](FileSystem& f) { return f.open_read(a); });
  t.step("write removed", [&](FileSystem& f) { return f.write(h, "W", 1); });
  t.read_all(h);
  // h still holds the removed file, so two files now go back to one name. The length of the new
  // one shows whether it took over any old bytes.
  const FileHandle fresh =
      t.open("create_new after remove", [&](FileSystem& f) { return f.create_new(a); });
  t.step("fresh length", [&](FileSystem& f) { return f.length(fresh); });
  t.step("close fresh", [&](FileSystem& f) { return f.close(fresh); });
  t.step("close removed", [&](FileSystem& f) { return f.close(h); });

  t.step("seek negative", [&](FileSystem& f) { return f.seek(h, -1); });
  t.step("seek bad handle", [&](FileSystem& f) { return f.seek(987654, 0); });
  t.step("tell bad handle", [&](FileSystem& f) { return f.tell(987654); });
  t.step("read bad handle", [&](FileSystem& f) { return f.read(987654, buf, 1); });
  t.step("write bad handle", [&](FileSystem& f) { return f.write(987654, "q", 1); });
  t.step("length bad handle", [&](FileSystem& f) { return f.length(987654); });
  t.step("commit bad handle", [&](FileSystem& f) { return f.commit(987654); });
  t.open("open empty name", [&](FileSystem& f) { return f.open_read(""); });
}

TEST(MemoryFiles, AnswersEveryCallAsTheHostDoes) {
  test::TempDir dir;
  // No transcript line contains a path, so runs under different roots can be compared with this
  // one.
  Trace host(posix_files(), dir.str());
  script(dir.str(), host);

  // A relative, an absolute and a nested root with a leading "./".
  for (const std::string root : {"DATA", "/data", "./sub/DATA"}) {
    MemoryFileSystem mem;
    // make_dir creates one level only, so the parent must be there first.
    if (root == "./sub/DATA") {
      ASSERT_TRUE(mem.make_dir("sub"));
    }
    ASSERT_TRUE(mem.make_dir(root));
    Trace t(mem, root);
    script(root, t);
    // The loop below indexes both lists by one counter, so unequal lengths have to stop the test
    // here.
    ASSERT_EQ(t.lines.size(), host.lines.size());
    for (size_t i = 0; i < t.lines.size(); ++i)
      EXPECT_EQ(t.lines[i], host.lines[i]) << "in " << root << ", call " << i;
    EXPECT_EQ(mem.open_count(), 0);
  }
}

TEST(MemoryFiles, PutGetAndList) {
  MemoryFileSystem mem;
  EXPECT_FALSE(mem.put("T01/E01.DTA", "x"));  // no such directory
  ASSERT_TRUE(mem.make_dir("T01"));
  // The explicit length keeps the zero byte and the "b" after it; a plain literal would end at
  // "a".
  ASSERT_TRUE(mem.put("./T01/E01.DTA", std::string("a\0b", 3)));
  ASSERT_TRUE(mem.put("TOURN.DTA", "t"));
  for (const char* spelling : {"T01/E01.DTA", "./T01/E01.DTA", "T01//E01.DTA", "T01/./E01.DTA",
                               ".//T01/./E01.DTA", "././T01/E01.DTA"})
    EXPECT_EQ(mem.get(spelling), std::string("a\0b", 3)) << spelling;
  EXPECT_FALSE(mem.get("T01/E01.DTAX").has_value());
  // A leading slash makes a different name: relative and absolute paths do not meet.
  EXPECT_FALSE(mem.get("/T01/E01.DTA").has_value());
  EXPECT_FALSE(mem.get("T01").has_value());
  EXPECT_FALSE(mem.put("T01", "x"));
  // The listing goes down into directories, marks them with a trailing slash and gives names
  // without the "./" used in put.
  EXPECT_EQ(mem.list("."), (std::vector<std::string>{"T01/", "T01/E01.DTA", "TOURN.DTA"}));
  EXPECT_EQ(mem.list("T01"), (std::vector<std::string>{"T01/E01.DTA"}));

  // What put writes, a handle reads; what a handle writes, get sees.
  const FileHandle h = mem.open_rw("TOURN.DTA");
  char c = 0;
  EXPECT_EQ(mem.read(h, &c, 1), 1);
  EXPECT_EQ(c, 't');
  // The read moved the position to 1, so "uv" lands behind the "t" and the file becomes "tuv". get
  // sees it while the handle is still open.
  EXPECT_EQ(mem.write(h, "uv", 2), 2);
  EXPECT_EQ(mem.get("TOURN.DTA"), "tuv");
  EXPECT_EQ(mem.open_count(), 1);
  EXPECT_TRUE(mem.close(h));
}

}  // namespace
}  // namespace kv
