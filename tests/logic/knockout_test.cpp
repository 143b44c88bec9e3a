#include "logic/knockout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "logic/engine_fixture.h"
#include "platform/headless.h"

namespace kv {
namespace {

using namespace test;  // the engines' fixture

int line_node(int n, int line) {
  return line + n - 2;
}
int parent(int node) {
  return (node - 1) / 2;
}

TEST(KnockoutDraw, TwoEntriesMakeOneFirstRoundMatch) {
  SeededRandom source(3);
  DrawRandom rng(source);
  auto list = entries({0, 0});
  const KnockoutDraw d = draw_ta(list, 0, rng);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_EQ(d.nodes.size(), 3u);
  EXPECT_EQ(d.nodes[0].match, 1);
  EXPECT_EQ(d.nodes[0].round, 1);
  EXPECT_EQ(d.nodes[0].player, 0);
  EXPECT_EQ(d.nodes[0].state, 0);
  for (int i : {1, 2}) {
    EXPECT_GE(d.nodes[i].player, 100);
    EXPECT_EQ(d.nodes[i].state, kNodeEntryPlaced);
    EXPECT_EQ(d.nodes[i].position, i);
  }
  EXPECT_NE(d.nodes[1].player, d.nodes[2].player);
  // TA, 2 lines, no groups, no seeds, 2 entries, 1 match to play, 3 nodes.
  EXPECT_EQ(figures_of(d), (DrawFigures{1, 2, 0, 0, 2, 1, 1, 3, 32}));
  EXPECT_TRUE(d.messages.empty());
}

// Five entries, two seeds: three byes; seeds 1 and 2 go up a round and the
// third bye falls in the half the coin picks (both halves are equally full).
TEST(KnockoutDraw, FiveEntriesTwoSeedsGiveByesToTheSeedsAndSpreadTheThird) {
  struct Case {
    int coin;
    int bye_node;    // round-2 node holding the entry of the spread bye
    int match_node;  // the one first-round match
  };
  for (const Case c : {Case{1, 5, 4}, Case{0, 4, 5}}) {
    SCOPED_TRACE(c.coin);
    SeededRandom source(5);
    ScriptedCoin coin{{c.coin}};
    DrawRandom rng(source, {}, std::ref(coin));
    auto list = entries({0, 2, 0, 1, 0});
    const KnockoutDraw d = draw_ta(list, 0, rng);
    ASSERT_EQ(d.status, DrawStatus::kDrawn);
    EXPECT_EQ(coin.tosses, 1);
    EXPECT_EQ(d.draw_size, 8);
    EXPECT_EQ(d.nodes.size(), 15u);
    EXPECT_EQ(d.main_matches, 4);
    EXPECT_EQ(d.main_unplayed, 4);
    EXPECT_EQ(d.seeds, 2);
    // Seed 1 from line 1 and seed 2 from line 8 stand in round-2 nodes.
    EXPECT_EQ(d.nodes[parent(line_node(8, 1))].seed, 1);
    EXPECT_EQ(d.nodes[parent(line_node(8, 8))].seed, 2);
    EXPECT_GE(d.nodes[c.bye_node].player, 100);
    EXPECT_EQ(d.nodes[c.bye_node].seed, 0);
    EXPECT_EQ(d.nodes[0].match, 1);
    EXPECT_EQ(d.nodes[2].match, 2);
    EXPECT_EQ(d.nodes[1].match, 3);
    EXPECT_EQ(d.nodes[c.match_node].match, 4);
    EXPECT_EQ(d.nodes[c.match_node].round, 1);
    EXPECT_EQ(d.nodes[1].round, 2);
    EXPECT_EQ(d.nodes[0].round, 3);
    // Every leaf except the two under the first-round match is cleared.
    for (int x = 7; x < 15; ++x) {
      if (parent(x) == c.match_node) {
        EXPECT_GE(d.nodes[x].player, 100) << x;
      } else {
        EXPECT_EQ(d.nodes[x], DrawNode{}) << x;
      }
    }
  }
}

TEST(KnockoutDraw, TooManySeedsAreCappedWithTheWarning) {
  SeededRandom source(9);
  DrawRandom rng(source);
  std::vector<EntryRecord> list;
  for (int i = 0; i < 24; ++i)
    list.push_back({static_cast<int16_t>(i + 1), 0, static_cast<int16_t>(i < 20 ? 20 - i : 0)});
  const KnockoutDraw d = draw_ta(list, 0, rng);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0], "WARNING: Event has too many seeds, adjusting");
  EXPECT_EQ(d.draw_size, 32);
  EXPECT_EQ(d.seeds, 16);
  EXPECT_EQ(d.main_matches, 23);
  // Typed seeds 1..16 (players 20 down to 5) keep them; the surplus four
  // (typed 17..20, players 4..1) are unseeded now.
  const std::vector<EntryRecord> back = entries_from_draw(d.nodes);
  ASSERT_EQ(back.size(), 24u);
  for (const EntryRecord& e : back) {
    if (e.player >= 5 && e.player <= 20) {
      EXPECT_EQ(e.seed, 21 - e.player) << e.player;
    } else {
      EXPECT_EQ(e.seed, 0) << e.player;
    }
  }
  // Eight byes: seeds 1 to 8 are in round 2, seeds 9 to 16 on leaves.
  for (size_t i = 0; i < d.nodes.size(); ++i) {
    const DrawNode& n = d.nodes[i];
    if (n.seed >= 1 && n.seed <= 8) {
      EXPECT_TRUE(i >= 15 && i < 31) << n.seed;
    }
    if (n.seed >= 9) {
      EXPECT_GE(i, 31u) << n.seed;
    }
  }
}

TEST(KnockoutDraw, SeedsAreRenumberedInSortedOrder) {
  SeededRandom source(2);
  DrawRandom rng(source);
  auto list = entries({7, 0, 3, 7, 0});  // players 100..104
  const KnockoutDraw d = draw_ta(list, 0, rng);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  EXPECT_EQ(d.seeds, 3);
  EXPECT_EQ(list[0], (EntryRecord{102, 0, 1}));
  EXPECT_EQ(list[1], (EntryRecord{100, 0, 2}));
  EXPECT_EQ(list[2], (EntryRecord{103, 0, 3}));
  const std::map<int16_t, int16_t> want = {{100, 2}, {101, 0}, {102, 1}, {103, 3}, {104, 0}};
  std::map<int16_t, int16_t> got;
  for (const EntryRecord& e : entries_from_draw(d.nodes)) got[e.player] = e.seed;
  EXPECT_EQ(got, want);
}

TEST(KnockoutDraw, OutOfRangeEntryCountsAreRefused) {
  SeededRandom source(2);
  DrawRandom rng(source);
  auto one = entries({0});
  KnockoutDraw d = draw_ta(one, 0, rng);
  EXPECT_EQ(d.status, DrawStatus::kRefused);
  EXPECT_TRUE(d.nodes.empty());
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0], "Too few entries");

  std::vector<EntryRecord> many(513, EntryRecord{1, 0, 0});
  d = draw_ta(many, 0, rng);
  EXPECT_EQ(d.status, DrawStatus::kRefused);
  EXPECT_TRUE(d.nodes.empty());
}

// A seed due a bye with another seed beside it: the other seed moves to the
// first unused seed place, so the bye is given and nobody is lost.
TEST(KnockoutDraw, ASeedInTheWayOfAByeMovesToAFreeSeedPlace) {
  // Three entries, all seeded: seed 3 is on line 2 (tails) or line 3 (heads);
  // either way seed 1 gets the bye and seed 3 meets seed 2.
  for (int c : {0, 1}) {
    SCOPED_TRACE(c);
    SeededRandom source(4);
    ScriptedCoin coin{{c}};
    DrawRandom rng(source, {}, std::ref(coin));
    auto list = entries({1, 2, 3});
    const KnockoutDraw d = draw_ta(list, 0, rng);
    ASSERT_EQ(d.status, DrawStatus::kDrawn);
    EXPECT_EQ(d.nodes[1].seed, 1);
    EXPECT_EQ(d.nodes[1].state, kNodeEntryPlaced);
    EXPECT_EQ(d.nodes[line_node(4, 3)].seed, 3);
    EXPECT_EQ(d.nodes[line_node(4, 4)].seed, 2);
    EXPECT_EQ(d.nodes[line_node(4, 1)], DrawNode{});
    EXPECT_EQ(d.nodes[line_node(4, 2)], DrawNode{});
    EXPECT_EQ(d.nodes[2].match, 2);
    EXPECT_EQ(d.nodes[0].match, 1);
    EXPECT_EQ(d.main_matches, 2);
  }
  // Seven seeds in eight lines: one of seeds 5-7 stands on line 2 beside
  // seed 1 and moves to line 7, the unused place of seed 8.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SeededRandom source(seed);
    DrawRandom rng(source);
    auto list = entries({1, 2, 3, 4, 5, 6, 7});
    const KnockoutDraw d = draw_ta(list, 0, rng);
    ASSERT_EQ(d.status, DrawStatus::kDrawn);
    EXPECT_EQ(d.nodes[parent(line_node(8, 1))].seed, 1);
    EXPECT_EQ(d.nodes[line_node(8, 8)].seed, 2);
    EXPECT_GE(d.nodes[line_node(8, 7)].seed, 5);
    EXPECT_EQ(d.nodes[line_node(8, 2)], DrawNode{});
    EXPECT_EQ(entries_from_draw(d.nodes).size(), 7u);
    EXPECT_EQ(d.main_matches, 6);
  }
}

TEST(SpreadByes, AByeGoesDownTheEmptierHalvesAndTheCoinBreaksTies) {
  struct Case {
    std::vector<int> busy_lines;  // leaves with a state before the spread
    std::deque<int> coins;
    int pair_first_line;
  };
  const Case cases[] = {
      {{1, 2}, {0}, 5},        // upper half busier: lower half, then a tie: tails upper
      {{1, 2}, {1}, 7},        // ... heads lower
      {{1, 2, 7, 8}, {1}, 5},  // top tie, heads: lower half; there 7-8 busy
      {{1, 2, 7, 8}, {0}, 3},  // tails: upper half; there 1-2 busy
      {{1, 2, 3, 4, 7, 8}, {}, 5},
  };
  for (const Case& c : cases) {
    std::vector<DrawNode> tree(15);
    tree_init_positions(tree);
    for (int line : c.busy_lines) tree[line_node(8, line)].state = kNodeBlocked;
    SeededRandom source(1);
    ScriptedCoin coin{c.coins};
    DrawRandom rng(source, {}, std::ref(coin));
    spread_byes(tree, 1, rng);
    EXPECT_TRUE(coin.script.empty());
    for (int line = 1; line <= 8; ++line) {
      const bool in_pair = line == c.pair_first_line || line == c.pair_first_line + 1;
      if (in_pair) {
        EXPECT_EQ(tree[line_node(8, line)].state, kNodeByePair) << line;
      }
    }
  }
  // Several byes never share a pair and never land on a busy pair.
  std::vector<DrawNode> tree(63);
  for (int line = 1; line <= 8; ++line) tree[line_node(32, line)].state = kNodeBlocked;
  SeededRandom source(6);
  DrawRandom rng(source);
  spread_byes(tree, 12, rng);
  int pairs = 0;
  for (int line = 1; line <= 32; line += 2) {
    const uint16_t a = tree[line_node(32, line)].state, b = tree[line_node(32, line + 1)].state;
    EXPECT_EQ(a, b) << line;
    pairs += a == kNodeByePair;
  }
  EXPECT_EQ(pairs, 12);
}

// Seed places of a smaller table name nodes above the leaves: the entries
// there wait for the qualifiers, everything below them is cleared, and the
// byes are spread over the qualifying leaves.
TEST(FillKnockoutTree, SeedPlacesAboveTheLeavesBlockTheirSubtrees) {
  SeededRandom source(8);
  DrawRandom rng(source);
  std::vector<EntryRecord> list;
  for (int i = 0; i < 20; ++i)
    list.push_back({static_cast<int16_t>(i + 1), 0, static_cast<int16_t>(i < 5 ? i + 1 : 0)});
  const int seeds = sort_and_renumber_seeds(list);
  ASSERT_EQ(seeds, 5);
  shuffle_unseeded(list, seeds, rng);
  std::vector<DrawNode> tree(63);
  tree_init_positions(tree);
  const KnockoutLayout layout{16, seeds, 8, 4, 0};
  ASSERT_TRUE(fill_knockout_tree(tree, list, layout, rng));
  const int matches = number_tree(tree, 0, 32) - 1;
  EXPECT_EQ(matches, 19);
  // The eight places of the 16-table hold the first eight list entries.
  const SeedTable& t = *seed_table(16);
  std::vector<int16_t> on_places;
  for (int i = 0; i < 8; ++i) {
    const DrawNode& n = tree[t.nodes[i]];
    EXPECT_EQ(n.state, kNodeEntryPlaced);
    on_places.push_back(n.player);
    for (int c : {2 * t.nodes[i] + 1, 2 * t.nodes[i] + 2})
      for (int x = c; x < 63; x = 2 * x + 1) EXPECT_EQ(tree[x], DrawNode{}) << x;
  }
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(std::find(on_places.begin(), on_places.end(), list[i].player), on_places.end());
  EXPECT_EQ(entries_from_draw(tree).size(), 20u);
  // Twelve qualifiers in sixteen leaves: four byes, each moving an entry up.
  int level4_entries = 0;
  for (int i = 15; i < 31; ++i) level4_entries += tree[i].player != 0;
  EXPECT_EQ(level4_entries, 8 + 4);
}

TEST(NumberLevel, AMatchWithALinkMarksItsLosersPlace) {
  std::vector<DrawNode> nodes(3 + 3);
  tree_init_positions(std::span<DrawNode>(nodes).first(3));
  nodes[1].player = 5;
  nodes[1].state = kNodeEntryPlaced;
  nodes[2].player = 6;
  nodes[2].state = kNodeEntryPlaced;
  nodes[0].link = 4;
  nodes[4].player = -1;
  nodes[4].state = kNodeHeld;
  EXPECT_EQ(number_level(nodes, 0, 0, 1, 7), 8);
  EXPECT_EQ(nodes[0].match, 7);
  EXPECT_EQ(nodes[4].player, loser_placeholder(7));
}

TEST(KnockoutOutcome, OldCountsLeaveTheTotalsAndTheNewOnesCome) {
  KnockoutDraw d;
  d.status = DrawStatus::kDrawn;
  d.nodes.resize(31);
  d.nodes[30].player = 0x0102;
  d.draw_kind = 1;
  d.draw_size = 16;
  d.seeds = 4;
  d.main_matches = d.main_unplayed = 11;
  d.main_count = 31;
  d.main_size = 32;
  const DrawOutcome out = knockout_outcome(d, stored_event());
  ASSERT_EQ(out.status, DrawStatus::kDrawn);
  EventRecord ev = out.event;
  move_event_counts(out.change, ev);
  EXPECT_EQ(totals_after(out, 100, 50), std::pair(100 - 3 - 7 + 11, 50 - 2 - 5 + 11));
  EXPECT_EQ(ev.status, 1);
  EXPECT_EQ(ev.group_size, 0);
  EXPECT_EQ(ev.fic_count + ev.fic_size + ev.fic_entries + ev.fic_draw_size + ev.fic_matches +
                ev.fic_unplayed + ev.fic_kind,
            0);
  EXPECT_EQ(ev.draw_kind, 1);
  EXPECT_EQ(ev.draw_size, 16);
  EXPECT_EQ(ev.seeds, 4);
  EXPECT_EQ(ev.main_matches, 11);
  EXPECT_EQ(ev.main_unplayed, 11);
  EXPECT_EQ(ev.main_size, 32);
  EXPECT_EQ(ev.main_count, 31);
  // The tree is the draw area, node after node.
  ASSERT_EQ(out.data().main.size(), 31u * kDrawNodeSize);
  EXPECT_EQ(out.data().main_count, 31);
  EXPECT_EQ(out.data().draw_kind, 1);
  EXPECT_EQ(out.data().main[30 * kDrawNodeSize], 0x02);
  EXPECT_EQ(out.data().main[30 * kDrawNodeSize + 1], 0x01);

  // Totals that are already short do not wrap below zero.
  EXPECT_EQ(totals_after(out, 4, 1), std::pair(11, 11));
}

TEST(KnockoutOutcome, ADrawNotMadeChangesNothing) {
  KnockoutDraw d;
  d.status = DrawStatus::kRefused;
  d.messages.push_back(kTooFewEntriesMessage);
  const DrawOutcome out = knockout_outcome(d, stored_event());
  EXPECT_EQ(out.status, DrawStatus::kRefused);
  EXPECT_EQ(out.messages, d.messages);
  EXPECT_EQ(totals_after(out, 100, 50), std::pair(100, 50));
}

}  // namespace
}  // namespace kv
