// Exact cases of result entry and progression on small drawn events.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/bytes.h"
#include "match/result_support.h"

namespace kv {
namespace {

using test::DrawPlan;
using test::sets;
using test::walk_over;

class ProgressionTest : public test::ResultFixture {
 protected:
  // The node index of match k.
  int node_of(const MatchKey& k) {
    EventRecord e;
    DrawData d;
    const Draw m = loaded(e, d);
    const std::vector<DrawNode>& nodes = k.fic ? m.fic : m.main;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].match == k.number) return static_cast<int>(i);
    ADD_FAILURE() << "no match " << k.number;
    return 0;
  }
  DrawNode main_node(int i) {
    EventRecord e;
    DrawData d;
    return loaded(e, d).main[size_t(i)];
  }
  DrawNode fic_node(int i) {
    EventRecord e;
    DrawData d;
    return loaded(e, d).fic[size_t(i)];
  }
  void play(const MatchKey& k, int winner, const MatchResult& r = sets({{6, 4}, {6, 3}})) {
    const ResultWrite w = enter(k, winner, r);
    ASSERT_TRUE(w.written);
    ASSERT_EQ(w.answer, ResultAnswer::kStored) << "match " << k.number;
  }
};

constexpr DrawPlan kTa8{"TA 8", DrawKind::kTa, 8, 0, false, false, 0};
constexpr DrawPlan kTa32Fic{"TA 32 with FIC", DrawKind::kTa, 32, 0, true, false, 0};
constexpr DrawPlan kCompass16{"Compass 16", DrawKind::kCompass, 16, 0, false, false, 0};

// TA 8 without byes: match 7 is node 3 (lines 1 and 2), match 6 node 4,
// the semi-final 3 is node 1 over nodes 3 and 4.
TEST_F(ProgressionTest, SecondSideAsWinner) {
  make_drawn_event(kTa8);
  const DrawNode first = main_node(7);
  const DrawNode second = main_node(8);
  const int unplayed = event(1).main_unplayed;
  const int total = tourn_working().unplayed;
  ASSERT_EQ(node_of({false, 7}), 3);
  play({false, 7}, 1);
  EXPECT_EQ(main_node(8).state & (kNodeWon | kNodeLost), kNodeWon);
  EXPECT_EQ(main_node(7).state & (kNodeWon | kNodeLost), kNodeLost);
  const DrawNode m = main_node(3);
  EXPECT_EQ(m.player, second.player);
  EXPECT_NE(m.player, first.player);
  EXPECT_EQ(m.state & kNodePlayed, kNodePlayed);
  EXPECT_EQ(m.result, sets({{6, 4}, {6, 3}}));
  EXPECT_EQ(event(1).main_unplayed, unplayed - 1);
  EXPECT_EQ(tourn_working().unplayed, total - 1);
  EXPECT_NE(event(1).status & kStatusMainResults, 0);
  // Match 7 is allocated to the venue (every third from 1): it lost one.
  EXPECT_EQ(venue1().remaining, 2);
  expect_sound();
}

TEST_F(ProgressionTest, WalkOverAndRetirementAsStored) {
  make_drawn_event(kTa8);
  play({false, 7}, 0, walk_over());
  EXPECT_EQ(main_node(3).result, (MatchResult{0, 0xFF}));
  play({false, 6}, 0, sets({{6, 4}, {2, kForfeitMark + 2}}));
  EXPECT_EQ(main_node(4).result, (MatchResult{6, 4, 2, 0x82}));
  EXPECT_EQ(match_ready(loaded_draw(), {false, 3}), AppError::kOk);
  expect_sound();
}

TEST_F(ProgressionTest, CorrectingARetirementIntoAFullResultMovesNoCounter) {
  make_drawn_event(kTa8);
  play({false, 7}, 0, sets({{6, 4}, {2, kForfeitMark + 1}}));
  const int unplayed = event(1).main_unplayed;
  const uint16_t remaining = venue1().remaining;
  play({false, 7}, 0, sets({{6, 4}, {4, 6}, {6, 1}}));
  EXPECT_EQ(main_node(3).result, sets({{6, 4}, {4, 6}, {6, 1}}));
  EXPECT_EQ(event(1).main_unplayed, unplayed);
  EXPECT_EQ(venue1().remaining, remaining);
  EXPECT_EQ(enter({false, 7}, 0, sets({{6, 4}, {4, 6}, {6, 1}})).answer, ResultAnswer::kUnchanged);
}

TEST_F(ProgressionTest, ChangedWinnerIsCarriedOnAndItsEraseRefused) {
  make_drawn_event(kTa8);
  const DrawNode a = main_node(7);
  const DrawNode b = main_node(8);
  play({false, 7}, 0);
  play({false, 6}, 1);
  play({false, 3}, 0);  // a wins the semi-final too
  EXPECT_EQ(main_node(1).player, a.player);
  play({false, 7}, 1);  // it was b who won the first round
  EXPECT_EQ(main_node(3).player, b.player);
  EXPECT_EQ(main_node(1).player, b.player);
  EXPECT_EQ(main_node(0).player, 0);
  EXPECT_EQ(main_node(8).state & (kNodeWon | kNodeLost), kNodeWon);
  EXPECT_EQ(main_node(7).state & (kNodeWon | kNodeLost), kNodeLost);
  const std::vector<uint8_t> before = bytes_of("T01/E01.DTA");
  EXPECT_EQ(enter({false, 7}, 0, MatchResult{}).answer, ResultAnswer::kCantErase);
  EXPECT_EQ(bytes_of("T01/E01.DTA"), before);
  // Once the semi-final is erased, so can the first round be.
  EXPECT_EQ(enter({false, 3}, 0, MatchResult{}).answer, ResultAnswer::kErased);
  EXPECT_EQ(enter({false, 7}, 0, MatchResult{}).answer, ResultAnswer::kErased);
  EXPECT_EQ(main_node(3).player, 0);
  expect_sound();
}

TEST_F(ProgressionTest, SidesNotThereYetAreRefused) {
  make_drawn_event(kTa32Fic);
  const Draw m = loaded_draw();
  EXPECT_EQ(match_ready(m, {false, 1}), AppError::kNoPreviousResult);
  EXPECT_EQ(match_ready(m, {false, 99}), AppError::kBadMatch);
  EXPECT_EQ(match_ready(m, {true, 1}), AppError::kNoPreviousResult);
  // FIC node 15 waits for the losers of main nodes 15 and 16.
  const int fic_match = fic_node(15).match;
  ASSERT_GT(fic_match, 0);
  EXPECT_EQ(match_ready(m, {true, fic_match}), AppError::kNoMainResult);
  EXPECT_EQ(enter({true, fic_match}, 0, sets({{6, 0}, {6, 0}})).answer, ResultAnswer::kNotReady);
}

// TA 32 with its FIC: the first-round losers of main nodes 15 and 16
// (matches 31 and 30) meet in FIC node 15 (leaves 31 and 32).
TEST_F(ProgressionTest, WalkOverLosersTakeTheirFicPlacesAndMeetThere) {
  make_drawn_event(kTa32Fic);
  ASSERT_EQ(node_of({false, 31}), 15);
  ASSERT_EQ(node_of({false, 30}), 16);
  const DrawNode loser31 = main_node(31);
  const DrawNode loser30 = main_node(34);
  EXPECT_EQ(fic_node(31).player, loser_placeholder(31));
  play({false, 31}, 1, walk_over());
  play({false, 30}, 0, walk_over());
  EXPECT_EQ(fic_node(31).player, loser31.player);
  EXPECT_EQ(fic_node(32).player, loser30.player);
  const MatchKey fic{true, fic_node(15).match};
  const int fic_unplayed = event(1).fic_unplayed;
  play(fic, 0, walk_over());
  EXPECT_EQ(fic_node(15).player, loser31.player);
  EXPECT_EQ(event(1).fic_unplayed, fic_unplayed - 1);
  EXPECT_NE(event(1).status & kStatusFicResults, 0);
  expect_sound();

  // The loser has played in the FIC: the first-round result can be
  // corrected, but neither erased nor given to the other side.
  const std::vector<uint8_t> before = bytes_of("T01/E01.DTA");
  EXPECT_EQ(enter({false, 31}, 0, MatchResult{}).answer, ResultAnswer::kCantErase);
  EXPECT_EQ(enter({false, 31}, 0, walk_over()).answer, ResultAnswer::kCantErase);
  EXPECT_EQ(bytes_of("T01/E01.DTA"), before);
  play({false, 31}, 1, sets({{6, 1}, {6, 1}}));
  EXPECT_EQ(fic_node(31).player, loser31.player);
  // With the FIC match erased, the loser's place is free again.
  EXPECT_EQ(enter(fic, 0, MatchResult{}).answer, ResultAnswer::kErased);
  EXPECT_EQ(enter({false, 31}, 0, MatchResult{}).answer, ResultAnswer::kErased);
  EXPECT_EQ(fic_node(31).player, loser_placeholder(31));
  EXPECT_EQ(fic_node(31).partner, 0);
  expect_sound();
}

// Compass 16: first-round match at main node 7 (lines at 15 and 16), the
// second round at node 3 over nodes 7 and 8; both hand their losers to
// sections.
TEST_F(ProgressionTest, CompassChangedWinnerFollowsBothLosersIntoTheirSections) {
  make_drawn_event(kCompass16);
  const DrawNode a = main_node(15);
  const DrawNode b = main_node(16);
  const DrawNode c = main_node(17);
  const MatchKey first{false, main_node(7).match};
  const MatchKey other{false, main_node(8).match};
  const MatchKey second{false, main_node(3).match};
  const int first_place = main_node(7).link;
  const int second_place = main_node(3).link;
  ASSERT_GT(first_place, 0);
  ASSERT_GT(second_place, 0);
  play(first, 0);   // a beats b
  play(other, 0);   // c goes on
  play(second, 1);  // c beats a, who goes to the second round's section
  EXPECT_EQ(main_node(first_place).player, b.player);
  EXPECT_EQ(main_node(second_place).player, a.player);
  play(first, 1);  // b had won the first round
  EXPECT_EQ(main_node(7).player, b.player);
  EXPECT_EQ(main_node(first_place).player, a.player);
  EXPECT_EQ(main_node(second_place).player, b.player);
  EXPECT_EQ(main_node(3).player, c.player);
  expect_sound();
}

TEST_F(ProgressionTest, RoundRobinSameResultTwiceChangesNothing) {
  make_drawn_event({"RR", DrawKind::kRoundRobin, 4, 4, false, false, 0});
  play({false, 1}, 1, sets({{6, 2}, {6, 2}}));
  const std::vector<uint8_t> before = bytes_of("T01/E01.DTA");
  const int unplayed = event(1).main_unplayed;
  EXPECT_EQ(enter({false, 1}, 1, sets({{6, 2}, {6, 2}})).answer, ResultAnswer::kUnchanged);
  EXPECT_EQ(bytes_of("T01/E01.DTA"), before);
  EXPECT_EQ(event(1).main_unplayed, unplayed);
  EventRecord e;
  DrawData d;
  MatchView v;
  ASSERT_TRUE(match_view(loaded(e, d), {false, 1}, v));
  EXPECT_TRUE(v.played);
  EXPECT_EQ(v.winner, 1);
  EXPECT_EQ(enter({false, 1}, 0, MatchResult{}).answer, ResultAnswer::kErased);
  EXPECT_EQ(event(1).main_unplayed, unplayed + 1);
  EXPECT_EQ(enter({false, 1}, 0, MatchResult{}).answer, ResultAnswer::kNoResult);
  expect_sound();
}

// The checker finds a loser who does not stand where the lost match feeds.
TEST_F(ProgressionTest, CheckerFindsALoserOutOfPlace) {
  make_drawn_event(kCompass16);
  const DrawNode match = main_node(7);
  const int lost = main_node(16).player;
  const int other = main_node(17).player;
  play({false, match.match}, 0);
  expect_sound();
  std::vector<uint8_t> b = bytes_of("T01/E01.DTA");
  put_i16le(b, size_t(kEventHeaderBlock + match.link * kDrawNodeSize), static_cast<int16_t>(other));
  write_bytes("T01/E01.DTA", b);
  const CheckResult r = check_data_folder(dir_.str());
  std::vector<std::string> lines;
  for (const CheckFinding& f : r.findings) lines.push_back(check_finding_line(f));
  const std::string want = "T01/E01.DTA node 7: match " + std::to_string(match.match) +
                           " was lost by player " + std::to_string(lost) + ", but node " +
                           std::to_string(match.link) + " holds " + std::to_string(other);
  EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
}

}  // namespace
}  // namespace kv
