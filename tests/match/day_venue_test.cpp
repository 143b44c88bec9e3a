// The day and venue fields the Order of Play and the Score Sheets share:
// what they take and refuse, as a table of what is typed, and two choices
// on one screen keeping apart.
#include "match/day_venue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/keys.h"
#include "print/report_fixture.h"
#include "ui/screen.h"

namespace kv {
namespace {

// Records the message row at every beep.
class MessageTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  void bell() override {
    HeadlessTerminal::bell();
    if (window_depth() > 0) messages.push_back(test::row_text(13));
  }
  std::vector<std::string> messages;
};

class DayVenueTest : public test::ReportTest {
 protected:
  DayVenueTest() {
    set_host(Host{&keys, &clock, &random});
    open_tournament();  // starts on Sat 10-01-26
    VenueRecord v;
    v.number = 2;
    std::strcpy(v.name, "Riverside");
    std::strcpy(v.abbrev, "RS");
    EXPECT_EQ(venue_add(v), 2);
    clear_screen(0x17);
  }
  ~DayVenueTest() override { EXPECT_EQ(keys.pending_checks(), 0); }
  MessageTerminal keys{clock};
};

constexpr DayVenueSpots kSpots{9, 5, 13, 17, 39, 5, 43};

TEST_F(DayVenueTest, WhatTheFieldsTakeAndRefuse) {
  struct Case {
    const char* what;
    std::string typed;  // ends with the Enter that takes the venue, or Esc
    bool chosen;
    int day, venue;
    const char* message;  // shown on the way ("" for none)
    const char* shown;    // the weekday, date and venue name
  };
  const Case cases[] = {
      {"day 1, every venue", "1\r\r", true, 1, 0, "", "Sat 10-01-26  ** ALL VENUES **"},
      {"0 for every venue", "3\r0\r", true, 3, 0, "", "Mon 12-01-26  ** ALL VENUES **"},
      {"a stored venue", "2\r2\r", true, 2, 2, "", "Sun 11-01-26  Riverside"},
      {"day 0 refused", "0\r\x1b", false, 0, 0, "Field invalid or not complete", ""},
      {"a third digit is not taken", "100\r\x1b", false, 10, 0, "",
       "Mon 19-01-26  ** ALL VENUES **"},
      {"a venue beyond the last", "1\r41\r\x1b", false, 1, 0, "Invalid Venue number (1 - 40)",
       "Sat 10-01-26  ** ALL VENUES **"},
      {"a venue not stored is not taken", "1\r5\r\x1b", false, 1, 0, "",
       "Sat 10-01-26  ** ALL VENUES **"},
      {"Esc before the venue", "1\r\x1b", false, 1, 0, "", "Sat 10-01-26  ** ALL VENUES **"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.messages.clear();
    DayVenueChoice choice(kSpots);
    keys.type(c.typed);
    EXPECT_EQ(choice.select(), c.chosen);
    EXPECT_EQ(choice.day(), c.day);
    EXPECT_EQ(choice.venue(), c.venue);
    if (c.message[0] != '\0') {
      ASSERT_FALSE(keys.messages.empty());
      EXPECT_NE(keys.messages[0].find(c.message), std::string::npos) << keys.messages[0];
    }
    if (c.shown[0] != '\0') {
      choice.show();
      const std::string line =
          test::text_at(13, 5, 12) + "  " + test::text_at(43, 5, 25).substr(0, 16);
      EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), c.shown);
    }
    while (!keys.script_done()) (void)get_key();
  }
}

TEST_F(DayVenueTest, TheDateFollowsTheTournamentsFirstDay) {
  DayVenueChoice choice(kSpots);
  EXPECT_EQ(choice.date(), 0);
  ASSERT_TRUE(choice.take_day(3));
  EXPECT_EQ(choice.date(), make_date(26, 1, 12));
  choice.clear();
  EXPECT_EQ(choice.day(), 0);
  EXPECT_EQ(choice.date(), 0);
  // Without a first day there is no day to count from.
  tourn_working().start_date = 0;
  EXPECT_FALSE(choice.take_day(1));
  EXPECT_EQ(choice.day(), 0);
  EXPECT_EQ(choice.date(), 0);
}

// Two choices on one screen: each field's handler works on its own.
TEST_F(DayVenueTest, TwoChoicesKeepApart) {
  DayVenueChoice first(kSpots);
  DayVenueChoice second({13, 8, 20, 25, 13, 10, 20});
  keys.type("2\r2\r");
  ASSERT_TRUE(second.select());
  keys.type("3\r\r");
  ASSERT_TRUE(first.select());
  EXPECT_EQ(first.day(), 3);
  EXPECT_EQ(first.venue(), 0);
  EXPECT_EQ(second.day(), 2);
  EXPECT_EQ(second.venue(), 2);
}

}  // namespace
}  // namespace kv
