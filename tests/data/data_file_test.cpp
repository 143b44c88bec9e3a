/*
 * Checks how DataFile reports failures: a call returns false and one message appears, made of the
 * bare file name and a reason. The first test writes eight good bytes, then runs a table in which
 * a step arms a fault and the next makes the call that meets it. It reuses one DataFile
 * throughout, so later checks also show that earlier failures left it usable. The second test
 * covers opening and creating.
 */
#include "data/data_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/fault_files.h"
#include "support/capture.h"
#include "support/session.h"

namespace kv {
namespace {

TEST(DataFile, FailedAndShortCallsAreReportedByName) {
  test::TempDir dir;
  FaultyFileSystem fs;
  test::FilesInPlace in_place(fs);
  test::MessageCapture messages;
  DataFile f;
  ASSERT_TRUE(f.create_new(dir.str(), "VENUE.DTA"));
  EXPECT_EQ(f.path(), test::in_dir(dir, "VENUE.DTA"));
  std::array<uint8_t, 8> data = {1, 2, 3, 4, 5, 6, 7, 8};
  std::array<uint8_t, 8> back{};

  struct Case {
    const char* what;
    void (*arm)(FaultyFileSystem&);
    // The lambdas capture nothing, so they convert to plain function pointers, and their auto
    // parameters take their types from this signature.
    bool (*call)(DataFile&, std::array<uint8_t, 8>&, std::array<uint8_t, 8>&);
    const char* message;
  };
  const Case cases[] = {
      {"disk full", [](FaultyFileSystem& x) { x.short_nth(FileOp::kWrite, 1, 3); },
       [](DataFile& d, auto& w, auto&) { return d.write_at(16, w); }, "VENUE.DTA: Disk full"},
      {"write fault", [](FaultyFileSystem& x) { x.fail_nth(FileOp::kWrite, 1, 29); },
       [](DataFile& d, auto& w, auto&) { return d.write_at(0, w); }, "VENUE.DTA: Write fault"},
      {"short read", [](FaultyFileSystem& x) { x.short_nth(FileOp::kRead, 1, 5); },
       [](DataFile& d, auto&, auto& r) { return d.read_at(0, r); }, "VENUE.DTA: Disk full"},
      {"read past the end", [](FaultyFileSystem&) {},
       [](DataFile& d, auto&, auto& r) { return d.read_at(20, r); }, "VENUE.DTA: Disk full"},
      {"read fault", [](FaultyFileSystem& x) { x.fail_nth(FileOp::kRead, 1, 30); },
       [](DataFile& d, auto&, auto& r) { return d.read_at(0, r); }, "VENUE.DTA: Read fault"},
      {"seek", [](FaultyFileSystem& x) { x.fail_nth(FileOp::kSeek, 1, 25); },
       [](DataFile& d, auto&, auto& r) { return d.read_at(0, r); }, "VENUE.DTA: Seek error"},
      {"commit", [](FaultyFileSystem& x) { x.fail_nth(FileOp::kCommit, 1, 31); },
       [](DataFile& d, auto&, auto&) { return d.commit(); }, "VENUE.DTA: General failure"},
  };
  // Gives the reads at 0 eight real bytes, so only the armed fault can fail them. The read at 20
  // needs no fault: even a complete write at 16 would end at 24, short of 28.
  ASSERT_TRUE(f.write_at(0, data));
  for (const Case& c : cases) {
    messages.texts.clear();
    c.arm(fs);
    EXPECT_FALSE(c.call(f, data, back)) << c.what;
    // Stops here on a wrong count, since texts[0] needs an entry.
    ASSERT_EQ(messages.texts.size(), 1u) << c.what;
    EXPECT_EQ(messages.texts[0], c.message) << c.what;
  }
  messages.texts.clear();
  EXPECT_TRUE(f.read_at(0, back));
  EXPECT_EQ(back, data);
  EXPECT_TRUE(f.truncate_at(4));
  EXPECT_EQ(f.length(), 4);
  fs.fail_nth(FileOp::kClose, 1, 6);
  EXPECT_FALSE(f.close());
  EXPECT_FALSE(f.is_open());  // forgotten all the same
  EXPECT_FALSE(f.read_at(0, back));
  // Only the failed close left a message; the read on the closed file returned false silently.
  EXPECT_EQ(messages.texts, std::vector<std::string>{"VENUE.DTA: Invalid handle"});
}

TEST(DataFile, OpenFailureIsReported) {
  test::TempDir dir;
  test::MessageCapture messages;
  DataFile f;
  EXPECT_FALSE(f.open_rw(dir.str(), "TOURN.DTA"));
  // The T01 directory was not created, hence a path error rather than a missing file.
  EXPECT_FALSE(f.create_new(dir.str() + "/T01", "VENUE.DTA"));
  EXPECT_EQ(messages.texts,
            (std::vector<std::string>{"TOURN.DTA: File not found", "VENUE.DTA: Path not found"}));
}

}  // namespace
}  // namespace kv
