// Property tests of the Compass and KEL draws over every entry count they
// take, with up to sixteen seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/section_list.h"
#include "logic/sections.h"
#include "logic/tree_checks.h"
#include "platform/headless.h"

namespace kv {
namespace {

void check_sections(const KnockoutDraw& d, const std::vector<SectionInfo>& plan, int entries,
                    int seeds, int limit) {
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_FALSE(plan.empty());
  const std::vector<DrawNode>& nodes = d.nodes;
  const int size = static_cast<int>(nodes.size());
  EXPECT_EQ(d.main_count, size);
  EXPECT_EQ(d.draw_size, draw_size_for(entries));
  EXPECT_EQ(d.entries, entries);
  EXPECT_EQ(d.seeds, std::min(seeds, seed_table_count(draw_size_for(entries))));
  EXPECT_LE(static_cast<int>(plan.size()), limit > 0 ? limit : std::max(1, entries / 2));

  // The sections tile the array, each a tree of its own shape.
  int at = 0;
  for (const SectionInfo& s : plan) {
    EXPECT_EQ(s.first, at);
    at += s.nodes;
    test::expect_tree_shape(nodes, s.first, s.nodes);
  }
  ASSERT_EQ(at, size);

  // Every entry once, all in the main section.
  std::vector<int> seen(entries + 1, 0);
  for (int i = 0; i < size; ++i) {
    const DrawNode& n = nodes[i];
    if (n.player <= 0) continue;
    ASSERT_LE(n.player, entries);
    EXPECT_LT(i, plan[0].nodes) << "entry outside the main section at " << i;
    EXPECT_EQ(n.state, kNodeEntryPlaced);
    ++seen[n.player];
  }
  for (int p = 1; p <= entries; ++p) EXPECT_EQ(seen[p], 1) << "player " << p;

  // Matches are numbered round by round from the last, within a round
  // section by section from the last, within a section last node first: so
  // finals that share the draw's last round come first, the last section's
  // first.
  struct Key {
    int round, section, index;
  };
  std::vector<std::pair<int, Key>> matches;
  for (const SectionInfo& s : plan) {
    EXPECT_EQ(nodes[s.first].round, s.final_round);
    for (int k = 0; k < s.nodes; ++k) {
      const DrawNode& n = nodes[s.first + k];
      if (n.match != 0) matches.push_back({n.match, {n.round, s.number, s.first + k}});
    }
  }
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    const Key& x = a.second;
    const Key& y = b.second;
    if (x.round != y.round) return x.round > y.round;
    if (x.section != y.section) return x.section > y.section;
    return x.index > y.index;
  });
  for (size_t m = 0; m < matches.size(); ++m)
    ASSERT_EQ(matches[m].first, static_cast<int>(m) + 1) << "numbering order";
  const int count = static_cast<int>(plan.size());
  EXPECT_EQ(static_cast<int>(matches.size()), d.main_matches);
  EXPECT_EQ(d.main_unplayed, d.main_matches);
  const int matches_made = d.main_matches;

  // Each loser's place is linked from exactly one match and back, waits
  // for that match's number, lies in a later section and is played after it.
  int places = 0;
  for (int i = 0; i < size; ++i) {
    const DrawNode& n = nodes[i];
    if (n.player < 0) {
      ++places;
      ASSERT_GT(n.link, 0);
      ASSERT_LT(n.link, size);
      const DrawNode& from = nodes[n.link];
      EXPECT_NE(from.match, 0);
      EXPECT_EQ(from.link, i);
      EXPECT_EQ(n.player, loser_placeholder(from.match));
      EXPECT_EQ(n.state, kNodeHeld);
      EXPECT_LT(n.link, i);
      int local = i;
      for (const SectionInfo& s : plan)
        if (i >= s.first && i < s.first + s.nodes) local = i - s.first;
      ASSERT_GT(local, 0) << "a loser's place at a section's root";
      const DrawNode& next = nodes[i - local + (local - 1) / 2];
      EXPECT_GT(next.round, from.round) << "loser of match " << from.match;
    } else if (n.match != 0 && n.link != 0) {
      ASSERT_GT(n.link, i);
      ASSERT_LT(n.link, size);
      EXPECT_EQ(nodes[n.link].link, i);
    }
  }
  // Each section after the main one has as many arrivals as it has
  // entries: 2 to its lines.
  int arrivals = 0;
  for (size_t k = 1; k < plan.size(); ++k) {
    int in = 0;
    for (int j = plan[k].first; j < plan[k].first + plan[k].nodes; ++j) in += nodes[j].player < 0;
    EXPECT_GE(in, 2);
    EXPECT_LE(2 * in, plan[k].nodes + 1);
    EXPECT_GT(2 * in, (plan[k].nodes + 1) / 2) << "section " << k + 1 << " more than half byes";
    arrivals += in;
  }
  EXPECT_EQ(arrivals, places);
  // A knockout of n entries has n - 1 matches.
  EXPECT_EQ(matches_made, entries + arrivals - count);

  // Readers rebuild the same sections from the stored nodes.
  const std::vector<SectionInfo> read = section_list(nodes);
  ASSERT_EQ(read.size(), plan.size());
  for (size_t k = 0; k < plan.size(); ++k) {
    EXPECT_EQ(read[k].number, plan[k].number);
    EXPECT_EQ(read[k].parent, plan[k].parent);
    EXPECT_EQ(read[k].nodes, plan[k].nodes);
    EXPECT_EQ(read[k].first, plan[k].first);
    EXPECT_EQ(read[k].final_round, plan[k].final_round);
  }
}

void run(int entries, int seeds, DrawKind kind, int limit, uint32_t seed) {
  SCOPED_TRACE("entries " + std::to_string(entries) + " seeds " + std::to_string(seeds) +
               " limit " + std::to_string(limit));
  SeededRandom source(seed);
  DrawRandom rng(source);
  std::vector<EntryRecord> list = test::numbered_entries(entries, seeds);
  std::mt19937 gen(seed);
  std::shuffle(list.begin(), list.end(), gen);
  std::vector<SectionInfo> plan;
  const KnockoutDraw d = draw_sections(list, kind, limit, static_cast<int>(seed % 6), rng, &plan);
  check_sections(d, plan, entries, seeds, kind == DrawKind::kCompass ? 8 : limit);
}

TEST(CompassProperty, EveryAcceptedCountWithUpToSixteenSeeds) {
  for (int e = 2; e <= 512; e *= 2)
    for (int entries : {e, e * 3 / 4}) {
      if (entries < 2 || entries > 384) continue;  // beyond, too many matches to link
      for (int seeds = 0; seeds <= std::min(16, entries); ++seeds) {
        run(entries, seeds, DrawKind::kCompass, 8, static_cast<uint32_t>(entries * 17 + seeds));
        if (HasFailure()) return;
      }
    }
}

TEST(KelProperty, EveryCountAndSectionLimit) {
  for (int entries = 4; entries <= 64; ++entries)
    for (int limit = 0; limit <= entries / 2; limit = limit == 0 ? 2 : limit + 1) {
      const int seeds = (entries * 7 + limit) % 17;
      run(entries, std::min(seeds, entries), DrawKind::kKel, limit,
          static_cast<uint32_t>(entries * 131 + limit));
      if (HasFailure()) return;
    }
}

TEST(KelProperty, WithoutALimitWithNoneToSixteenSeeds) {
  for (int entries = 4; entries <= 64; ++entries) {
    for (int seeds = 0; seeds <= std::min(16, entries); seeds += 4) {
      run(entries, seeds, DrawKind::kKel, 0, static_cast<uint32_t>(entries + seeds));
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kv
