// The next-match finder: a player followed through the results entered so
// far, into the FIC and through Compass sections, and a round robin
// player's earliest scheduled group match.
#include "logic/next_match.h"

#include <gtest/gtest.h>

#include "match/result_support.h"

namespace kv {
namespace {

using test::DrawPlan;
using test::sets;

class NextMatchTest : public test::ResultFixture {
 protected:
  DrawNode main_node(int i) { return loaded_draw().main[size_t(i)]; }
  NextMatch next(int player) {
    EventRecord e;
    DrawData d;
    (void)loaded(e, d);
    NextMatch n;
    EXPECT_TRUE(find_next_match(e, d, player, n)) << "player " << player;
    return n;
  }
  void play(const MatchKey& k, int winner) {
    ASSERT_EQ(enter(k, winner, sets({{6, 1}, {6, 1}})).answer, ResultAnswer::kStored);
  }
};

TEST_F(NextMatchTest, KnockoutPlayerThroughTheRounds) {
  make_drawn_event({"TA 8", DrawKind::kTa, 8, 0, false, false, 0});
  const int a = main_node(7).player;  // line 1, match 7 at node 3
  const int b = main_node(8).player;
  NextMatch n = next(a);
  EXPECT_EQ(n.match, 7);
  EXPECT_EQ(n.round, 1);
  EXPECT_EQ(n.opponent.player, b);
  EXPECT_EQ(n.venue, 1);  // every third match from 1 is at venue 1
  play({false, 7}, 0);
  n = next(a);
  EXPECT_EQ(n.match, 3);
  EXPECT_EQ(n.round, 2);
  EXPECT_EQ(n.opponent.player, 0);  // match 6 is still to be played
  n = next(b);
  EXPECT_EQ(n.match, 0);  // out, and no FIC
  NextMatch none;
  EventRecord e;
  DrawData d;
  (void)loaded(e, d);
  EXPECT_FALSE(find_next_match(e, d, 999, none));
}

TEST_F(NextMatchTest, LoserGoesOnInTheFic) {
  make_drawn_event({"TA 32 FIC", DrawKind::kTa, 32, 0, true, false, 0});
  const int loser = main_node(31).player;  // main node 15 is match 31
  play({false, 31}, 1);
  const NextMatch n = next(loser);
  EXPECT_EQ(n.event, 1 + kFicEventFlag);
  EXPECT_EQ(n.match, loaded_draw().fic[15].match);
  EXPECT_EQ(n.opponent.player, 0);
  EXPECT_EQ(n.opponent_waits, loser_placeholder(30));
  NextMatchItem item;
  ASSERT_TRUE(next_match_item(event(1), loser, item));
  EXPECT_EQ(item.event, 1 + kFicEventFlag);
  EXPECT_EQ(item.match, n.match);
}

TEST_F(NextMatchTest, CompassLoserPlaysOnInTheSection) {
  make_drawn_event({"Compass 16", DrawKind::kCompass, 16, 0, false, false, 0});
  const int loser = main_node(15).player;
  const int slot = main_node(7).link;
  play({false, main_node(7).match}, 1);
  const NextMatch n = next(loser);
  const Draw m = loaded_draw();
  const int first = m.tree_first[size_t(slot)];
  EXPECT_EQ(n.match, m.main[size_t(first + (slot - first - 1) / 2)].match);
  EXPECT_GT(n.match, 0);
}

TEST_F(NextMatchTest, GroupPlayerGetsTheEarliestScheduledMatch) {
  make_drawn_event({"RR 4", DrawKind::kRoundRobin, 4, 4, false, false, 0});
  EventRecord e;
  DrawData d;
  Draw m = loaded(e, d);
  GroupRecord& g = m.group[0];
  const int player = g.slots[0].player;  // slot 1 plays matches 1, 3 and 5
  // None scheduled: no next match (the group is found, its number kept).
  NextMatch n = next(player);
  EXPECT_EQ(n.match, 0);
  EXPECT_EQ(n.round, 1);
  EXPECT_EQ(n.date, 0);
  // An undated match never wins over a dated one, whatever its place.
  g.match[2].day = test::date(3, 1, 99);
  g.match[4].day = test::date(2, 1, 99);
  g.match[4].time = 0x0900;
  draw_encode(m, d);
  ASSERT_TRUE(event_save_draw(e, d));
  n = next(player);
  EXPECT_EQ(n.match, 5);
  EXPECT_EQ(n.round, 1);
  EXPECT_EQ(n.opponent.player, g.slots[3].player);
  // On the same day the earlier time; a played match is passed over.
  g.match[2].day = test::date(2, 1, 99);
  g.match[2].time = 0x0800;
  draw_encode(m, d);
  ASSERT_TRUE(event_save_draw(e, d));
  EXPECT_EQ(next(player).match, 3);
  g.match[2].winner = 1;
  draw_encode(m, d);
  ASSERT_TRUE(event_save_draw(e, d));
  EXPECT_EQ(next(player).match, 5);
}

}  // namespace
}  // namespace kv
