// The order of play: the sample tournament's first day as a table of
// courts and times, matches following on a court without a time, a venue
// on its own, and the clashes marked by the checker's rule.
#include "logic/order_of_play.h"

#include <gtest/gtest.h>

#include "data/data_files.h"
#include "data/tourn_file.h"
#include "data/tourn_fixture.h"
#include "data/venue_file.h"
#include "shell/demo_data.h"
#include "support/sample.h"

namespace kv {
namespace {

class OrderOfPlayTest : public test::TournFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::make_sample(dir_.str()).ok);
    ASSERT_TRUE(data_files_open());
    make_current(1);
    ASSERT_TRUE(load_play_events(events_));
    first_ = tourn_working().start_date;
  }
  OrderOfPlay day(int n, int venue = 0) {
    const std::vector<PlayEvent> list = events_.list();
    return order_of_play(list, add_days(first_, n - 1), venue);
  }
  BracketMatch* match(int event, int number) {
    for (size_t i = 0; i < events_.records.size(); ++i) {
      if (events_.records[i].number != event) continue;
      for (BracketPart& p : events_.layouts[i].parts)
        for (BracketMatch& m : p.matches)
          if (m.number == number && !p.fic) return &m;
    }
    return nullptr;
  }
  PlayEvents events_;
  PackedDate first_ = 0;
};

TEST_F(OrderOfPlayTest, FirstDayOfTheSample) {
  const OrderOfPlay o = day(1);
  EXPECT_EQ(o.date, first_);
  // The women's first round (two matches) on the courts of venue 1 at
  // 9:00, the men's (eight) on the six courts of venue 3 from 13:00,
  // every 90 minutes.
  ASSERT_EQ(o.courts.size(), 8u);
  EXPECT_EQ(o.courts[0], (PlayCourt{1, 1}));
  EXPECT_EQ(o.courts[1], (PlayCourt{1, 2}));
  EXPECT_EQ(o.courts[2], (PlayCourt{3, 1}));
  EXPECT_EQ(o.courts.back(), (PlayCourt{3, 6}));
  EXPECT_EQ(o.times,
            (std::vector<PackedTime>{make_time(9, 0), make_time(13, 0), make_time(14, 30)}));
  EXPECT_EQ(o.matches.size(), 10u);
  int placed = 0;
  for (size_t t = 0; t < o.times.size(); ++t)
    for (size_t c = 0; c < o.courts.size(); ++c) {
      const std::vector<int>& cell = o.at(int(t), int(c));
      EXPECT_LE(cell.size(), 1u);
      for (int i : cell) {
        const PlayMatch& m = o.matches[size_t(i)];
        EXPECT_EQ(m.time, o.times[t]);
        EXPECT_EQ(m.venue, o.courts[c].venue);
        EXPECT_EQ(m.court, o.courts[c].court);
        EXPECT_EQ(m.round, 1);
        EXPECT_TRUE(m.event == 1 || m.event == 2) << m.event;
        EXPECT_FALSE(m.event_abbrev.empty());
        ++placed;
      }
    }
  EXPECT_EQ(placed, static_cast<int>(o.matches.size()));
  EXPECT_EQ(o.at(1, 2).size(), 1u);
  EXPECT_TRUE(o.at(0, 2).empty());
  EXPECT_TRUE(o.clashes.empty());
  // Venue 3 alone, and the second day's group at venue 2.
  const OrderOfPlay v3 = day(1, 3);
  ASSERT_EQ(v3.courts.size(), 6u);
  EXPECT_EQ(v3.times.front(), make_time(13, 0));
  for (const PlayMatch& m : v3.matches) EXPECT_EQ(m.venue, 3);
  const OrderOfPlay d2 = day(2);
  ASSERT_EQ(d2.courts.size(), 1u);
  EXPECT_EQ(d2.times.size(), 6u);
  for (const PlayMatch& m : d2.matches) EXPECT_TRUE(m.groups);
  EXPECT_TRUE(day(9).matches.empty());
}

TEST_F(OrderOfPlayTest, ClashesAreMarkedOnBothMatches) {
  OrderOfPlay o = day(1, 3);
  ASSERT_GE(o.matches.size(), 3u);
  const PlayMatch a = o.matches[0], b = o.matches[1], c = o.matches[2];
  // b onto a's court and time; c's first player into a match of event 2 at
  // c's time (at another venue: a player cannot be in two places).
  BracketMatch* mb = match(b.event, b.number);
  ASSERT_NE(mb, nullptr);
  mb->court = a.court;
  mb->time = a.time;
  BracketMatch* other = nullptr;
  for (int n = 1; n < 64 && other == nullptr; ++n) {
    BracketMatch* m = match(2, n);
    if (m != nullptr && m->date == c.date) other = m;
  }
  ASSERT_NE(other, nullptr);
  other->time = c.time;
  other->side[0] = c.side[0];
  o = day(1, 3);
  ASSERT_EQ(o.clashes.size(), 2u);
  EXPECT_EQ(o.clashes[0].kind, ClashKind::kCourt);
  EXPECT_EQ(o.clashes[1].kind, ClashKind::kPlayer);
  EXPECT_EQ(o.clashes[1].player, c.side[0].player);
  EXPECT_LT(o.clashes[1].match, 0);  // the match of event 2 is at venue 1, not shown
  int court_marked = 0, player_marked = 0;
  for (const PlayMatch& m : o.matches) {
    court_marked += m.court_clash;
    player_marked += m.player_clash;
  }
  EXPECT_EQ(court_marked, 2);
  EXPECT_EQ(player_marked, 1);
  // The two on one court share its cell.
  bool shared = false;
  for (const auto& row : o.cells)
    for (const std::vector<int>& cell : row) shared |= cell.size() == 2;
  EXPECT_TRUE(shared);
  // A played match clashes by court, never by player.
  other->played = true;
  o = day(1, 3);
  EXPECT_EQ(o.clashes.size(), 1u);
}

TEST_F(OrderOfPlayTest, MatchesWithoutATimeFollowOnTheirCourt) {
  OrderOfPlay o = day(1, 3);
  ASSERT_GE(o.matches.size(), 2u);
  const PlayMatch a = o.matches[0], b = o.matches[1];
  for (const PlayMatch& m : {b, a}) {
    BracketMatch* x = match(m.event, m.number);
    x->time = 0;
    x->court = 6;
  }
  o = day(1, 3);
  const size_t c6 = 5;
  ASSERT_EQ(o.courts[c6], (PlayCourt{3, 6}));
  ASSERT_EQ(o.followed[c6].size(), 2u);
  EXPECT_EQ(o.matches[size_t(o.followed[c6][0])].number, a.number);  // in match order
  EXPECT_EQ(o.matches[size_t(o.followed[c6][1])].number, b.number);
  for (size_t c = 0; c < c6; ++c) EXPECT_TRUE(o.followed[c].empty());
}

// A player's matches across the events: those played first, then by day
// and time, every one with the player on a side.
TEST_F(OrderOfPlayTest, APlayersMatchesInEveryEvent) {
  const std::vector<PlayEvent> list = events_.list();
  // A finalist of the women's doubles (event 4, played to its final).
  const BracketMatch* final = match(4, 1);
  ASSERT_NE(final, nullptr);
  ASSERT_TRUE(final->played);
  const int player = final->side[0].partner;
  ASSERT_GT(player, 0);
  const std::vector<PlayMatch> m = player_matches(list, player);
  ASSERT_GE(m.size(), 3u);
  bool in_final = false, later_unplayed = false;
  for (size_t i = 0; i < m.size(); ++i) {
    const PlayMatch& p = m[i];
    EXPECT_TRUE(p.side[0].player == player || p.side[0].partner == player ||
                p.side[1].player == player || p.side[1].partner == player);
    in_final |= p.event == 4 && p.number == 1;
    if (!p.played) later_unplayed = true;
    if (later_unplayed) {
      EXPECT_FALSE(p.played) << "a played match after an unplayed one";
    }
    if (i > 0 && !p.played && !m[i - 1].played && m[i - 1].date != 0 && p.date != 0) {
      EXPECT_LE(m[i - 1].date, p.date);
    }
  }
  EXPECT_TRUE(in_final);
  EXPECT_TRUE(player_matches(list, 0).empty());
  // A player of the first day's first match: it is among theirs.
  const OrderOfPlay o = day(1);
  const int first = o.matches[0].side[0].player;
  bool found = false;
  for (const PlayMatch& p : player_matches(list, first))
    found |= p.event == o.matches[0].event && p.number == o.matches[0].number;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kv
