/*
 * Checks the texts for DOS error codes and the report of a file failure, which goes to a message
 * capture in one test and to a pop-up on a headless screen in the other.
 */
#include "data/file_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fault_files.h"
#include "support/capture.h"
#include "support/session.h"

namespace kv {
namespace {

TEST(FileError, DosTexts) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0, "Disk full"},      {2, "File not found"},
      {3, "Path not found"}, {26, "Unknwon media type"},
      {29, "Write fault"},   {30, "Read fault"},
      {80, "File exists"},   {90, "Required system component not installed"},
      {14, "Unknown error"}, {37, "Unknown error"},
      {81, "Unknown error"}, {91, "Unknown error"},
      {-1, "Unknown error"},
  };
  // Codes in the gaps, such as 14, 37 and 81, and negative ones must all fall back to the same
  // text.
  for (const auto& c : cases) EXPECT_STREQ(dos_error_text(c.code), c.text) << c.code;
}

TEST(FileError, ReportsNameAndTextOfTheLastFailure) {
  test::TempDir dir;
  FaultyFileSystem fs;
  test::FilesInPlace in_place(fs);
  test::MessageCapture messages;
  EXPECT_EQ(files().open_rw(test::in_dir(dir, "PLAYER.DTA")), kNoFile);
  // Without a code the report uses the last failure, here 2 from the open just before; a code
  // passed in, even 0, takes its place.
  EXPECT_EQ(report_file_error("PLAYER.DTA"), 2);
  EXPECT_EQ(report_file_error("T03/E12.DTA", 0), 0);
  ASSERT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(messages.texts[0], "PLAYER.DTA: File not found");
  EXPECT_EQ(messages.texts[1], "T03/E12.DTA: Disk full");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

class FileErrorScreenTest : public test::HeadlessTest {};

TEST_F(FileErrorScreenTest, WithoutASinkTheReportWaitsForAKeyInThePopUp) {
  // Queued before the call, because the report blocks until a key arrives. The check runs while
  // the pop-up stands, then the key closes it.
  term.then([] { EXPECT_TRUE(test::screen_contains("POSTCODE.NDX: Write fault")); }).key('x');
  EXPECT_EQ(report_file_error("POSTCODE.NDX", 29), 29);
  EXPECT_FALSE(test::screen_contains("Write fault"));
}

}  // namespace
}  // namespace kv
