#include "logic/fic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "logic/knockout.h"
#include "logic/masters.h"
#include "logic/sections.h"
#include "logic/tree_checks.h"
#include "platform/headless.h"

namespace kv {
namespace {

using test::numbered_entries;

int depth_of(int node) {
  int d = 0;
  while (node > 0) {
    node = (node - 1) / 2;
    ++d;
  }
  return d;
}

KnockoutDraw main_draw(DrawKind kind, int entries, int seeds, char type, uint32_t seed = 1) {
  SeededRandom source(seed);
  DrawRandom rng(source);
  std::vector<EntryRecord> list = numbered_entries(entries, seeds, type == 'D');
  if (kind == DrawKind::kTa) return draw_ta(list, 0, rng);
  if (kind == DrawKind::kMasters)
    return draw_masters(list, type, 0, rng, [](std::string_view) { return true; });
  return draw_sections(list, kind, 0, 0, rng);
}

// The FIC round in which the loser fed to FIC node i plays first.
int entry_round(const FicDraw& f, int i) {
  return i > 0 ? f.nodes[(i - 1) / 2].round : 0;
}

// Everything a built FIC must keep, checked against the main draw it was
// built on (before: as it was, after: with its links). full: the main draw
// has no byes, so no fed place is left empty.
void check_fic(const std::vector<DrawNode>& before, const std::vector<DrawNode>& after,
               const FicDraw& f, bool full = false) {
  ASSERT_EQ(f.status, FicStatus::kBuilt);
  const int size = static_cast<int>(f.nodes.size());
  ASSERT_EQ(size, 2 * f.draw_size - 1);
  test::expect_tree_shape(f.nodes, 0, size);

  // The main draw changes in its links only.
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    DrawNode b = before[i];
    b.link = after[i].link;
    EXPECT_EQ(b, after[i]) << "main node " << i;
  }
  // Fed places and main matches name each other; a place holds the known
  // loser or waits for the match.
  int fed = 0;
  for (int i = 0; i < size; ++i) {
    const DrawNode& n = f.nodes[i];
    if (n.link == 0) continue;
    ++fed;
    ASSERT_GT(n.link, 0);
    ASSERT_LT(n.link, static_cast<int>(after.size()));
    const DrawNode& m = after[n.link];
    EXPECT_EQ(m.link, i) << "FIC node " << i;
    EXPECT_NE(m.match, 0);
    EXPECT_EQ(n.state, kNodeHeld);
    const DrawNode& upper = after[2 * n.link + 1];
    const DrawNode& lower = after[2 * n.link + 2];
    if (upper.state & kNodeLost) {
      EXPECT_EQ(n.player, upper.player);
    } else if (lower.state & kNodeLost) {
      EXPECT_EQ(n.player, lower.player);
    } else {
      EXPECT_EQ(n.player, loser_placeholder(m.match));
    }
  }
  EXPECT_EQ(fed, f.fed);
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i].link == 0) continue;
    ASSERT_LT(after[i].link, size);
    EXPECT_EQ(f.nodes[after[i].link].link, static_cast<int>(i));
  }
  // Matches 1..M, from the final, level by level and last node first.
  int expect = 1;
  for (int level = 0; (1 << level) - 1 < size; ++level)
    for (int i = std::min((2 << level) - 2, size - 1); i >= (1 << level) - 1; --i)
      if (f.nodes[i].match != 0) {
        ASSERT_EQ(f.nodes[i].match, expect++);
        EXPECT_EQ(f.nodes[i].round, depth_of(size - 1) - depth_of(i));
      }
  EXPECT_EQ(f.matches, expect - 1);
  EXPECT_EQ(f.matches, f.fed - 1);

  // Losers of a later main round never start before those of an earlier
  // one. In a full draw two losers of the same round meet in their first
  // FIC match only when theirs is the first round that feeds the FIC (with
  // byes, lone losers move up and may have no one else to meet).
  std::map<int, std::vector<int>> by_round;  // main round -> fed FIC nodes
  for (int i = 0; i < size; ++i)
    if (f.nodes[i].link != 0) by_round[after[f.nodes[i].link].round].push_back(i);
  int earliest_before = 0;
  for (const auto& [round, places] : by_round) {
    int earliest = 1 << 20;
    for (int i : places) earliest = std::min(earliest, entry_round(f, i));
    EXPECT_GE(earliest, earliest_before) << "losers of main round " << round;
    earliest_before = earliest;
    if (!full || round == by_round.begin()->first) continue;
    for (int i : places)
      if (i > 0) {
        const DrawNode& other = f.nodes[i & 1 ? i + 1 : i - 1];
        if (other.link != 0) {
          EXPECT_NE(after[other.link].round, round)
              << "two losers of main round " << round << " meet at once";
        }
      }
  }
}

FicDraw fic_of(KnockoutDraw& d, DrawKind kind, char type) {
  return build_fic(d.nodes, to_int(kind), d.draw_size, type == 'D');
}

TEST(FicFeedChoice, TablesAndSizesByKindAndDrawSize) {
  struct Case {
    DrawKind kind;
    int draw_size;
    bool doubles;
    int fic_size;  // 0: no FIC
  };
  const Case cases[] = {
      {DrawKind::kTa, 16, false, 0},       {DrawKind::kTa, 32, false, 32},
      {DrawKind::kTa, 64, true, 128},      {DrawKind::kTa, 128, false, 512},
      {DrawKind::kTa, 256, false, 512},    {DrawKind::kTa, 512, true, 512},
      {DrawKind::kMasters, 32, true, 64},  {DrawKind::kMasters, 64, true, 64},
      {DrawKind::kMasters, 64, false, 64}, {DrawKind::kMasters, 128, false, 256},
      {DrawKind::kMasters, 256, false, 0}, {DrawKind::kCompass, 32, false, 0},
      {DrawKind::kKel, 64, false, 0},      {DrawKind::kRoundRobin, 32, false, 0},
  };
  for (const Case& c : cases) {
    const FeedChoice ch = feed_choice(to_int(c.kind), c.draw_size, c.doubles);
    EXPECT_EQ(ch.fic_size, c.fic_size) << to_int(c.kind) << " " << c.draw_size;
    EXPECT_EQ(ch.table != nullptr, c.fic_size != 0);
  }
  // TA 32 and Masters 32 share a table; the two Masters 64 layouts differ.
  EXPECT_EQ(feed_choice(1, 32, false).table, feed_choice(3, 32, true).table);
  EXPECT_NE(feed_choice(3, 64, true).table, feed_choice(3, 64, false).table);
  EXPECT_EQ(feed_choice(1, 128, false).table, feed_choice(1, 512, false).table);
}

// Each table: every FIC node it names lies inside the FIC, is named once,
// and has no other fed node above or below it; its main matches lie above
// its level of k nodes.
TEST(FicFeedTables, EveryTableNamesDistinctUnrelatedPlaces) {
  const std::pair<FeedChoice, const char*> tables[] = {
      {feed_choice(1, 32, false), "TA 32"},        {feed_choice(1, 64, false), "TA 64"},
      {feed_choice(1, 128, false), "TA 128"},      {feed_choice(3, 64, true), "Masters 64 D"},
      {feed_choice(3, 64, false), "Masters 64 S"}, {feed_choice(3, 128, false), "Masters 128"},
  };
  const int fed_counts[] = {24, 56, 120, 32, 40, 72};
  int t = 0;
  for (const auto& [choice, name] : tables) {
    SCOPED_TRACE(name);
    const FeedTable& table = *choice.table;
    std::set<int> places;
    for (int p = 0; p < kFeedMatches; ++p) {
      const int node = table.fic_node[p];
      if (node == 0) continue;
      EXPECT_LT(p, table.k - 1) << "main match " << p;
      EXPECT_GE(p, 3) << "main match " << p;  // finals' and semi-finals' losers are not fed
      EXPECT_LT(node, 2 * choice.fic_size - 1);
      EXPECT_TRUE(places.insert(node).second) << "FIC node " << node << " named twice";
    }
    EXPECT_EQ(static_cast<int>(places.size()), fed_counts[t++]);
    for (int node : places)
      for (int up = node; up > 0;) {
        up = (up - 1) / 2;
        EXPECT_FALSE(places.count(up)) << node << " lies below " << up;
      }
  }
}

TEST(FicProperty, EveryTaAndMastersEntryCount) {
  struct Range {
    DrawKind kind;
    char type;
    int from, to, step;
  };
  const Range ranges[] = {
      {DrawKind::kTa, 'S', 17, 130, 1},     {DrawKind::kTa, 'D', 131, 512, 7},
      {DrawKind::kTa, 'S', 256, 256, 1},    {DrawKind::kTa, 'S', 512, 512, 1},
      {DrawKind::kMasters, 'D', 17, 40, 1}, {DrawKind::kMasters, 'S', 33, 80, 1},
  };
  for (const Range& r : ranges)
    for (int entries = r.from; entries <= r.to; entries += r.step)
      for (int seeds : {0, 3, 8, 16}) {
        SCOPED_TRACE(std::to_string(to_int(r.kind)) + r.type + " " + std::to_string(entries) +
                     " seeds " + std::to_string(seeds));
        KnockoutDraw d =
            main_draw(r.kind, entries, seeds, r.type, static_cast<uint32_t>(entries + seeds));
        ASSERT_EQ(d.status, DrawStatus::kDrawn);
        const std::vector<DrawNode> before = d.nodes;
        const FicDraw f = fic_of(d, r.kind, r.type);
        const bool full = r.kind == DrawKind::kTa
                              ? entries == d.draw_size
                              : entries == masters_shape(r.type, entries).capacity;
        check_fic(before, d.nodes, f, full);
        if (HasFailure()) return;
      }
}

// TA 32 with 20 entries: only 4 first-round matches are played; the empty
// first-round places collapse, the lone losers move up a round and the
// FIC's empty leaf row goes.
TEST(FicDraw, TaThirtyTwoWithTwentyEntriesCollapses) {
  for (int seeds : {0, 4, 16}) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(std::to_string(seeds) + " seeds, random " + std::to_string(seed));
      KnockoutDraw d = main_draw(DrawKind::kTa, 20, seeds, 'S', seed);
      const std::vector<DrawNode> before = d.nodes;
      const FicDraw f = fic_of(d, DrawKind::kTa, 'S');
      check_fic(before, d.nodes, f);
      EXPECT_EQ(f.draw_size, 16);
      EXPECT_EQ(f.nodes.size(), 31u);
      EXPECT_EQ(f.fed, 12);
      EXPECT_EQ(f.matches, 11);
      int first_round_losers = 0;
      for (int i = 15; i < 31; ++i) {
        const DrawNode& n = f.nodes[i];
        if (n.link == 0) continue;
        const int main_round = d.nodes[n.link].round;
        first_round_losers += main_round == 1;
        // A first-round loser moved up from the 32-line row: the FIC match
        // above it is its first, against a second-round loser.
        if (main_round == 1) {
          const DrawNode& other = f.nodes[i & 1 ? i + 1 : i - 1];
          EXPECT_EQ(d.nodes[other.link].round, 2) << i;
          EXPECT_EQ(entry_round(f, i), 1);
        }
      }
      EXPECT_EQ(first_round_losers, 4);
      // The cleared first-round places of the main draw feed nothing.
      for (int p = 15; p <= 30; ++p) EXPECT_EQ(d.nodes[p].link != 0, d.nodes[p].match != 0) << p;
    }
  }
}

TEST(FicDraw, MastersThirtyTwoEndsWithThirtyTwoLines) {
  KnockoutDraw d = main_draw(DrawKind::kMasters, 24, 8, 'D');
  const std::vector<DrawNode> before = d.nodes;
  const FicDraw f = fic_of(d, DrawKind::kMasters, 'D');
  check_fic(before, d.nodes, f, true);
  EXPECT_EQ(f.draw_size, 32);
  EXPECT_EQ(f.nodes.size(), 63u);
  EXPECT_EQ(f.fed, 16);
}

TEST(FicDraw, TaSixtyFourBringsEachRoundInLater) {
  KnockoutDraw d = main_draw(DrawKind::kTa, 64, 8, 'S');
  const std::vector<DrawNode> before = d.nodes;
  const FicDraw f = fic_of(d, DrawKind::kTa, 'S');
  check_fic(before, d.nodes, f, true);
  EXPECT_EQ(f.draw_size, 128);
  std::map<int, std::set<int>> entry;  // main round -> FIC rounds of the first match
  for (int i = 0; i < static_cast<int>(f.nodes.size()); ++i)
    if (f.nodes[i].link != 0) entry[d.nodes[f.nodes[i].link].round].insert(entry_round(f, i));
  EXPECT_EQ(entry[1], std::set<int>{1});
  EXPECT_EQ(entry[2], std::set<int>{2});
  EXPECT_EQ(entry[3], std::set<int>{4});
  EXPECT_EQ(entry.size(), 3u);
  // First-round losers meet each other in the FIC's first round.
  for (int i = 127; i < 255; ++i)
    if (f.nodes[i].link != 0) {
      EXPECT_EQ(d.nodes[f.nodes[i].link].round, 1) << i;
    }
}

// Results already in: the recorded losers are fed by name, the others wait
// for their match.
TEST(FicDraw, LosersKnownAlreadyAreFedByName) {
  KnockoutDraw d = main_draw(DrawKind::kTa, 32, 0, 'S');
  // Main matches 15 and 18 (first round) and 7 (second round) played.
  const struct {
    int match_node;
    bool upper_won;
  } played[] = {{15, true}, {18, false}};
  for (const auto& p : played) {
    DrawNode& winner = d.nodes[2 * p.match_node + (p.upper_won ? 1 : 2)];
    DrawNode& loser = d.nodes[2 * p.match_node + (p.upper_won ? 2 : 1)];
    winner.state |= kNodeWon;
    loser.state |= kNodeLost;
    d.nodes[p.match_node].player = winner.player;
    d.nodes[p.match_node].state |= kNodePlayed;
  }
  const std::vector<DrawNode> before = d.nodes;
  const FicDraw f = fic_of(d, DrawKind::kTa, 'S');
  check_fic(before, d.nodes, f);
  EXPECT_EQ(f.nodes[31].player, d.nodes[32].player);  // the loser of node 15
  EXPECT_EQ(f.nodes[36].player, d.nodes[37].player);  // the loser of node 18
  EXPECT_EQ(f.nodes[32].player, loser_placeholder(d.nodes[16].match));
  EXPECT_EQ(f.nodes[30].player, loser_placeholder(d.nodes[7].match));
}

TEST(FicDraw, DrawsWithoutATableGetNone) {
  struct Case {
    DrawKind kind;
    int entries;
  };
  for (const Case c : {Case{DrawKind::kTa, 16}, Case{DrawKind::kTa, 9},
                       Case{DrawKind::kCompass, 32}, Case{DrawKind::kKel, 40}}) {
    KnockoutDraw d = main_draw(c.kind, c.entries, 0, 'S');
    ASSERT_EQ(d.status, DrawStatus::kDrawn);
    const std::vector<DrawNode> before = d.nodes;
    const FicDraw f = fic_of(d, c.kind, 'S');
    EXPECT_EQ(f.status, FicStatus::kNoTable) << c.entries;
    EXPECT_TRUE(f.nodes.empty());
    EXPECT_EQ(d.nodes, before);
  }
  // A stored tree too short for its draw size.
  std::vector<DrawNode> short_tree(31);
  EXPECT_EQ(build_fic(short_tree, 1, 32, false).status, FicStatus::kNoTable);
}

}  // namespace
}  // namespace kv
