// The lists of the "Print Event Data" screen through the whole program:
// the menu item, the device menu and the numbered file the list goes to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/keys.h"
#include "print/report_fixture.h"
#include "ui/screen.h"

namespace kv {
namespace {

std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReportSessionTest : public test::ReportTest {
 protected:
  ReportSessionTest() {
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/examples/GENERIC.PDF", "GENERIC.PDF");
    std::ofstream("KV.PRM") << "[Printer]\nPdf = \"GENERIC.PDF\"\n";
  }
  void open_screen() { term.key(key::Right).key(key::Down).key(key::Down).key(key::Enter); }
  void item(int index) {
    term.key(key::Home);
    for (int i = 0; i < index; ++i) term.key(key::Down);
    term.key(key::Enter);
  }
  void leave_and_quit() { term.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter); }
};

constexpr int kEventEntries = 4, kEventListing = 5, kEventResults = 6;

TEST_F(ReportSessionTest, EntriesAndListingGoToTheNextFiles) {
  term.then([this] {
    open_tournament();
    make_tournament();
  });
  open_screen();
  term.type("2").key(key::Enter);  // the doubles event
  item(kEventEntries);
  term.then([] { EXPECT_EQ(test::text_at(20, 13, 8), "FILE.001"); });
  term.key(key::Enter);
  term.then([] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(test::text_at(15, 14, 13), "Event Entries");
  });
  term.key(key::Esc).key(key::Enter);  // back to the field: all events
  item(kEventListing);
  term.key(key::Enter);  // FILE.002
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);

  const std::string entries = file_text("FILE.001");
  EXPECT_EQ(test::count_of(entries, "Entry List  Page   1"), 1);
  EXPECT_EQ(test::count_of(entries, "Event:  2  Men's Doubles"), 1);
  EXPECT_EQ(test::count_of(entries, "\n"), 66);
  const std::string listing = file_text("FILE.002");
  EXPECT_EQ(test::count_of(listing, "Event Listing  Page   1"), 1);
  EXPECT_EQ(test::count_of(listing, "\nF 3 "), 1);
  EXPECT_EQ(test::count_of(listing, "Players in Tournament"), 1);
  // A file keeps the host's line ends; the footer's carriage return is the
  // list's own.
  EXPECT_EQ(test::count_of(listing, "\r"), 1);
}

TEST_F(ReportSessionTest, ResultsOfEveryEventGoToAFile) {
  term.then([this] {
    open_tournament();
    make_tournament();
    test::play_event(3, false);  // the eight-line draw, decided
  });
  open_screen();
  term.key(key::Enter);  // all events
  item(kEventResults);
  term.then([] { EXPECT_EQ(test::text_at(20, 13, 8), "FILE.001"); });
  term.key(key::Enter);
  term.then([] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(test::text_at(15, 16, 13), "Event Results");
  });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);

  const std::string results = file_text("FILE.001");
  // Only event 3 is drawn: its winner, runner-up, two semi-finalists and
  // four quarter-finalists; its FIC has no results yet.
  EXPECT_EQ(test::count_of(results, "Event Result Report - Event:  3  Boys Singles"), 3);
  EXPECT_EQ(test::count_of(results, "Event Result Report"), 3);
  EXPECT_EQ(test::count_of(results, "\n" + std::string(94, '-') + "\n"), 8);
  EXPECT_EQ(test::count_of(results, "\n"), 3 * 66);
  EXPECT_EQ(test::count_of(results, "Club Championships"), 3);
}

}  // namespace
}  // namespace kv
