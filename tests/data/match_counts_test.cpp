/*
 * Checks how the match counts of an event, its tournament and its venues move when a draw is
 * saved. One test hands a made-up change to the move functions, with no files involved. The
 * CountedSave tests run event_save_draw_counted over a small tournament with two venues and read
 * the counts back. The event is written first; the tournament and venue counts follow only when
 * that write succeeds, so a failed one must leave them all as they were.
 */
#include "data/match_counts.h"

#include <gtest/gtest.h>

#include "data/draw_node.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "tourn_fixture.h"

namespace kv {
namespace {

TEST(MatchCountChange, CountsGoFirstNeverBelowZeroThenCome) {
  MatchCountChange c;
  // The order is main matches, main unplayed, fic matches, fic unplayed. A tournament total takes
  // main and fic together, so 10 matches and 7 unplayed go, then 11 and 10 come.
  c.gone = {3, 2, 7, 5};
  c.come = {11, 10, 0, 0};
  c.venues_gone.matches[4] = 2;
  c.venues_gone.unplayed[4] = 2;
  c.venues_come.matches[4] = 1;
  struct Case {
    uint16_t matches, unplayed;
    uint16_t want_matches, want_unplayed;
  };
  // 100 - 10 + 11 = 101 and 50 - 7 + 10 = 53. From 4 and 1 the subtraction stops at 0, leaving
  // just what came, 11 and 10.
  const Case totals[] = {{100, 50, 101, 53}, {4, 1, 11, 10}, {0, 0, 11, 10}};
  for (const Case& t : totals) {
    uint16_t m = t.matches, u = t.unplayed;
    move_tourn_totals(c, m, u);
    EXPECT_EQ(m, t.want_matches) << t.matches;
    EXPECT_EQ(u, t.want_unplayed) << t.matches;
  }
  EventRecord e;
  e.main_matches = 3;
  e.main_unplayed = 1;  // short already: goes to 0, then 10 come
  e.fic_matches = 7;
  e.fic_unplayed = 5;
  move_event_counts(c, e);
  EXPECT_EQ(event_match_counts(e), (MatchCounts{11, 10, 0, 0}));
  // Two matches go and one comes: 1 stops at 0, then rises to 1. Applying the net change of -1
  // would give 0 instead.
  uint16_t vm = 1, vr = 1;
  move_venue_counts(c, 4, vm, vr);
  EXPECT_EQ(vm, 1);
  EXPECT_EQ(vr, 0);
}

class CountedSave : public test::TournFixture {
 protected:
  void SetUp() override {
    open_data();
    add_current(1);
    add_event(1, "S", "M");
    for (int v : {1, 2}) {
      VenueRecord r;
      r.number = static_cast<int16_t>(v);
      std::snprintf(r.name, sizeof r.name, "Courts %d", v);
      r.matches = 5;
      r.remaining = 3;
      ASSERT_EQ(venue_add(r), v);
    }
    tourn_working().matches = 10;
    tourn_working().unplayed = 4;
    ASSERT_TRUE(tourn_save_working());
  }

  // A tree of three nodes, its final allocated to venue 2.
  static DrawData tree() {
    std::vector<DrawNode> nodes(3);
    nodes[0].match = 1;
    nodes[0].venue = 2;
    DrawData d;
    d.main.resize(3 * kDrawNodeSize);
    EXPECT_TRUE(draw_nodes_encode(nodes, d.main));
    d.main_count = 3;
    d.draw_kind = 1;
    return d;
  }

  // The main count here has to agree with the three nodes tree() encodes, so change the two
  // together.
  static EventRecord drawn(EventRecord e) {
    e.status = kStatusDrawn;
    e.draw_kind = 1;
    e.draw_size = 2;
    e.main_count = 3;
    e.main_size = kDrawNodeSize;
    return e;
  }

  static MatchCountChange one_match_at_venue_2() {
    MatchCountChange c;
    c.come.main_matches = 1;
    c.come.main_unplayed = 1;
    c.venues_come.matches[2] = 1;
    c.venues_come.unplayed[2] = 1;
    return c;
  }

  static VenueRecord venue(int v) {
    VenueRecord r;
    r.number = static_cast<int16_t>(v);
    EXPECT_EQ(venue_get(r), v);
    return r;
  }
};

TEST_F(CountedSave, MovesTheEventTheTournamentAndTheVenuesOnceWritten) {
  EventRecord ev = drawn(event(1));
  ASSERT_TRUE(event_save_draw_counted(ev, tree(), one_match_at_venue_2()));
  EXPECT_EQ(ev.main_matches, 1);
  EXPECT_EQ(ev.main_unplayed, 1);
  EXPECT_EQ(event(1), ev);
  EXPECT_EQ(tourn_working().matches, 11);
  EXPECT_EQ(tourn_working().unplayed, 5);
  // The totals reached the tournament file with the event's stamp.
  EXPECT_EQ(u16(bytes_of("TOURN.DTA"), 16 + 78), 11);
  EXPECT_EQ(u16(bytes_of("TOURN.DTA"), 16 + 80), 5);
  EXPECT_EQ(venue(1).matches, 5);
  EXPECT_EQ(venue(2).matches, 6);
  EXPECT_EQ(venue(2).remaining, 4);
}

TEST_F(CountedSave, AFailedEventWriteMovesNothing) {
  const EventRecord before = event(1);
  EventRecord ev = drawn(before);
  // A successful save puts the new counts into ev itself, so this copy shows that a failed one
  // leaves the caller's record alone.
  const EventRecord asked = ev;
  fs_.fail_nth(FileOp::kWrite, 1, dos::kWriteFault, "E01.DTA");
  EXPECT_FALSE(event_save_draw_counted(ev, tree(), one_match_at_venue_2()));
  EXPECT_EQ(ev, asked);
  EXPECT_EQ(event(1), before);
  EXPECT_EQ(tourn_working().matches, 10);
  EXPECT_EQ(tourn_working().unplayed, 4);
  EXPECT_EQ(venue(2).matches, 5);
  EXPECT_EQ(venue(2).remaining, 3);
}

}  // namespace
}  // namespace kv
