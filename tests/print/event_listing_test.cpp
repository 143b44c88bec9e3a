/*
 * Checks the printed listing of a tournament's events, line by line and against a golden file. The
 * fixture opens a tournament with three events, the third with a fic, and the listing is captured
 * from a fake printer. Event number 0 asks for the whole list, another number for a single event
 * or its fic.
 */
#include "print/event_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/report_fixture.h"

namespace kv {
namespace {

using test::count_of;
using test::lines_of;

class EventListingTest : public test::ReportTest {
 protected:
  EventListingTest() {
    open_tournament();
    make_tournament();
  }
  // A result of 1 means that a job was printed. The test with nothing to list makes the call
  // itself and expects 0.
  std::string listing(int n, bool fic) {
    return report([&] { EXPECT_EQ(print_event_listing(n, fic, test::start_on_fake), 1); });
  }
};

TEST_F(EventListingTest, EveryEventWithItsFicAndTheTotalLine) {
  const std::string text = listing(0, false);
  test::expect_golden_file("event_listing_all_generic.txt", text);
  EXPECT_EQ(count_of(text, "\n"), 66);
  const std::vector<std::string> lines = lines_of(text);
  const std::vector<std::string> want = {
      "  1  MS      Men's Singles              Open                          20    3  Not Drawn",
      "  2  MD      Men's Doubles              Open                           3    1  Not Drawn",
      "  3  BS14    Boys Singles               Under 14                       8    0  TA",
      "F 3          Plate Singles                                             4    0  FEED IN",
  };
  // The newlines on both sides force a match of the full line, so extra text at either end fails.
  for (const std::string& w : want) EXPECT_EQ(count_of(text, "\n" + w + "\n"), 1) << w;
  // 31 entries over the events; the tournament counts its distinct players.
  EXPECT_EQ(
      count_of(
          text,
          "\nTotal:     28 Players in Tournament                                   31 Entries\n"),
      1);
}

TEST_F(EventListingTest, OneEventOrItsFicAloneHaveNoTotalLine) {
  struct Case {
    int event;
    bool fic;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {3, false, {"  3  BS14"}},
      {3, true, {"F 3      "}},
      {1, false, {"  1  MS  "}},
  };
  for (const Case& c : cases) {
    const std::string text = listing(c.event, c.fic);
    std::vector<std::string> rows;
    // Keeps the event rows: they start with F or have a digit in the third column. The length is
    // tested first, which makes the indexing and the nine-character cut valid.
    for (const std::string& l : lines_of(text))
      if (l.size() > 9 && (l[0] == 'F' || (l[0] == ' ' && l[2] >= '0' && l[2] <= '9')))
        rows.push_back(l.substr(0, 9));
    EXPECT_EQ(rows, c.rows) << c.event << c.fic;
    EXPECT_EQ(count_of(text, "Total:"), 0);
    EXPECT_EQ(count_of(text, "Event Listing  Page   1"), 1);
  }
}

TEST_F(EventListingTest, EndlessPaperIsNotFilled) {
  // A page length of 0 turns off the fill, so 20 newlines are expected instead of 66.
  settings().event_list.papl = 0;
  const std::string text = listing(0, false);
  // Marg, two head lines and the rule line, four events, two total lines,
  // the footer and Marg again.
  EXPECT_EQ(count_of(text, "\n"), 4 + 4 + 4 + 2 + 2 + 4);
  EXPECT_EQ(count_of(text, "Total:"), 1);
}

TEST_F(EventListingTest, ATournamentWithoutEventsPrintsNothing) {
  tourn_clear_current();
  TournamentRecord r;
  r.number = 2;
  std::strcpy(r.title, "Empty");
  ASSERT_EQ(tourn_add(r), 2);
  ASSERT_TRUE(tourn_make_current(*tourn_get(2)));
  // Loads the events of the tournament just made current, in place of those the fixture left.
  ASSERT_TRUE(event_load_all());
  const std::string text =
      report([] { EXPECT_EQ(print_event_listing(0, false, test::start_on_fake), 0); });
  EXPECT_EQ(text, "");
  // The job was never started, as opposed to started and left empty.
  EXPECT_FALSE(log.finished);
}

TEST(ListingKindName, EveryStoredValue) {
  const char* want[] = {"Not Drawn", "TA", "FEED IN", "MASTERS", "COMPASS", "RR", "KEL"};
  for (int k = 0; k < 7; ++k) EXPECT_STREQ(listing_kind_name(k), want[k]) << k;
  // One past each end of the stored range 0 to 6.
  EXPECT_STREQ(listing_kind_name(7), "UNKNOWN");
  EXPECT_STREQ(listing_kind_name(-1), "UNKNOWN");
}

}  // namespace
}  // namespace kv
