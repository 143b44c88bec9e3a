// Property tests of the TA draw over many random entry lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "logic/knockout.h"
#include "platform/headless.h"

namespace kv {
namespace {

struct Input {
  std::vector<EntryRecord> list;
  std::map<int16_t, int16_t> expected_seed;  // player -> seed after the draw
  int seeds = 0;                             // renumbered seeds kept
};

// count entries; typed distinct seeds (with gaps) on `typed` of them.
Input make_input(int count, int typed, std::mt19937& gen, bool doubles) {
  Input in;
  std::vector<int16_t> players(count);
  std::iota(players.begin(), players.end(), int16_t{1});
  std::shuffle(players.begin(), players.end(), gen);
  std::vector<int16_t> values(40);
  std::iota(values.begin(), values.end(), int16_t{1});
  std::shuffle(values.begin(), values.end(), gen);
  values.resize(typed);
  for (int i = 0; i < count; ++i) {
    const int16_t partner = doubles ? static_cast<int16_t>(1000 + players[i]) : 0;
    in.list.push_back({players[i], partner, i < typed ? values[i] : int16_t{0}});
  }
  std::shuffle(in.list.begin(), in.list.end(), gen);
  std::vector<EntryRecord> seeded;
  for (const EntryRecord& e : in.list) {
    if (e.seed > 0) seeded.push_back(e);
    in.expected_seed[e.player] = 0;
  }
  std::sort(seeded.begin(), seeded.end(),
            [](const EntryRecord& a, const EntryRecord& b) { return a.seed < b.seed; });
  in.seeds = std::min<int>(static_cast<int>(seeded.size()), seed_table_count(draw_size_for(count)));
  for (int r = 0; r < in.seeds; ++r)
    in.expected_seed[seeded[r].player] = static_cast<int16_t>(r + 1);
  return in;
}

int depth_of(int node) {
  return std::bit_width(static_cast<unsigned>(node) + 1) - 1;
}

// The seed groups of each Seed_mode, written out: first and last seed and
// the operations (F free shuffle, P parity shuffle, S pair swap).
struct ModeGroup {
  int first;
  int last;
  const char* ops;
};
const std::vector<ModeGroup>& mode_groups(int mode) {
  static const std::vector<ModeGroup> kMode0 = {{1, 2, ""}, {3, 4, "S"}, {5, 8, "F"}, {9, 16, "F"}};
  static const std::vector<ModeGroup> kPairs = {{1, 2, ""},    {3, 4, "S"},  {5, 6, "S"},
                                                {7, 8, "S"},   {9, 10, "S"}, {11, 12, "S"},
                                                {13, 14, "S"}, {15, 16, "S"}};
  static const std::vector<ModeGroup> kMode3 = {{1, 2, ""}, {3, 8, "PS"}, {9, 16, "PS"}};
  static const std::vector<ModeGroup> kMode5 = {
      {1, 2, ""}, {3, 4, "S"}, {5, 8, "PS"}, {9, 16, "PS"}};
  switch (mode) {
    case 1:
    case 2:
    case 4:
      return kPairs;
    case 3:
      return kMode3;
    case 5:
      return kMode5;
    default:
      return kMode0;
  }
}

// For each seed 1..16, the seed places (0 = seed 1's place in the table) it
// may end on with `seeds` seeds under a Seed_mode, worked out as sets: an
// operation that may exchange two positions lets each of them take whatever
// the other could hold. Groups run in order, and inside a group the free
// shuffle comes first, then the parity shuffle, then the pair swap.
std::vector<std::set<int>> reachable_places(int seeds, int mode) {
  std::vector<std::set<int>> reach(kMaxSeeds);
  for (int i = 0; i < kMaxSeeds; ++i) reach[i] = {i};
  for (const ModeGroup& g : mode_groups(mode)) {
    if (g.first > seeds) break;
    const int f = g.last - g.first + 1;
    const int n = std::min(seeds - f, f);
    if (n <= 0) continue;
    const int base = g.first - 1;
    const std::string ops = g.ops;
    // Every position of `members` may come to hold what any of them held.
    auto join = [&](const std::vector<int>& members) {
      std::set<int> all;
      for (int m : members) all.insert(reach[base + m].begin(), reach[base + m].end());
      for (int m : members) reach[base + m] = all;
    };
    if (ops.find('F') != std::string::npos && n > 1) {
      std::vector<int> members(n);
      std::iota(members.begin(), members.end(), 0);
      join(members);
    }
    if (ops.find('P') != std::string::npos && n > 2) {
      for (int parity : {0, 1}) {
        std::vector<int> members;
        for (int i = parity; i < n; i += 2) members.push_back(i);
        join(members);
      }
    }
    if (ops.find('S') != std::string::npos)
      for (int i = 0; i < n; i += 2) join({i, i + 1});
  }
  return reach;
}

// The leaves seed s may stand on under a Seed_mode.
std::set<int> reachable_leaves(int n, int seeds, int seed, int mode) {
  const SeedTable& t = *seed_table(n);
  std::set<int> leaves;
  const std::vector<std::set<int>> reach = reachable_places(seeds, mode);
  for (int place : reach[seed - 1]) leaves.insert(t.nodes[place]);
  return leaves;
}

void check_draw(const KnockoutDraw& d, const Input& in, int mode, const std::string& where) {
  SCOPED_TRACE(where);
  const int count = static_cast<int>(in.list.size());
  const int n = draw_size_for(count);
  const int byes = n - count;
  const int levels = depth_of(n - 1);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_EQ(static_cast<int>(d.nodes.size()), 2 * n - 1);
  EXPECT_EQ(d.draw_size, n);
  EXPECT_EQ(d.entries, count);
  EXPECT_EQ(d.seeds, in.seeds);
  EXPECT_EQ(d.main_count, 2 * n - 1);
  EXPECT_EQ(d.main_size, 32);
  EXPECT_EQ(d.draw_kind, 1);

  // Every node is an entry, a match or all zeros; entries appear once.
  std::vector<int> seen(1024, 0);
  int distinct = 0;
  std::vector<int> match_nodes;
  for (int i = 0; i < static_cast<int>(d.nodes.size()); ++i) {
    const DrawNode& x = d.nodes[i];
    if (x.player != 0) {
      ASSERT_GT(x.player, 0) << i;
      EXPECT_EQ(x.state, kNodeEntryPlaced) << i;
      EXPECT_EQ(x.match, 0) << i;
      EXPECT_EQ(x.position, i);
      ASSERT_LT(x.player, 1024);
      distinct += seen[x.player]++ == 0;
      EXPECT_EQ(x.partner, in.list[0].partner == 0 ? 0 : 1000 + x.player);
      if (i > 0) {
        EXPECT_NE(d.nodes[(i - 1) / 2].match, 0) << "entry " << i << " under no match";
      }
    } else if (x.match != 0) {
      EXPECT_EQ(x.state, 0) << i;
      EXPECT_EQ(x.position, i);
      EXPECT_EQ(x.round, levels - depth_of(i)) << i;
      ASSERT_LT(2 * i + 2, static_cast<int>(d.nodes.size())) << "leaf match " << i;
      for (int c : {2 * i + 1, 2 * i + 2})
        EXPECT_TRUE(d.nodes[c].player != 0 || d.nodes[c].match != 0) << "bye meets bye at " << i;
      match_nodes.push_back(i);
    } else {
      EXPECT_EQ(x, DrawNode{}) << i;
    }
  }
  ASSERT_EQ(distinct, count);
  for (const EntryRecord& e : in.list) EXPECT_EQ(seen[e.player], 1) << e.player;

  // Matches numbered 1..M from the final, level by level, last node first.
  const int matches = count - 1;
  ASSERT_EQ(static_cast<int>(match_nodes.size()), matches);
  EXPECT_EQ(d.main_matches, matches);
  EXPECT_EQ(d.main_unplayed, matches);
  EXPECT_EQ(d.nodes[0].match, 1);
  int expect = 1;
  for (int level = 0; level <= levels; ++level)
    for (int i = (2 << level) - 2; i >= (1 << level) - 1; --i)
      if (d.nodes[i].match != 0) {
        ASSERT_EQ(d.nodes[i].match, expect) << i;
        ++expect;
      }

  // Seeds: the top ones get the byes, the rest stand on leaves; seeds 1 and
  // 2 are at lines 1 and N; from 32 lines on (where no two seed lines are
  // neighbours) every seed stands on a place its Seed_mode lets it reach.
  const int seed_byes = std::min(byes, in.seeds);
  for (int i = 0; i < static_cast<int>(d.nodes.size()); ++i) {
    const DrawNode& x = d.nodes[i];
    if (x.seed == 0) continue;
    EXPECT_EQ(x.seed, in.expected_seed.at(x.player));
    const bool on_leaf = i >= n - 1;
    EXPECT_EQ(on_leaf, x.seed > seed_byes) << "seed " << int(x.seed) << " node " << i;
    const int leaf_a = on_leaf ? i : 2 * i + 1;
    const int leaf_b = on_leaf ? i : 2 * i + 2;
    if (x.seed == 1) {
      EXPECT_EQ(leaf_a, n - 1);
    }
    if (x.seed == 2) {
      EXPECT_EQ(leaf_b, 2 * n - 2);
    }
    if (n >= 32) {
      const std::set<int> places = reachable_leaves(n, in.seeds, x.seed, mode);
      EXPECT_TRUE(places.count(leaf_a) || places.count(leaf_b))
          << "seed " << int(x.seed) << " node " << i;
    }
  }

  // Undraw gives back the entry list with the renumbered seeds.
  const std::vector<EntryRecord> back = entries_from_draw(d.nodes);
  ASSERT_EQ(static_cast<int>(back.size()), count);
  for (const EntryRecord& e : back) EXPECT_EQ(e.seed, in.expected_seed.at(e.player)) << e.player;
}

TEST(SeedModeReach, TheWrittenGroupsAreTheEngines) {
  for (int mode = 0; mode <= 6; ++mode) {
    const auto engine = seed_mode_groups(mode);
    const std::vector<ModeGroup>& written = mode_groups(mode);
    ASSERT_EQ(engine.size(), written.size()) << mode;
    for (size_t i = 0; i < written.size(); ++i) {
      const std::string ops = written[i].ops;
      const uint8_t want = (ops.find('F') != std::string::npos ? kFreeShuffle : 0) |
                           (ops.find('P') != std::string::npos ? kParityShuffle : 0) |
                           (ops.find('S') != std::string::npos ? kPairSwap : 0);
      EXPECT_EQ(engine[i].first, written[i].first) << mode << " " << i;
      EXPECT_EQ(engine[i].last, written[i].last) << mode << " " << i;
      EXPECT_EQ(engine[i].ops, want) << mode << " " << i;
    }
  }
}

// Where the order of a group's operations shows: the parity shuffle
// before the pair swap lets the odd seed of a pair reach the next even
// seed's place, never the other way round.
TEST(SeedModeReach, TheOrderOfAGroupsOperationsDecidesWhereSeedsGo) {
  struct Case {
    int mode, seeds, seed, place_of;
    bool reachable;
  };
  const Case cases[] = {
      {5, 7, 6, 7, true},    {5, 7, 7, 6, false},    {5, 7, 5, 7, true},    {5, 7, 7, 8, true},
      {3, 11, 10, 11, true}, {3, 11, 11, 10, false}, {3, 11, 11, 12, true}, {3, 11, 9, 11, true},
      {3, 11, 10, 9, true},  {3, 11, 10, 12, false}, {0, 6, 5, 6, true},    {0, 6, 5, 7, false},
      {0, 12, 9, 12, true},  {0, 6, 2, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reachable_places(c.seeds, c.mode)[c.seed - 1].count(c.place_of - 1) == 1, c.reachable)
        << "mode " << c.mode << " seeds " << c.seeds << ": seed " << c.seed << " on seed "
        << c.place_of << "'s place";
}

// Over many shuffles each seed lands on every place its Seed_mode lets it
// reach, and on no other.
TEST(SeedModeReach, EverySeedReachesExactlyItsPlaces) {
  SeededRandom source(99);
  DrawRandom rng(source, [t = 0u]() mutable {
    t = t * 75u + 74u;
    return static_cast<int>(t & 0x7FFF);
  });
  for (int size : {4, 8, 16, 64}) {
    const SeedTable& t = *seed_table(size);
    for (int mode = 0; mode <= 6; ++mode)
      for (int seeds = 0; seeds <= t.count; ++seeds) {
        std::vector<std::set<int>> seen(kMaxSeeds);
        for (int round = 0; round < 300; ++round) {
          const auto places = seed_places(t, seeds, mode, rng);
          for (int s = 0; s < seeds; ++s) {
            const auto at = std::find(t.nodes.begin(), t.nodes.begin() + t.count, places[s]);
            ASSERT_NE(at, t.nodes.begin() + t.count);
            seen[s].insert(static_cast<int>(at - t.nodes.begin()));
          }
        }
        const std::vector<std::set<int>> reach = reachable_places(seeds, mode);
        for (int s = 0; s < seeds; ++s)
          EXPECT_EQ(seen[s], reach[s])
              << "size " << size << " mode " << mode << " seeds " << seeds << " seed " << s + 1;
      }
  }
}

// Entry counts 2..512 in blocks, so the blocks can run side by side.
class KnockoutEveryCount : public ::testing::TestWithParam<int> {};

TEST_P(KnockoutEveryCount, EveryEntryCountWithUpToSixteenSeeds) {
  const int from = std::max(2, GetParam() * 64);
  const int to = GetParam() * 64 + 63;
  std::mt19937 gen(2024 + GetParam());
  for (int count = from; count <= std::min(to, 512); ++count) {
    for (int typed = 0; typed <= std::min(16, count); ++typed) {
      const int mode = (count + typed) % 7;  // 6 is taken as 0
      Input in = make_input(count, typed, gen, (count + typed) % 5 == 0);
      SeededRandom source(static_cast<uint32_t>(count * 31 + typed));
      DrawRandom rng(source, [t = static_cast<uint32_t>(count)]() mutable {
        t = t * 75u + 74u;
        return static_cast<int>(t & 0x7FFF);
      });
      std::vector<EntryRecord> list = in.list;
      const KnockoutDraw d = draw_ta(list, mode, rng);
      check_draw(d, in, mode,
                 "count " + std::to_string(count) + " seeds " + std::to_string(typed) + " mode " +
                     std::to_string(mode));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, KnockoutEveryCount, ::testing::Range(0, 9));

// Small draws, where seeds fill most of the lines and may stand beside each
// other, drawn many times under every Seed_mode.
TEST(KnockoutProperty, CrowdedSmallDrawsKeepEveryEntry) {
  std::mt19937 gen(77);
  for (int count = 2; count <= 20; ++count)
    for (int typed = 0; typed <= std::min(16, count); ++typed)
      for (int mode = 0; mode <= 5; ++mode)
        for (int round = 0; round < 12; ++round) {
          Input in = make_input(count, typed, gen, false);
          SeededRandom source(static_cast<uint32_t>(gen()));
          DrawRandom rng(source);
          std::vector<EntryRecord> list = in.list;
          const KnockoutDraw d = draw_ta(list, mode, rng);
          check_draw(d, in, mode,
                     "count " + std::to_string(count) + " seeds " + std::to_string(typed) +
                         " mode " + std::to_string(mode));
          if (::testing::Test::HasFailure()) return;
        }
}

TEST(KnockoutProperty, MoreTypedSeedsThanPlacesAreCapped) {
  std::mt19937 gen(5);
  for (int count : {17, 20, 24, 31, 33, 100, 512})
    for (int typed : {17, 20, 30}) {
      if (typed > count) continue;
      Input in = make_input(count, typed, gen, false);
      SeededRandom source(static_cast<uint32_t>(count + typed));
      DrawRandom rng(source);
      std::vector<EntryRecord> list = in.list;
      const KnockoutDraw d = draw_ta(list, 0, rng);
      ASSERT_EQ(d.messages.size(), 1u);
      EXPECT_EQ(d.messages[0], kTooManySeedsMessage);
      check_draw(d, in, 0, "count " + std::to_string(count) + " typed " + std::to_string(typed));
    }
}

}  // namespace
}  // namespace kv
