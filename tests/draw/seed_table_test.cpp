/*
 * Checks which lines of a draw the seeds take at each draw size, and which groups of seeds may
 * trade those places in each mode. The first tests compare the fixed tables with written-out lines
 * and with a rule in quarters and eighths of the size. The later ones hand a table and a mode to
 * seed_places, with repeatable random sources, and check that it only reorders the table within
 * the mode's groups.
 */
#include "draw/seed_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/headless.h"

namespace kv {
namespace {

// Turns node indexes into lines counted from 1. The first line of a draw is node size - 1, so with
// size 8 node 7 gives 7 - 8 + 2 = 1 and node 14 gives 8. A size without a table gives an empty
// list.
std::vector<int> table_lines(int size) {
  const SeedTable* t = seed_table(size);
  std::vector<int> lines;
  if (!t) return lines;
  for (int i = 0; i < t->count; ++i) lines.push_back(t->nodes[i] - size + 2);
  return lines;
}

TEST(SeedTable, KnownSizesGiveTheirLines) {
  EXPECT_EQ(table_lines(32),
            (std::vector<int>{1, 32, 9, 24, 16, 17, 8, 25, 5, 28, 13, 20, 12, 21, 4, 29}));
  EXPECT_EQ(table_lines(8), (std::vector<int>{1, 8, 3, 6, 4, 5, 2, 7}));
  EXPECT_EQ(table_lines(4), (std::vector<int>{1, 4, 2, 3}));
  EXPECT_EQ(table_lines(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(table_lines(1), (std::vector<int>{1}));
}

TEST(SeedTable, EveryPowerOfTwoUpTo512HasATableByTheRule) {
  for (int n = 16; n <= 512; n *= 2) {
    SCOPED_TRACE(n);
    const int q = n / 4, e = n / 8;
    EXPECT_EQ(table_lines(n),
              (std::vector<int>{1, n, q + 1, 3 * q, 2 * q, 2 * q + 1, q, 3 * q + 1, e + 1, 7 * e,
                                3 * e + 1, 5 * e, 3 * e, 5 * e + 1, e, 7 * e + 1}));
    EXPECT_EQ(seed_table_count(n), 16);
  }
  EXPECT_EQ(seed_table_count(1), 1);
  EXPECT_EQ(seed_table_count(2), 2);
  EXPECT_EQ(seed_table_count(4), 4);
  EXPECT_EQ(seed_table_count(8), 8);
  // The places of a table are distinct lines of the draw.
  for (int n = 1; n <= 512; n *= 2) {
    const std::vector<int> lines = table_lines(n);
    EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), lines.size()) << n;
    for (int l : lines) EXPECT_TRUE(l >= 1 && l <= n) << n;
  }
}

TEST(SeedTable, OtherSizesHaveNoTable) {
  // 1024 is a power of two but lies past the largest table.
  for (int n : {0, -4, 3, 5, 6, 12, 24, 48, 511, 513, 1024}) {
    EXPECT_EQ(seed_table(n), nullptr) << n;
    EXPECT_EQ(seed_table_count(n), 0) << n;
  }
}

TEST(SeedModeTable, GroupsCoverSeedsOneToSixteenInOrder) {
  for (int mode = 0; mode <= 5; ++mode) {
    const auto groups = seed_mode_groups(mode);
    ASSERT_FALSE(groups.empty());
    // The seed the next group must start with: a gap or an overlap between groups shows up as a
    // mismatch, and 17 at the end means seed 16 was covered.
    int next = 1;
    for (const SeedGroup& g : groups) {
      EXPECT_EQ(g.first, next) << mode;
      EXPECT_GE(g.last, g.first);
      next = g.last + 1;
    }
    EXPECT_EQ(next, 17) << mode;
    EXPECT_EQ(groups[0].ops, 0) << "seeds 1 and 2 never move, mode " << mode;
  }
  // Values outside 0..5 are mode 0.
  EXPECT_EQ(seed_mode_groups(9).data(), seed_mode_groups(0).data());
  EXPECT_EQ(seed_mode_groups(-1).data(), seed_mode_groups(0).data());
  EXPECT_EQ(seed_mode_groups(3).size(), 3u);
  EXPECT_EQ(seed_mode_groups(3)[1].ops, kParityShuffle | kPairSwap);
  EXPECT_EQ(seed_mode_groups(2).size(), 8u);
  EXPECT_EQ(seed_mode_groups(5)[1].ops, kPairSwap);
  EXPECT_EQ(seed_mode_groups(5)[2].ops, kParityShuffle | kPairSwap);
  EXPECT_EQ(seed_mode_groups(0)[2].ops, kFreeShuffle);
}

// Over many shuffles every seed keeps to the places of its own group, and
// the places stay a permutation of the table.
TEST(SeedModeTable, ShufflesStayInsideTheirGroups) {
  SeededRandom source(7);
  DrawRandom rng(source, [n = 0]() mutable { return (n += 4099) & 0x7FFF; });
  const SeedTable& t = *seed_table(64);
  // Mode 6 is out of range and so runs with the groups of mode 0.
  for (int mode = 0; mode <= 6; ++mode) {
    for (int seeds = 0; seeds <= 16; ++seeds) {
      for (int round = 0; round < 40; ++round) {
        const auto places = seed_places(t, seeds, mode, rng);
        std::vector<int16_t> sorted(places.begin(), places.end());
        std::vector<int16_t> want(t.nodes.begin(), t.nodes.end());
        std::sort(sorted.begin(), sorted.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(sorted, want);
        for (const SeedGroup& g : seed_mode_groups(mode))
          for (int s = g.first; s <= g.last; ++s) {
            // Seeds count from 1 and nodes from 0: group 3 to 4 is searched from index 2 up to,
            // but not including, index 4.
            const int16_t* begin = t.nodes.data() + g.first - 1;
            ASSERT_NE(std::find(begin, t.nodes.data() + g.last, places[s - 1]),
                      t.nodes.data() + g.last)
                << "mode " << mode << " seeds " << seeds << " seed " << s;
          }
      }
    }
  }
}

TEST(SeedModeTable, ModeZeroWithSixSeedsMovesOnlyThreeFourAndFiveSix) {
  SeededRandom source(11);
  DrawRandom rng(source, [n = 0]() mutable { return (n += 777) & 0x7FFF; });
  const SeedTable& t = *seed_table(16);
  std::set<std::vector<int16_t>> seen;
  for (int round = 0; round < 200; ++round) {
    const auto p = seed_places(t, 6, 0, rng);
    EXPECT_EQ(p[0], t.nodes[0]);
    EXPECT_EQ(p[1], t.nodes[1]);
    for (int i = 6; i < 16; ++i) EXPECT_EQ(p[i], t.nodes[i]);
    EXPECT_EQ(std::set<int16_t>({p[2], p[3]}), std::set<int16_t>({t.nodes[2], t.nodes[3]}));
    EXPECT_EQ(std::set<int16_t>({p[4], p[5]}), std::set<int16_t>({t.nodes[4], t.nodes[5]}));
    // One place of each pair is enough, as the checks above fix its partner; two pairs in two
    // orders make four combinations.
    seen.insert({p[2], p[4]});
  }
  EXPECT_EQ(seen.size(), 4u) << "both pairs are seen in both orders";
}

TEST(SeedModeTable, AGroupPastTheSeedsIsLeftAlone) {
  // Counting coin tosses shows which groups run: with 2 seeds none does,
  // with 3 the pair swap of 3-4 tosses once.
  SeededRandom source(1);
  int tosses = 0;
  // The first toss gives 1, the second 0, and so on.
  DrawRandom rng(source, {}, [&] { return ++tosses & 1; });
  const SeedTable& t = *seed_table(32);
  auto p = seed_places(t, 2, 0, rng);
  EXPECT_EQ(tosses, 0);
  EXPECT_EQ(p, t.nodes);
  // The pair is swapped whole although there is no seed 4, so the table stays a permutation.
  p = seed_places(t, 3, 0, rng);  // heads: seed 3 takes seed 4's place
  EXPECT_EQ(tosses, 1);
  EXPECT_EQ(p[2], t.nodes[3]);
  EXPECT_EQ(p[3], t.nodes[2]);
}

}  // namespace
}  // namespace kv
