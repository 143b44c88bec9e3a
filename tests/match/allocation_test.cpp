// Matches of TA and round robin events given venues, days, times and courts
// through the "Match Allocation" screen, with the venue counters following.
#include "match/allocation.h"

#include <gtest/gtest.h>

#include "data/check.h"
#include "data/draw_node.h"
#include "data/group_record.h"
#include "match/allocation_session.h"

namespace kv {
namespace {

using test::draw_bytes;
using test::packed;
using test::text_at;

// The stored node of a knockout draw.
DrawNode node_at(const std::vector<uint8_t>& draw, int index) {
  return draw_node_decode(
      ConstBytes(draw).subspan(size_t(index) * kDrawNodeSize).first<kDrawNodeSize>());
}

class AllocationTest : public test::AllocationSession {
 protected:
  // Event 1: eight entries in a TA draw (matches 1 to 7, 4 to 7 the first
  // round; match 7 is node 3, match 6 node 4). Event 2: six entries in two
  // round robin groups of three. Event 3: entries, not drawn.
  AllocationTest() {
    add_event(1, 8, "Open Singles");
    EXPECT_TRUE(test::draw_event(DrawKind::kTa, 1, 0));
    add_event(2, 6, "Round Robin Singles");
    EXPECT_TRUE(test::draw_event(DrawKind::kRoundRobin, 2, 3));
    add_event(3, 2, "Veterans");
    close_files();
  }
  // The names the session shows for the two places below a knockout node.
  static std::pair<std::string, std::string> ta_sides(int node) {
    const auto d = draw_bytes(1);
    auto name = [](int player) {
      const PlayerRecord* p = player_get(player);
      return p == nullptr ? std::string() : std::string(p->sname) + " " + p->gname;
    };
    return {name(node_at(d, 2 * node + 1).player), name(node_at(d, 2 * node + 2).player)};
  }
};

TEST_F(AllocationTest, EventFieldRefusals) {
  open_allocation();
  keys.then([] {
    EXPECT_EQ(text_at(6, 1, 16), "Match Allocation");
    EXPECT_EQ(text_at(39, 11, 5), "Court");
    EXPECT_TRUE(barred(13, 6));
  });
  const std::pair<const char*, const char*> refusals[] = {
      {"3\r", "Event has not been drawn"},       {"F1\r", "Event has no FIC"},
      {"65\r", "Invalid event number (1 - 64)"}, {"9\r", "No such Event"},
      {"F\r", "Invalid event number (1 - 64)"},
  };
  for (auto [typed, message] : refusals) {
    keys.type(typed);
    expect_message(message);
    keys.then([] {
      EXPECT_TRUE(barred(13, 6));
      EXPECT_EQ(text_at(49, 6, 5), "     ");
    });
  }
  // F2 lists the drawn events only.
  keys.key(key::F2).then([] {
    EXPECT_EQ(row_at(16, 10, 48), "  1 A  Open Singles                 7");
    EXPECT_EQ(row_at(16, 11, 48), "  2 R  Round Robin Singles          6");
    EXPECT_EQ(row_at(16, 12, 48), "");
  });
  keys.key(key::Down).key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 6, 3), "  2");
    EXPECT_EQ(row_at(21, 6, 25), "Round Robin Singles");
    EXPECT_EQ(text_at(49, 6, 5), "Group");
    EXPECT_TRUE(barred(13, 7));
  });
  keys.key(key::Esc).then([] {
    EXPECT_TRUE(barred(13, 6));
    EXPECT_EQ(text_at(49, 6, 5), "     ");
    EXPECT_EQ(row_at(21, 6, 25), "");
  });
  keys.key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

TEST_F(AllocationTest, KnockoutMatchesAllocatedMovedAndCleared) {
  std::pair<std::string, std::string> sides7;
  keys.then([&] { sides7 = ta_sides(3); });
  open_allocation();
  keys.type("1\r").then([] {
    EXPECT_EQ(text_at(13, 6, 3), "  1");
    EXPECT_EQ(row_at(21, 6, 25), "Open Singles");
    EXPECT_EQ(text_at(49, 6, 5), "Round");
    EXPECT_TRUE(barred(13, 7));
  });
  for (const char* bad : {"8\r", "0\r"}) {
    keys.type(bad);
    expect_message("Invalid Match number");
  }
  keys.type("7\r").then([&] {
    EXPECT_EQ(text_at(50, 7, 3), "  1");
    EXPECT_EQ(row_at(14, 13, 33), sides7.first);
    EXPECT_EQ(row_at(14, 16, 33), sides7.second);
    EXPECT_FALSE(sides7.first.empty());
    EXPECT_TRUE(barred(13, 9));
  });
  keys.type("9\r");
  expect_message("No such Venue");
  keys.type("41\r");
  expect_message("Invalid Venue number (1 - 40)");
  keys.then([] {
    EXPECT_TRUE(barred(13, 9));
    EXPECT_EQ(text_at(13, 9, 2), "  ");
  });
  keys.type("2\r").then([] {
    EXPECT_EQ(row_at(21, 9, 25), "Central Courts");
    EXPECT_TRUE(barred(13, 11));
  });
  keys.type("0900\r");
  // Day 100 is refused; day 3 of a tournament from Saturday 10-01-26.
  keys.type("100\r");
  expect_message("Field invalid or not complete");
  keys.type("3\r").then([] {
    EXPECT_EQ(text_at(24, 11, 3), "Mon");
    EXPECT_EQ(text_at(29, 11, 8), "12-01-26");
    EXPECT_TRUE(barred(45, 11));
  });
  keys.type("4\r").key(key::Esc).then([] {
    // Stored at once: the node in the event file, the venue's counters.
    const DrawNode n = node_at(draw_bytes(1), 3);
    EXPECT_EQ(n.match, 7);
    EXPECT_EQ(n.venue, 2);
    EXPECT_EQ(n.time, make_time(9, 0));
    EXPECT_EQ(n.date, packed(12, 1, 26));
    EXPECT_EQ(n.court, 4);
    EXPECT_EQ(venue_counts(2), (std::pair{1, 1}));
    EXPECT_TRUE(barred(13, 7));
    EXPECT_EQ(text_at(13, 7, 3), "   ");
    EXPECT_EQ(row_at(14, 13, 33), "");
    EXPECT_EQ(text_at(29, 11, 8), "        ");
  });

  // The next match without values is offered the carried ones.
  keys.type("6\r").then([] {
    EXPECT_EQ(text_at(13, 9, 2), " 2");
    EXPECT_EQ(row_at(21, 9, 25), "Central Courts");
    EXPECT_EQ(text_at(13, 11, 5), "09:00");
    EXPECT_EQ(text_at(24, 11, 3), "Mon");
    EXPECT_EQ(text_at(29, 11, 8), "12-01-26");
    EXPECT_EQ(text_at(45, 11, 2), "  ");
  });
  keys.key(key::Esc).then([] {
    const DrawNode n = node_at(draw_bytes(1), 4);
    EXPECT_EQ(n.match, 6);
    EXPECT_EQ(n.venue, 2);
    EXPECT_EQ(n.date, packed(12, 1, 26));
    EXPECT_EQ(n.court, 0);
    EXPECT_EQ(venue_counts(2), (std::pair{2, 2}));
  });

  // Moving match 7 to venue 5 moves its counts from venue 2.
  keys.type("7\r").then([] { EXPECT_EQ(text_at(45, 11, 2), " 4"); });
  keys.type("5\r").key(key::Esc).then([] {
    EXPECT_EQ(node_at(draw_bytes(1), 3).venue, 5);
    EXPECT_EQ(venue_counts(2), (std::pair{1, 1}));
    EXPECT_EQ(venue_counts(5), (std::pair{1, 1}));
  });

  // Enter on the empty field lists what is still to schedule, F2 all, from
  // the highest number down; the list opens on the last match.
  keys.key(key::Enter).then([] {
    EXPECT_EQ(text_at(15, 9, 49), " # Rnd        Venue                 Date    Time ");
    EXPECT_EQ(row_at(15, 10, 50), "  5 1");
    EXPECT_EQ(row_at(15, 11, 50), "  4 1");
    EXPECT_EQ(row_at(15, 12, 50), "  3 2");
    EXPECT_EQ(row_at(15, 14, 50), "  1 3");
    EXPECT_EQ(row_at(15, 15, 50), "");
  });
  keys.key(key::Esc).key(key::F2).then([] {
    EXPECT_EQ(row_at(15, 10, 50), "  7 1  Riverside                 12-01-26 09:00");
    EXPECT_EQ(row_at(15, 11, 50), "  6 1  Central Courts            12-01-26 09:00");
    EXPECT_EQ(row_at(15, 16, 50), "  1 3");
    EXPECT_EQ(attr_at(17, 10), settings().csrbar);
  });
  // Choosing from the list opens the match; it is offered the venue carried
  // from match 7 (opening an allocated match dropped the day and time).
  keys.key(key::Down).key(key::Down).key(key::Enter).then([] {
    EXPECT_EQ(text_at(13, 7, 3), "  5");
    EXPECT_EQ(text_at(13, 9, 2), " 5");
    EXPECT_EQ(text_at(13, 11, 5), "     ");
    EXPECT_TRUE(barred(13, 9));
  });
  keys.key(key::Esc).then([] { EXPECT_EQ(venue_counts(5), (std::pair{2, 2})); });

  // Del clears the field under the cursor; the court refuses it.
  keys.type("6\r").key(key::Del).then([] { EXPECT_EQ(row_at(21, 9, 25), ""); });
  keys.key(key::Tab).key(key::Tab).key(key::Tab).key(key::Del);
  expect_message("Invalid key for this field");
  keys.key(key::Esc).then([] {
    EXPECT_EQ(node_at(draw_bytes(1), 4).venue, 0);
    EXPECT_EQ(node_at(draw_bytes(1), 4).time, make_time(9, 0));
    EXPECT_EQ(venue_counts(2), (std::pair{0, 0}));
  });
  // Match 6 had values of its own, so nothing is carried to match 4. Del
  // on its day drops the carried day: match 3 is offered venue and time.
  keys.type("4\r").then([] {
    EXPECT_EQ(text_at(13, 9, 2), "  ");
    EXPECT_EQ(text_at(13, 11, 5), "     ");
  });
  keys.type("2\r1000\r2\r").key(key::ShiftTab).then([] {
    EXPECT_EQ(text_at(24, 11, 3), "Sun");
    EXPECT_TRUE(barred(24, 11));
  });
  keys.key(key::Del).then([] { EXPECT_EQ(text_at(29, 11, 8), "        "); });
  keys.key(key::Esc).type("3\r").then([] {
    EXPECT_EQ(text_at(50, 7, 3), "  2");
    EXPECT_EQ(text_at(13, 9, 2), " 2");
    EXPECT_EQ(text_at(13, 11, 5), "10:00");
    EXPECT_EQ(text_at(24, 11, 3), "   ");
  });
  keys.key(key::Esc).then([] { EXPECT_EQ(venue_counts(2), (std::pair{2, 2})); });
  // Ctrl-F10 clears venue, time and day, keeps the court, and drops every
  // carried value.
  keys.type("7\r").key(key::CtrlF10).then([] {
    EXPECT_EQ(text_at(13, 9, 2), "  ");
    EXPECT_EQ(text_at(13, 11, 5), "     ");
    EXPECT_EQ(text_at(24, 11, 3), "   ");
    EXPECT_EQ(text_at(45, 11, 2), " 4");
  });
  keys.key(key::Esc).then([] {
    const DrawNode n = node_at(draw_bytes(1), 3);
    EXPECT_EQ(n.venue, 0);
    EXPECT_EQ(n.date, 0);
    EXPECT_EQ(n.time, 0);
    EXPECT_EQ(n.court, 4);
    EXPECT_EQ(venue_counts(5), (std::pair{1, 1}));
  });
  keys.type("2\r").then([] { EXPECT_EQ(text_at(13, 9, 2), "  "); });
  keys.type("2\r1000\r").key(key::CtrlF10).key(key::Esc).then([] {
    EXPECT_EQ(node_at(draw_bytes(1), 2).venue, 0);
    EXPECT_EQ(venue_counts(2), (std::pair{2, 2}));
  });
  keys.type("1\r").then([] { EXPECT_EQ(text_at(13, 11, 5), "     "); });
  keys.type("5\r1300\r1\r").key(key::Esc);
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);

  // Over a restart the draw holds every match as stored, and the screen
  // shows it.
  const auto d = draw_bytes(1);
  EXPECT_EQ(node_at(d, 0).venue, 5);
  EXPECT_EQ(node_at(d, 0).time, make_time(13, 0));
  EXPECT_EQ(node_at(d, 0).date, packed(10, 1, 26));
  EXPECT_EQ(node_at(d, 1).venue, 2);
  EXPECT_EQ(node_at(d, 1).time, make_time(10, 0));
  EXPECT_EQ(node_at(d, 1).date, 0);
  EXPECT_EQ(node_at(d, 6).venue, 2);
  EXPECT_EQ(venue_counts(2), (std::pair{2, 2}));
  EXPECT_EQ(venue_counts(5), (std::pair{2, 2}));
  keys.events.clear();
  open_allocation();
  keys.type("1\r1\r").then([] {
    EXPECT_EQ(text_at(50, 7, 3), "  3");
    EXPECT_EQ(row_at(21, 9, 25), "Riverside");
    EXPECT_EQ(text_at(13, 11, 5), "13:00");
    EXPECT_EQ(text_at(24, 11, 3), "Sat");
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

// The stored group of a round robin draw.
GroupRecord group_at(const std::vector<uint8_t>& draw, int index) {
  return group_record_decode(
      ConstBytes(draw).subspan(size_t(index) * kGroupRecordSize).first<kGroupRecordSize>());
}

TEST_F(AllocationTest, RoundRobinMatchesAllocatedMovedAndCleared) {
  std::string a, b;
  keys.then([&] {
    // Event match 4 is group 2's first match.
    const GroupRecord g = group_at(draw_bytes(2), 1);
    ASSERT_EQ(g.match[0].event_match, 4);
    a = std::string(player_get(g.slots[g.match[0].slot_a - 1].player)->sname) + " Sam";
    b = std::string(player_get(g.slots[g.match[0].slot_b - 1].player)->sname) + " Sam";
  });
  open_allocation();
  keys.type("2\r").then([] { EXPECT_EQ(text_at(49, 6, 5), "Group"); });
  keys.type("7\r");
  expect_message("Invalid Match number");
  keys.key(key::F2).then([] {
    EXPECT_EQ(row_at(15, 9, 50), " #  Grp        Venue                 Date    Time");
    EXPECT_EQ(row_at(15, 10, 50), "  1   1");
    EXPECT_EQ(row_at(15, 13, 50), "  4   2");
    EXPECT_EQ(row_at(15, 15, 50), "  6   2");
  });
  keys.key(key::Down).key(key::Down).key(key::Down).key(key::Enter).then([&] {
    EXPECT_EQ(text_at(13, 7, 3), "  4");
    EXPECT_EQ(text_at(50, 7, 3), "  2");
    EXPECT_EQ(row_at(14, 13, 33), a);
    EXPECT_EQ(row_at(14, 16, 33), b);
  });
  keys.type("5\r1830\r7\r12\r").key(key::Esc).then([] {
    const MatchRecord m = group_at(draw_bytes(2), 1).match[0];
    EXPECT_EQ(m.venue, 5);
    EXPECT_EQ(m.time, make_time(18, 30));
    EXPECT_EQ(m.day, packed(16, 1, 26));
    EXPECT_EQ(m.court, 12);
    EXPECT_EQ(venue_counts(5), (std::pair{1, 1}));
  });
  // Match 1 is offered all three; Enter on the empty field then lists the
  // four matches still to schedule, in group order.
  keys.type("1\r").then([] {
    EXPECT_EQ(text_at(13, 9, 2), " 5");
    EXPECT_EQ(text_at(13, 11, 5), "18:30");
    EXPECT_EQ(text_at(24, 11, 3), "Fri");
  });
  keys.type("2\r").key(key::Esc).then([] {
    EXPECT_EQ(group_at(draw_bytes(2), 0).match[0].venue, 2);
    EXPECT_EQ(venue_counts(2), (std::pair{1, 1}));
  });
  keys.key(key::Enter).then([] {
    EXPECT_EQ(row_at(15, 10, 50), "  2   1");
    EXPECT_EQ(row_at(15, 13, 50), "  6   2");
    EXPECT_EQ(row_at(15, 14, 50), "");
  });
  // Moved from venue 5 to venue 2, then cleared.
  keys.key(key::Esc).type("4\r2\r").key(key::Esc).then([] {
    EXPECT_EQ(venue_counts(5), (std::pair{0, 0}));
    EXPECT_EQ(venue_counts(2), (std::pair{2, 2}));
  });
  keys.type("1\r").key(key::CtrlF10).key(key::Esc).then([] {
    const MatchRecord m = group_at(draw_bytes(2), 0).match[0];
    EXPECT_EQ(m.venue, 0);
    EXPECT_EQ(m.day, 0);
    EXPECT_EQ(venue_counts(2), (std::pair{1, 1}));
  });
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

// A venue that holds a match is not deleted; once the match is moved away
// it is.
TEST_F(AllocationTest, VenueHoldingMatchesIsNotDeleted) {
  open_allocation();
  keys.type("1\r7\r2\r").key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  keys.key(key::Home).key(key::Down).key(key::Down).key(key::Enter);
  keys.type("2\r").then([] {
    EXPECT_EQ(text_at(13, 17, 5), "    1");
    EXPECT_EQ(text_at(13, 18, 5), "    1");
  });
  keys.key(key::CtrlF10);
  expect_message("Matches are Scheduled");
  keys.key(key::Esc).key(key::Esc).then([] { EXPECT_EQ(venue_counts(2), (std::pair{1, 1})); });
  keys.key(key::Home);
  for (int i = 0; i < 5; ++i) keys.key(key::Down);
  keys.key(key::Enter).type("1\r7\r0\r").key(key::Esc).key(key::Esc).key(key::Esc);
  keys.key(key::Home).key(key::Down).key(key::Down).key(key::Enter);
  keys.type("2\r").key(key::CtrlF10).type("Y").then([] {
    EXPECT_EQ(u16(venues(), test::venue_slot(2)), 0);
  });
  keys.key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
}

// Two matches on one court at the same day and time, and a player due in
// two matches at once, are warnings of the data check: the folder is sound.
TEST_F(AllocationTest, ScheduleClashesAreWarnings) {
  open_allocation();
  keys.type("1\r7\r2\r0900\r1\r3\r").key(key::Esc);
  // Each clash is named when it is stored; K keeps it.
  keys.type("6\r\r\r\r3\r").key(key::Esc);
  expect_on_screen("Court 3 is taken by match 7 of event 1; Keep or Change (K/C) ?");
  keys.type("k");
  keys.type("5\r\r\r\r4\r").key(key::Esc).then([] {
    EXPECT_FALSE(test::screen_contains("(K/C)"));  // court 4 is free
  });
  keys.key(key::Esc);
  // Round robin matches 1 and 2 share a player: courts 1 and 2 at 09:00.
  keys.type("2\r1\r5\r0900\r1\r1\r").key(key::Esc);
  keys.type("2\r\r\r\r2\r").key(key::Esc);
  expect_on_screen("is also due in match 1 of event 2; Keep or Change (K/C) ?");
  keys.type("k");
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);

  const CheckResult r = check_data_folder(dir.str());
  EXPECT_TRUE(r.sound());
  std::vector<std::string> warnings;
  for (const CheckFinding& f : r.findings)
    if (f.severity == CheckSeverity::kWarning) warnings.push_back(check_finding_line(f));
  const GroupRecord g = group_at(draw_bytes(2), 0);
  const int shared = g.slots[size_t(g.match[1].slot_a - 1)].player;
  ASSERT_EQ(g.match[0].slot_b, g.match[1].slot_a);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "T01/E01.DTA node 4: warning: match 6 is on court 3 of venue 2 at the same day "
                "and time as match 7 of event 1",
                "T01/E02.DTA group 1 match 2: warning: player " + std::to_string(shared) +
                    " is due in match 2 and in match 1 of event 2 at the same day and time",
            }));
}

TEST_F(AllocationTest, AClashCanBeChangedBeforeItIsStored) {
  open_allocation();
  keys.type("1\r7\r2\r0900\r1\r3\r").key(key::Esc);
  // Match 6 on the same court at the same time: C goes back to its fields.
  keys.type("6\r\r\r\r3\r").key(key::Esc);
  expect_on_screen("Court 3 is taken by match 7 of event 1; Keep or Change (K/C) ?");
  keys.type("c").then([] {
    EXPECT_FALSE(test::screen_contains("(K/C)"));
    EXPECT_EQ(node_at(draw_bytes(1), 4).court, 0);  // nothing stored yet
  });
  // Court 5 is free: stored without a question.
  keys.key(key::End).type("5\r").key(key::Esc).then([] {
    EXPECT_FALSE(test::screen_contains("(K/C)"));
    EXPECT_EQ(node_at(draw_bytes(1), 4).court, 5);
  });
  // Esc at the question is Change too.
  keys.type("6\r").key(key::End).type("3\r").key(key::Esc);
  expect_on_screen("Court 3 is taken by match 7 of event 1; Keep or Change (K/C) ?");
  keys.key(key::Esc).key(key::End).type("6\r").key(key::Esc);
  keys.key(key::Esc).key(key::Esc).key(key::Esc);
  quit();
  EXPECT_EQ(run_kv(), 0);
  EXPECT_EQ(node_at(draw_bytes(1), 4).court, 6);
  for (const CheckFinding& f : check_data_folder(dir.str()).findings)
    EXPECT_NE(f.severity, CheckSeverity::kWarning) << check_finding_line(f);
}

}  // namespace
}  // namespace kv
