// The sample data gives every report something real to print.
#include <gtest/gtest.h>

#include <string>

#include "data/data_files.h"
#include "data/draw_kind.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/next_match.h"
#include "match/advice_labels.h"
#include "match/score_sheet.h"
#include "print/entry_list.h"
#include "print/event_listing.h"
#include "print/report_fixture.h"
#include "print/report_sheet.h"
#include "print/result_report.h"
#include "shell/demo_data.h"

namespace kv {
namespace {

using test::count_of;

class DemoReportsTest : public test::ReportTest {
 protected:
  DemoReportsTest() {
    EXPECT_TRUE(make_demo_data(dir.str()).ok);
    set_data_dir(dir.str());
    EXPECT_TRUE(data_files_open());
    EXPECT_TRUE(tourn_make_current(*tourn_get(1)));
    EXPECT_TRUE(venue_open(1));
    EXPECT_TRUE(event_load_all());
  }
};

TEST_F(DemoReportsTest, EveryReportPrintsSomething) {
  const std::string entries =
      report([] { EXPECT_EQ(print_event_entries(0, test::start_on_fake), 1); });
  EXPECT_EQ(count_of(entries, "Entry List  Page   1"), 8);
  const std::string listing =
      report([] { EXPECT_EQ(print_event_listing(0, false, test::start_on_fake), 1); });
  EXPECT_EQ(count_of(listing, "Players in Tournament"), 1);
  // Two first rounds at two venues on the first day, a round robin group
  // of six matches at a third on the second.
  const std::string day1 =
      report([] { EXPECT_EQ(print_score_sheets(1, 0, test::start_on_fake), 1); });
  EXPECT_EQ(count_of(day1, "Matches scheduled for day 1"), 2);
  EXPECT_EQ(count_of(day1, " v "), 2 + 8);
  const std::string day2 =
      report([] { EXPECT_EQ(print_score_sheets(2, 0, test::start_on_fake), 1); });
  EXPECT_EQ(count_of(day2, "Matches scheduled for day 2"), 1);
  EXPECT_EQ(count_of(day2, " v "), 6);
  const std::string labels =
      report([] { EXPECT_GT(advice_labels("", "", false, test::start_on_fake), 20); });
  EXPECT_GT(count_of(labels, " Versus "), 20);
  // The women's doubles, played to the final, is the one decided draw: its
  // winners, runners-up, two semi-finalist and four quarter-finalist pairs.
  const std::string sheets =
      report([] { EXPECT_EQ(print_report_sheets(0, false, test::start_on_fake), 1); });
  EXPECT_EQ(count_of(sheets, "EVENT REPORT SHEET"), 1);
  EXPECT_NE(sheets.find("Women's Doubles"), std::string::npos);
  EXPECT_EQ(count_of(sheets, "Winner"), 1);
  EXPECT_EQ(count_of(sheets, "Runner-up"), 1);
  EXPECT_EQ(count_of(sheets, "Semi finalist"), 2);
  EXPECT_EQ(count_of(sheets, "Quarter finalist"), 4);
  // The same eight pairs in the result report, each with its path.
  const std::string results =
      report([] { EXPECT_EQ(print_event_results(0, false, test::start_on_fake), 1); });
  EXPECT_GE(count_of(results, "Event Result Report - Event:  4"), 1);
  EXPECT_EQ(count_of(results, "Opponents (* = Defeated by)"), 8);
  EXPECT_EQ(count_of(results, "   Final  "), 2);
}

// A round robin player's next match is a dated group match: the plate's
// players whose groups have none scheduled get no label, and the player
// screen's match list shows them no further match in the event.
TEST_F(DemoReportsTest, AGroupWithoutADatedMatchGivesNoNextMatch) {
  int unscheduled = 0;
  for (const IndexEntry& entry : player_index()) {
    const PlayerRecord* p = player_get(entry.number);
    ASSERT_NE(p, nullptr);
    const std::string name = std::string(p->sname) + " " + p->gname;
    if (name != "HENDERSON Henry" && name != "HUGHES David") continue;
    ++unscheduled;
    SCOPED_TRACE(name);
    LabelPair pair;
    EXPECT_FALSE(advice_label(entry.number, false, pair));
    bool in_groups = false;
    for (int n = 1; n <= kEventCount; ++n) {
      EventRecord e;
      e.number = static_cast<int16_t>(n);
      if (!event_get(e) || e.draw_kind != static_cast<int>(DrawKind::kRoundRobin)) continue;
      NextMatchItem item;
      if (!next_match_item(e, entry.number, item)) continue;
      in_groups = true;
      EXPECT_EQ(item.match, 0);
      EXPECT_EQ(item.date, 0);
    }
    EXPECT_TRUE(in_groups);
  }
  EXPECT_EQ(unscheduled, 2);
  // Every other player of the sample with a next match has a label pair.
  EXPECT_EQ(advice_labels("", "", false, test::start_on_fake), 92);
}

}  // namespace
}  // namespace kv
