/*
 * Checks where seeds stand in a draw and how those places may be shuffled. Tables are looked up by
 * draw size and hold tree node indices, which table_lines turns into line numbers for comparison
 * with a hand-written list. The later tests take seed_mode_groups as the statement of which seeds
 * may trade places and hold the result of seed_places against it. Randomness comes from fixed
 * seeds and counting callbacks, so a failure can be repeated.
 */
#include "logic/seed_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "platform/headless.h"

namespace kv {
namespace {

std::vector<int> table_lines(int size) {
  const SeedTable* t = seed_table(size);
  std::vector<int> lines;
  if (!t) return lines;
  for (int i = 0; i < t->count; ++i) lines.push_back(t->nodes[i] - size + 2);
  return lines;
}

// The lines of seeds 1, 2, 3 ... for each draw size, written out by hand.
TEST(SeedTable, EachSizeGivesItsLines) {
  struct Case {
    int size;
    std::vector<int> lines;
  };
  // clang-format off
  const Case cases[] = {
      {1, {1}},
      {2, {1, 2}},
      {4, {1, 4, 2, 3}},
      {8, {1, 8, 3, 6, 4, 5, 2, 7}},
      {16, {1, 16, 5, 12, 8, 9, 4, 13, 3, 14, 7, 10, 6, 11, 2, 15}},
      {32, {1, 32, 9, 24, 16, 17, 8, 25, 5, 28, 13, 20, 12, 21, 4, 29}},
      {64, {1, 64, 17, 48, 32, 33, 16, 49, 9, 56, 25, 40, 24, 41, 8, 57}},
      {128, {1, 128, 33, 96, 64, 65, 32, 97, 17, 112, 49, 80, 48, 81, 16, 113}},
      {256, {1, 256, 65, 192, 128, 129, 64, 193, 33, 224, 97, 160, 96, 161, 32, 225}},
      {512, {1, 512, 129, 384, 256, 257, 128, 385, 65, 448, 193, 320, 192, 321, 64, 449}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(table_lines(c.size), c.lines) << c.size;
    EXPECT_EQ(seed_table_count(c.size), static_cast<int>(c.lines.size())) << c.size;
  }
}

TEST(SeedTable, PlacesAreStoredAsNodeIndices) {
  const SeedTable* t = seed_table(8);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size, 8);
  EXPECT_EQ(t->nodes, (std::array<int16_t, kMaxSeeds>{7, 14, 9, 12, 10, 11, 8, 13}));
  t = seed_table(2);
  ASSERT_NE(t, nullptr);
  // Arrays compare whole, so this also demands zeros behind the last seed: size 2 fills two places
  // and the initializer leaves the others zero.
  EXPECT_EQ(t->nodes, (std::array<int16_t, kMaxSeeds>{1, 2}));
}

// Seeds 1-2 stand in different halves, 1-4 in different quarters, 1-8 in
// different eighths and 1-16 in different sixteenths of the draw.
TEST(SeedTable, TheTopSeedsAreSpreadOverTheSections) {
  for (int n = 2; n <= 512; n *= 2) {
    const std::vector<int> lines = table_lines(n);
    for (int top = 2; top <= static_cast<int>(lines.size()); top *= 2) {
      std::set<int> sections;
      for (int s = 0; s < top; ++s) sections.insert((lines[s] - 1) / (n / top));
      EXPECT_EQ(static_cast<int>(sections.size()), top) << "size " << n << " seeds 1-" << top;
    }
  }
}

TEST(SeedTable, OtherSizesHaveNoTable) {
  for (int n : {0, -4, 3, 5, 6, 12, 24, 48, 511, 513, 1024}) {
    EXPECT_EQ(seed_table(n), nullptr) << n;
    EXPECT_EQ(seed_table_count(n), 0) << n;
  }
}

TEST(SeedModeTable, GroupsCoverSeedsOneToSixteenInOrder) {
  for (int mode = 0; mode <= 5; ++mode) {
    const auto groups = seed_mode_groups(mode);
    ASSERT_FALSE(groups.empty());
    // The seed the coming group must begin with, so a gap or an overlap between groups fails, and
    // 17 at the end means the last group closes at seed 16.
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
            // Groups count seeds from 1 and include their last seed, while the array counts from
            // 0: group 3-4 is the slice from index 2 up to but not including 4. A place missing
            // from the slice makes find return its end.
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
    // One place of each pair tells its order, since the checks above fix the other; two pairs in
    // two orders give the 4 below.
    seen.insert({p[2], p[4]});
  }
  EXPECT_EQ(seen.size(), 4u) << "both pairs are seen in both orders";
}

TEST(SeedModeTable, AGroupPastTheSeedsIsLeftAlone) {
  // Counting coin tosses shows which groups run: with 2 seeds none does,
  // with 3 the pair swap of 3-4 tosses once.
  SeededRandom source(1);
  int tosses = 0;
  // The toss callback returns 1 first, then 0, then 1 again, which makes the single toss below a
  // swap.
  DrawRandom rng(source, {}, [&] { return ++tosses & 1; });
  const SeedTable& t = *seed_table(32);
  auto p = seed_places(t, 2, 0, rng);
  EXPECT_EQ(tosses, 0);
  EXPECT_EQ(p, t.nodes);
  p = seed_places(t, 3, 0, rng);  // heads: seed 3 takes seed 4's place
  EXPECT_EQ(tosses, 1);
  EXPECT_EQ(p[2], t.nodes[3]);
  EXPECT_EQ(p[3], t.nodes[2]);
}

}  // namespace
}  // namespace kv
