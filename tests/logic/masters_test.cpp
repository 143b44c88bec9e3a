/*
 * Runs Masters draws over chosen entry counts and checks the finished tree, the refusals and the
 * question asked when the seed count does not fit. A helper builds a numbered list, shuffles it,
 * draws with a repeatable random source and hands back the draw. Its questions go to a recorder
 * that gives a fixed answer, so a test sees both what was asked and what the answer led to. Nodes
 * are stored heap-style: the root is 0 and the children of i are 2i+1 and 2i+2, which the level
 * and parent sums rely on.
 */
#include "logic/masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "logic/tree_checks.h"
#include "platform/headless.h"

namespace kv {
namespace {

using test::numbered_entries;

// Stands in for the person at the keyboard: keeps the questions in order and gives the same answer
// each time.
struct Asked {
  std::vector<std::string> questions;
  bool answer = true;
  DrawQuestion fn() {
    // The callback holds a pointer to this object, so the Asked must stay alive and in place while
    // the draw can still call it.
    return [this](std::string_view q) {
      questions.emplace_back(q);
      return answer;
    };
  }
};

// The one seed drives both the draw and the shuffle, so a failing case can be run again with the
// same numbers.
KnockoutDraw masters(int entries, int seeds, char type, Asked& asked, uint32_t seed = 1,
                     int mode = 0) {
  SeededRandom source(seed);
  DrawRandom rng(source);
  std::vector<EntryRecord> list = numbered_entries(entries, seeds, type == 'D');
  std::mt19937 gen(seed);
  // Entries arrive in mixed order, so a draw that relied on seeds standing first in the list would
  // fail.
  std::shuffle(list.begin(), list.end(), gen);
  return draw_masters(list, type, mode, rng, asked.fn());
}

// Counts the steps up to the root, which is level 0. Node 15 goes 7, 3, 1, 0, so it is on level 4.
int level_of(int node) {
  int l = 0;
  while (node > 0) {
    node = (node - 1) / 2;
    ++l;
  }
  return l;
}

TEST(MastersDraw, SizesByTypeAndEntriesAndRefusesTheRest) {
  struct Case {
    char type;
    int entries;
    int lines;  // 0: refused
    const char* message;
  };
  // The counts sit on both sides of each limit. Doubles grow at 25 because 8 seed places and 16
  // qualifying lines hold 24; singles grow at 49 because 16 and 32 hold 48.
  const Case cases[] = {
      {'D', 16, 0, "Masters Must have 17 to 40 entries for Doubles"},
      {'D', 17, 32, nullptr},
      {'D', 24, 32, nullptr},
      {'D', 25, 64, nullptr},
      {'D', 40, 64, nullptr},
      {'D', 41, 0, "Masters Must have 17 to 40 entries for Doubles"},
      {'S', 2, 0, "Masters Must have 33 to 80 entries for Singles"},
      {'S', 32, 0, "Masters Must have 33 to 80 entries for Singles"},
      {'S', 33, 64, nullptr},
      {'S', 48, 64, nullptr},
      {'S', 49, 128, nullptr},
      {'S', 80, 128, nullptr},
      {'S', 81, 0, "Masters Must have 33 to 80 entries for Singles"},
      {'X', 40, 0, "Must be Singles or Doubles for Masters draw"},
      {'\0', 40, 0, "Must be Singles or Doubles for Masters draw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.entries));
    Asked asked;
    // These equal the number of seed places for the type, so no question is expected.
    const int seeds = c.type == 'S' ? 16 : 8;
    const KnockoutDraw d = masters(c.entries, seeds, c.type, asked);
    EXPECT_TRUE(asked.questions.empty());
    // The message is null in the drawn cases, so it may be read only in this branch.
    if (c.lines == 0) {
      EXPECT_EQ(d.status, DrawStatus::kRefused);
      EXPECT_EQ(d.messages, std::vector<std::string_view>{c.message});
      EXPECT_TRUE(d.nodes.empty());
    } else {
      ASSERT_EQ(d.status, DrawStatus::kDrawn);
      EXPECT_EQ(d.draw_size, c.lines);
      EXPECT_EQ(d.main_count, 2 * c.lines - 1);
      EXPECT_EQ(d.draw_kind, to_int(DrawKind::kMasters));
      EXPECT_TRUE(d.messages.empty());
      // Each match puts out one entry and byes are not matches, so the count is one less than the
      // entries.
      EXPECT_EQ(d.main_matches, c.entries - 1);
    }
  }
}

// Doubles, 24 entries, 8 seeds: the seeds on the 16-node level at the
// places of the 16-line table, 8 first-round matches under the other 8.
TEST(MastersDraw, TwentyFourDoublesEntriesFillTheTreeWithoutByes) {
  Asked asked;
  const KnockoutDraw d = masters(24, 8, 'D', asked);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  EXPECT_TRUE(asked.questions.empty());
  ASSERT_EQ(d.nodes.size(), 63u);
  EXPECT_EQ(d.seeds, 8);
  // Table of 16 lines, as nodes of the 32-line tree: seeds 1, 2 fixed,
  // 3-4 and 5-8 may trade places among themselves under Seed_mode 0.
  EXPECT_EQ(d.nodes[15].seed, 1);
  EXPECT_EQ(d.nodes[30].seed, 2);
  const std::set<int> three_four = {19, 26};
  const std::set<int> five_to_eight = {22, 23, 18, 27};
  std::set<int> qualifying;
  for (int i = 15; i <= 30; ++i) {
    const DrawNode& n = d.nodes[i];
    if (n.seed >= 3 && n.seed <= 4) {
      EXPECT_TRUE(three_four.count(i)) << i;
    }
    if (n.seed >= 5) {
      EXPECT_TRUE(five_to_eight.count(i)) << i;
    }
    if (n.seed == 0) {
      EXPECT_NE(n.match, 0) << "a qualifying match at " << i;
      EXPECT_EQ(n.round, 1);
      qualifying.insert(i);
    } else {
      EXPECT_EQ(n.state, kNodeEntryPlaced);
    }
  }
  EXPECT_EQ(qualifying, (std::set<int>{16, 17, 20, 21, 24, 25, 28, 29}));
  // Leaves are filled only under a qualifying match: 33 and 34 under node 16 are taken, 31 and 32
  // under seed 1 at node 15 are empty.
  for (int i = 31; i < 63; ++i)
    EXPECT_EQ(test::occupied(d.nodes[i]), qualifying.count((i - 1) / 2) == 1) << i;
  test::expect_tree_shape(d.nodes, 0, 63);
  EXPECT_EQ(d.main_matches, 23);
}

// Singles, 40 entries, 10 seeds: the question comes; on Y the 10 seeds and
// 6 unseeded entries stand on the 16 seed places and 8 byes are spread
// over the qualifying lines.
TEST(MastersDraw, TooFewSeedsAskAndUnseededEntriesFillTheSeedPlaces) {
  Asked asked;
  const KnockoutDraw d = masters(40, 10, 'S', asked);
  EXPECT_EQ(asked.questions, std::vector<std::string>{"Incorrect Number of Seeds! Continue (Y/N)"});
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_EQ(d.nodes.size(), 127u);
  EXPECT_EQ(d.seeds, 10);
  // Node numbers count from the root, so the 32-line table's leaves, 31 to 62, are the level just
  // above the leaves of this 127-node tree.
  const SeedTable& table = *seed_table(32);
  int seeded = 0;
  int unseeded = 0;
  for (int s = 0; s < 16; ++s) {
    const DrawNode& n = d.nodes[table.nodes[s]];
    ASSERT_GT(n.player, 0) << "seed place " << s;
    (n.seed != 0 ? seeded : unseeded)++;
  }
  EXPECT_EQ(seeded, 10);
  EXPECT_EQ(unseeded, 6);
  // 32 qualifying lines for 24 entries: 8 byes, so 8 entries a round up
  // and 8 first-round matches.
  int up = 0;
  int first_round = 0;
  for (int i = 31; i < 63; ++i) {
    const DrawNode& n = d.nodes[i];
    if (n.seed != 0) continue;
    up += n.player > 0;
    first_round += n.match != 0;
  }
  // The count includes the 6 unseeded entries on seed places; taking them off leaves the byes.
  // With two entries in each of 8 matches, 8 + 16 makes the 24 qualifiers.
  EXPECT_EQ(up - unseeded, 8);
  EXPECT_EQ(first_round, 8);
  test::expect_tree_shape(d.nodes, 0, 127);
}

TEST(MastersDraw, AnswerOtherThanYesRefusesAndMoreSeedsThanPlacesAreCut) {
  Asked no;
  no.answer = false;
  EXPECT_EQ(masters(40, 10, 'S', no).status, DrawStatus::kRefused);
  EXPECT_EQ(no.questions.size(), 1u);
  // Passed straight to draw_masters, since the helper above always supplies a callback.
  DrawQuestion none;  // no one to ask: no
  SeededRandom source(1);
  DrawRandom rng(source);
  std::vector<EntryRecord> list = numbered_entries(40, 10);
  EXPECT_EQ(draw_masters(list, 'S', 0, rng, none).status, DrawStatus::kRefused);

  // Doubles with 12 seeds: asked, then 8 seeds; the other 4 play qualifying.
  Asked yes;
  const KnockoutDraw d = masters(30, 12, 'D', yes);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  EXPECT_EQ(yes.questions.size(), 1u);
  EXPECT_EQ(d.seeds, 8);
  for (int i = 0; i < 127; ++i) {
    if (d.nodes[i].player <= 0) continue;
    // Checks both directions: a seed stands only on level 4, and an unseeded entry never does,
    // even after a bye.
    EXPECT_EQ(d.nodes[i].seed != 0, level_of(i) == 4) << i;
    EXPECT_LE(d.nodes[i].seed, 8);
  }
}

// Every entry count each type takes, 0..16 seeds, with a yes to the
// question: every entry once, the seed places filled on their level and
// nothing below them, the others on qualifying lines, matches 1..M.
TEST(MastersProperty, EveryCountAndSeedCount) {
  for (char type : {'D', 'S'}) {
    const int lo = type == 'D' ? 17 : 33;
    const int hi = type == 'D' ? 40 : 80;
    for (int entries = lo; entries <= hi; ++entries) {
      for (int seeds = 0; seeds <= 16; ++seeds) {
        SCOPED_TRACE(std::string(1, type) + " " + std::to_string(entries) + " seeds " +
                     std::to_string(seeds));
        Asked asked;
        // Seeds run from 0 to 16, so the factor 17 gives each pair of counts within a type its own
        // random seed.
        const uint32_t seed = static_cast<uint32_t>(entries * 17 + seeds);
        const KnockoutDraw d = masters(entries, seeds, type, asked, seed, seeds % 6);
        ASSERT_EQ(d.status, DrawStatus::kDrawn);
        const MastersShape shape = masters_shape(type, entries);
        // Any mismatch asks exactly once, whether there are too few seeds or too many.
        EXPECT_EQ(asked.questions.size(), seeds == shape.seed_places ? 0u : 1u);
        const int size = static_cast<int>(d.nodes.size());
        ASSERT_EQ(size, 2 * shape.lines - 1);
        // Node table_size - 1 is the first leaf of a tree that size: 16 gives node 15 on level 4,
        // 32 gives node 31 on level 5.
        const int seed_level = level_of(shape.table_size - 1);
        std::vector<int> seen(entries + 1, 0);
        for (int i = 0; i < size; ++i) {
          const DrawNode& n = d.nodes[i];
          if (n.player <= 0) continue;
          // Must stop the test on failure, because the number is used as an index on the next
          // line.
          ASSERT_LE(n.player, entries);
          ++seen[n.player];
          if (n.seed != 0) {
            EXPECT_EQ(level_of(i), seed_level) << i;
          }
        }
        for (int p = 1; p <= entries; ++p) ASSERT_EQ(seen[p], 1) << "player " << p;
        const SeedTable& t = *seed_table(shape.table_size);
        for (int s = 0; s < shape.seed_places; ++s) {
          const DrawNode& n = d.nodes[t.nodes[s]];
          EXPECT_GT(n.player, 0) << "seed place " << s;
          // An entry placed here directly has no match to win first, so the node carries no match
          // number.
          EXPECT_EQ(n.match, 0);
        }
        EXPECT_EQ(d.seeds, std::min(seeds, shape.seed_places));
        test::expect_tree_shape(d.nodes, 0, size);
        std::vector<int> numbers;
        for (const DrawNode& n : d.nodes)
          if (n.match != 0) numbers.push_back(n.match);
        // Sorted numbers that equal 1 to entries - 1 show no gap and no repeat; which node has
        // which number is not tested here.
        std::sort(numbers.begin(), numbers.end());
        ASSERT_EQ(static_cast<int>(numbers.size()), entries - 1);
        for (int m = 0; m < entries - 1; ++m) ASSERT_EQ(numbers[m], m + 1);
        EXPECT_EQ(d.main_matches, entries - 1);
      }
    }
  }
}

}  // namespace
}  // namespace kv
