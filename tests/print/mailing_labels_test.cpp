#include "print/mailing_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/keys.h"
#include "print/player_fixture.h"
#include "print/printer.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::lines_of;

class MailingLabelsTest : public test::PlayerReportTest {
 protected:
  MailingLabelsTest() {
    MailingLabelsSection& m = settings().mailing_labels;
    m.feed = PrinterCode{0, 0, std::string("\f")};
  }
  std::string labels(const std::vector<int>& players) {
    return to_file([&] { EXPECT_EQ(print_mailing_labels(players), 1); });
  }
  // Every player, and a number that cannot be read.
  std::vector<int> all() const { return {numbers[1], 99, numbers[3], numbers[2], numbers[0]}; }
};

size_t count(const std::string& text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

TEST_F(MailingLabelsTest, OneColumnOfContinuousLabels) {
  MailingLabelsSection& m = settings().mailing_labels;
  m.cols = 1;
  m.width = 30;
  m.off = 2;
  m.height = 6;
  m.marg = 3;  // no top margin on continuous labels
  m.join = 0;
  const std::string text = labels(all());
  test::expect_golden_file("mailing_labels_1_column_generic.txt", text);
  // Every row is padded to its height, and the one feed ends the run.
  EXPECT_EQ(count(text, '\n'), 4u * 6u);
  EXPECT_EQ(count(text, '\f'), 1u);
  EXPECT_EQ(text.back(), '\f');
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[1], "  Lee Brown");
  EXPECT_EQ(lines[2], "  7 PARK AVE");
  EXPECT_EQ(lines[3], "  NEWTOWN");   // no postcode: neither state nor postcode
  EXPECT_EQ(lines[8], "  PO BOX 9");  // the control character became a blank
  EXPECT_EQ(lines[9], "    WA 6000");
  EXPECT_EQ(lines[16], "  BOX HILL  VIC 3128");  // the third address line ends the label
  EXPECT_EQ(lines[21], "  CARLTON  VIC 3053");
}

TEST_F(MailingLabelsTest, ThreeColumnsOnSheetsWithMargins) {
  MailingLabelsSection& m = settings().mailing_labels;
  m.cols = 3;
  m.width = 24;
  m.off = 3;
  m.height = 5;
  m.marg = 2;
  m.join = 2;
  std::vector<int> eight = all();
  eight.insert(eight.end(), eight.begin(), eight.end());
  const std::string text = labels(eight);
  test::expect_golden_file("mailing_labels_3_columns_generic.txt", text);
  // Rows of 3, 3 and 2 labels; two rows a sheet. A sheet opens with its
  // top margin once, the first row is padded to its height, the last row
  // of a sheet is not, and a feed ends each sheet.
  const std::string sheet1 = text.substr(0, text.find('\f') + 1);
  EXPECT_EQ(count(sheet1, '\n'), 2u + 5u + 4u);
  EXPECT_EQ(count(text, '\f'), 2u);
  const std::vector<std::string> lines = lines_of(sheet1);
  EXPECT_EQ(lines[3],
            "   Lee Brown               Maximilianus Featherston"
            "Kate M\x81ller");
  EXPECT_EQ(lines[5], "   NEWTOWN                   WA 6000               22 LONG RD");
}

// Four across, continuous: a full row of four and a row of one, each label
// cut to the width it is given.
TEST_F(MailingLabelsTest, FourColumnsOfContinuousLabels) {
  MailingLabelsSection& m = settings().mailing_labels;
  m.cols = 4;
  m.width = 20;
  m.off = 1;
  m.height = 5;
  m.marg = 0;
  m.join = 0;
  std::vector<int> five = all();
  five.push_back(numbers[1]);
  const std::string text = labels(five);
  test::expect_golden_file("mailing_labels_4_columns_generic.txt", text);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1].substr(0, 21), " Lee Brown           ");
  EXPECT_EQ(lines[1].substr(21, 20), "Maximilianus Feather");  // cut to its width
  EXPECT_EQ(lines[1].substr(61), "John Smith");  // the fourth label (99 cannot be read)
  EXPECT_EQ(lines[6], " Lee Brown");             // the second row holds one
  EXPECT_EQ(count(text, '\f'), 1u);
}

TEST_F(MailingLabelsTest, TheWidthIsCountedInTheCharacterWidthOfTheLastCode) {
  MailingLabelsSection& m = settings().mailing_labels;
  m.init = PrinterCode{72, 1, std::string()};
  m.cols = 2;
  m.width = 2880;  // 40 characters of 72 units
  m.off = 144;     // 2 characters
  m.height = 4;
  m.join = 0;
  const std::string text = labels({numbers[0], numbers[1], numbers[2]});
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "  John Smith" + std::string(30, ' ') + "Lee Brown");
  // The third label is printed alone by the final flush.
  EXPECT_EQ(lines[5], "  Kate M\x81ller");
  EXPECT_EQ(lines[8], "  BOX HILL  VIC 3128\f");
}

TEST_F(MailingLabelsTest, RowsLowerThanTheirLabelsLoseTheLastLines) {
  MailingLabelsSection& m = settings().mailing_labels;
  m.cols = 1;
  m.width = 30;
  m.height = 2;
  m.join = 0;
  const std::string text = labels({numbers[2]});
  EXPECT_EQ(text, "\nKate M\x81ller\nUNIT 4\f");
}

TEST_F(MailingLabelsTest, RefusalsPrintNothing) {
  // Nobody to print: the device menu never opens.
  EXPECT_EQ(print_mailing_labels(std::vector<int>{99, 0}), 0);
  EXPECT_EQ(print_mailing_labels(std::vector<int>{}), 0);
  EXPECT_EQ(term.keys_taken(), 0);
  // Esc in the device menu.
  term.key(key::Esc);
  EXPECT_EQ(print_mailing_labels(all()), 0);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.001"));
}

TEST_F(MailingLabelsTest, StoppingTheJobAbandonsTheLabels) {
  test::FakePrinterLog port;
  test::FakePorts ports(port, {"LPT1"});
  port.on_byte = [](size_t at) {
    if (at == 0) push_key('x');
  };
  term.key(key::Enter).type(" n");
  std::vector<int> many(50, numbers[0]);
  EXPECT_EQ(print_mailing_labels(many), 0);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_FALSE(printer_active());
  EXPECT_TRUE(port.discarded);
  EXPECT_LT(port.bytes.size(), 100u);
}

}  // namespace
}  // namespace kv
