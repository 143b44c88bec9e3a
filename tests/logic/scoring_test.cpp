// Round robin standings: the figures counted from the results and the
// ranking by the scoring method, with tie marks.
#include "logic/scoring.h"

#include <gtest/gtest.h>

#include <string>

#include "data/group_schedule.h"
#include "match/result_support.h"

namespace kv {
namespace {

using test::sets;

// A group of n players (player number 10 + slot) laid out by the schedule.
GroupRecord group_of(int n) {
  GroupRecord g;
  g.number = 1;
  g.players = static_cast<int16_t>(n);
  for (int s = 0; s < n; ++s) g.slots[size_t(s)].player = static_cast<int16_t>(11 + s);
  const auto schedule = group_schedule(n);
  g.matches = static_cast<int16_t>(schedule.size());
  for (size_t m = 0; m < schedule.size(); ++m)
    g.match[m] = {schedule[m].a, schedule[m].b, static_cast<uint8_t>(m + 1), 0,
                  static_cast<int16_t>(m + 1)};
  return g;
}

// Slot `winner` beat slot `loser` with result r.
void beat(GroupRecord& g, int winner, int loser, const MatchResult& r) {
  for (int m = 0; m < g.matches; ++m) {
    MatchRecord& mr = g.match[size_t(m)];
    if ((mr.slot_a == winner && mr.slot_b == loser) ||
        (mr.slot_a == loser && mr.slot_b == winner)) {
      mr.winner = static_cast<uint8_t>(winner);
      mr.result = r;
      mr.flags = kMatchPlayed;
      return;
    }
  }
  ADD_FAILURE() << "no match " << winner << "-" << loser;
}

// The ranking as "slot mark" words, e.g. "1 2* 3*".
std::string ranking(const GroupRecord& g, uint32_t method) {
  std::vector<StandingRow> rows;
  const int played = standings(rows, g, method, {});
  std::string out;
  for (int i = 0; i < played; ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(rows[size_t(i)].slot);
    if (rows[size_t(i)].tie_mark != 0) out += rows[size_t(i)].tie_mark;
  }
  return out;
}

// Slots 1 and 2 end equal in set difference (2) and share of sets (4 of
// 6); 1 beat 2, but 2 won more games (37 of 57 against 32).
GroupRecord pair_tied_on_sets() {
  GroupRecord g = group_of(3);
  beat(g, 1, 2, sets({{7, 6}, {6, 7}, {7, 6}}));
  beat(g, 1, 3, sets({{6, 0}, {0, 6}, {6, 0}}));
  beat(g, 2, 3, sets({{6, 0}, {6, 0}, {6, 0}}));
  return g;
}

TEST(Standings, FiguresOfEachPlayer) {
  const GroupRecord g = pair_tied_on_sets();
  std::vector<StandingRow> rows;
  ASSERT_EQ(standings(rows, g, 1234, {}), 3);
  ASSERT_EQ(rows.size(), 3u);
  const StandingRow& first = rows[0];
  EXPECT_EQ(first.slot, 1);
  EXPECT_EQ(first.player, 11);
  EXPECT_EQ(first.matches_played, 2);
  EXPECT_EQ(first.matches_won, 2);
  EXPECT_EQ(first.sets_played, 6);
  EXPECT_EQ(first.sets_won, 4);
  EXPECT_EQ(first.games_played, 57);
  EXPECT_EQ(first.games_won, 32);
  const StandingRow& third = rows[2];
  EXPECT_EQ(third.slot, 3);
  EXPECT_EQ(third.matches_won, 0);
  EXPECT_EQ(third.sets_won, 1);
  EXPECT_EQ(third.games_won, 6);
}

struct RankCase {
  uint32_t method;
  const char* ranking;
};

TEST(Standings, TwoTiedOnSetsBySchemes) {
  const GroupRecord g = pair_tied_on_sets();
  // clang-format off
  const RankCase cases[] = {
      {1234, "1 2 3"},    // their own match
      {134,  "2 1 3"},    // games
      {13,   "1* 2* 3"},  // nothing left to part them
      {1,    "1* 2* 3"},
      {5,    "2 1 3"},
      {6,    "2 1 3"},
      {19,   "1* 2* 3"},  // 9 is no criterion
      {0,    "1 2 3"},    // no criteria: slot order, no marks
  };
  // clang-format on
  for (const RankCase& c : cases) EXPECT_EQ(ranking(g, c.method), c.ranking) << c.method;
}

TEST(Standings, ThreeTiedAllTheWayShareAMark) {
  GroupRecord g = group_of(3);
  beat(g, 1, 2, sets({{6, 0}, {6, 0}}));
  beat(g, 2, 3, sets({{6, 0}, {6, 0}}));
  beat(g, 3, 1, sets({{6, 0}, {6, 0}}));
  EXPECT_EQ(ranking(g, 1234), "1* 2* 3*");
}

TEST(Standings, ThreeTiedOnSetsGoOnToShares) {
  // Each of 1, 2 and 3 has won one set more than it lost against 4: 3 by
  // 2-1 (share 2/3), 1 and 2 by 3-2 (3/5), 1 with 18 of 30 games, 2 with
  // 26 of 50.
  GroupRecord g = group_of(4);
  beat(g, 3, 4, sets({{6, 1}, {1, 6}, {6, 1}}));
  beat(g, 1, 4, sets({{6, 0}, {0, 6}, {6, 0}, {0, 6}, {6, 0}}));
  beat(g, 2, 4, sets({{6, 4}, {4, 6}, {6, 4}, {4, 6}, {6, 4}}));
  EXPECT_EQ(ranking(g, 1234), "3 1 2 4");
  EXPECT_EQ(ranking(g, 13), "3 1* 2* 4");
  EXPECT_EQ(ranking(g, 1), "1* 2* 3* 4");
}

TEST(Standings, SeparateTiesTakeTheMarksInTurn) {
  GroupRecord g = group_of(4);
  beat(g, 1, 3, sets({{6, 0}, {6, 0}}));
  beat(g, 2, 4, sets({{6, 0}, {6, 0}}));
  EXPECT_EQ(ranking(g, 1), "1* 2* 3# 4#");
}

TEST(Standings, HeadToHeadFirstOrdersAPairAndOtherwiseIsPassedOver) {
  GroupRecord two = group_of(3);
  beat(two, 3, 1, sets({{6, 0}, {6, 0}}));
  EXPECT_EQ(ranking(two, 2), "3 1");
  EXPECT_EQ(ranking(two, 21), "3 1");
  const GroupRecord three = pair_tied_on_sets();
  EXPECT_EQ(ranking(three, 2), "1* 2* 3*");
  EXPECT_EQ(ranking(three, 24), "2 1 3");
}

TEST(Standings, WalkOverIsAMatchWonWithNoSetsOrGames) {
  GroupRecord g = group_of(2);
  beat(g, 2, 1, test::walk_over());
  std::vector<StandingRow> rows;
  ASSERT_EQ(standings(rows, g, 1234, {}), 2);
  EXPECT_EQ(rows[0], (StandingRow{12, 0, 2, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rows[1], (StandingRow{11, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(Standings, RetirementEndsTheCount) {
  GroupRecord g = group_of(2);
  MatchResult r = sets({{6, 4}, {2, kForfeitMark + 3}});
  r[4] = 6;  // never read past the retirement
  r[5] = 1;
  beat(g, 1, 2, r);
  std::vector<StandingRow> rows;
  ASSERT_EQ(standings(rows, g, 1234, {}), 2);
  EXPECT_EQ(rows[0].sets_played, 2);
  EXPECT_EQ(rows[0].sets_won, 1);
  EXPECT_EQ(rows[0].games_played, 15);
  EXPECT_EQ(rows[1].sets_won, 1);  // 3 games against 2 in the set retired from
  EXPECT_EQ(rows[1].games_won, 7);
}

TEST(Standings, NobodyPlayedShowsNothingAndListsByName) {
  GroupRecord g = group_of(3);
  std::vector<StandingRow> rows;
  EXPECT_EQ(standings(rows, g, 1234, [](int a, int b) { return a > b; }), 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].player, 13);
  EXPECT_EQ(rows[2].player, 11);
  beat(g, 2, 3, sets({{6, 0}, {6, 0}}));
  EXPECT_EQ(standings(rows, g, 1234, [](int a, int b) { return a > b; }), 2);
  EXPECT_EQ(rows[2].player, 11);  // the one who has not played comes last
}

TEST(ScoreCriteria, DigitsInOrderWithoutTheIgnoredOnes) {
  EXPECT_EQ(score_criteria(1234), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(score_criteria(6051), (std::vector<int>{6, 5, 1}));
  EXPECT_EQ(score_criteria(0), std::vector<int>{});
  EXPECT_EQ(score_criteria(987), std::vector<int>{});
}

}  // namespace
}  // namespace kv
