// The file layer's read-only views and renames on the host's file system.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "support/session.h"

namespace kv {
namespace {

// Binary mode and stream buffer iterators hand the bytes over unchanged, whitespace included. A
// missing file also gives an empty string, so a caller has to tell the two apart by other means.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FileViews, AViewShowsTheFileAsWrittenSinceItWasOpened) {
  test::TempDir dir;
  const std::string path = dir.str() + "/A.DTA";
  FileSystem& fs = posix_files();
  const FileHandle h = fs.create(path);
  ASSERT_NE(h, kNoFile);
  ASSERT_EQ(fs.write(h, "abcdefgh", 8), 8);
  const uint8_t* view = fs.map_view(h, 8);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, "abcdefgh", 8), 0);
  fs.unmap_view(view, 8);
  // A view of no bytes is refused with null.
  EXPECT_EQ(fs.map_view(h, 0), nullptr);
  EXPECT_TRUE(fs.close(h));
}

TEST(FileRename, ReplacesTheFileOfTheNewNameAndFailsForAMissingOne) {
  test::TempDir dir;
  const std::string from = dir.str() + "/new.tmp";
  const std::string to = dir.str() + "/old.txt";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the rename.
  std::ofstream(from) << "new";
  std::ofstream(to) << "old";
  FileSystem& fs = posix_files();
  ASSERT_TRUE(fs.rename(from, to));
  EXPECT_EQ(file_text(to), "new");
  EXPECT_FALSE(std::ifstream(from).good());
  // The first rename took the old name away, so the same call now has no source. It must fail and
  // leave the target as it was.
  EXPECT_FALSE(fs.rename(from, to));
  EXPECT_EQ(fs.last_error(), dos::kFileNotFound);
  EXPECT_EQ(file_text(to), "new");
}

}  // namespace
}  // namespace kv
