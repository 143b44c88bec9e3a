#include "logic/sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logic/tree_checks.h"
#include "platform/headless.h"

namespace kv {
namespace {

using test::numbered_entries;

struct Made {
  KnockoutDraw draw;
  std::vector<SectionInfo> sections;
};

Made make(int entries, int seeds, DrawKind kind, int limit, uint32_t seed = 1) {
  SeededRandom source(seed);
  DrawRandom rng(source);
  std::vector<EntryRecord> list = numbered_entries(entries, seeds);
  Made m;
  m.draw = draw_sections(list, kind, limit, 0, rng, &m.sections);
  return m;
}

// The section a node index lies in (1-based), 0 when none.
int section_of(const std::vector<SectionInfo>& sections, int node) {
  for (const SectionInfo& s : sections)
    if (node >= s.first && node < s.first + s.nodes) return s.number;
  return 0;
}

int depth_of(int local) {
  int d = 0;
  while (local > 0) {
    local = (local - 1) / 2;
    ++d;
  }
  return d;
}

// Where a section's losers come from: its parent and the levels of the
// parent's tree (0 = final) holding their matches, deepest level first in
// line order.
struct Feed {
  int parent = 0;
  std::vector<int> levels;  // level of the source match of each arrival, in line order
};

Feed feed_of(const Made& m, int number) {
  const SectionInfo& s = m.sections[number - 1];
  Feed f;
  const std::vector<DrawNode>& nodes = m.draw.nodes;
  // Arrivals in line order: walk leaves, then their parents for byes, as the
  // sheet reads them (a node's line is its first leaf).
  std::vector<std::pair<int, int>> arrivals;  // (first line, source)
  for (int k = 0; k < s.nodes; ++k) {
    const DrawNode& n = nodes[s.first + k];
    if (n.player >= 0) continue;
    int leaf = k;
    while (2 * leaf + 1 < s.nodes) leaf = 2 * leaf + 1;
    arrivals.push_back({leaf, n.link});
  }
  std::sort(arrivals.begin(), arrivals.end());
  for (const auto& [line, source] : arrivals) {
    const int from = section_of(m.sections, source);
    if (f.parent == 0) f.parent = from;
    EXPECT_EQ(from, f.parent) << "section " << number << " fed from two sections";
    f.levels.push_back(depth_of(source - m.sections[from - 1].first));
  }
  return f;
}

std::vector<int> repeat(int level, int times) {
  return std::vector<int>(static_cast<size_t>(times), level);
}

TEST(SectionAllowance, EightSectionsShareThreeLevels) {
  const int expected[] = {3, 0, 1, 0, 2, 0, 1, 0};
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(section_allowance(s, 8), expected[s - 1]) << s;
  EXPECT_EQ(section_allowance(1, 3), 2);
  EXPECT_EQ(section_allowance(2, 3), 0);
  EXPECT_EQ(section_allowance(3, 3), 0);
  EXPECT_EQ(section_allowance(1, 2), 1);
  EXPECT_EQ(section_allowance(1, 1), 0);
}

// Compass with 32 entries: eight sections of 63, 7, 15, 7, 31, 7, 15, 7
// nodes, all finals in round 5, each fed from the round the table names.
TEST(CompassDraw, ThirtyTwoEntriesMakeTheEightSections) {
  const Made m = make(32, 4, DrawKind::kCompass, 8);
  ASSERT_EQ(m.draw.status, DrawStatus::kDrawn);
  EXPECT_EQ(m.draw.nodes.size(), 152u);
  EXPECT_EQ(m.draw.main_count, 152);
  EXPECT_EQ(m.draw.draw_size, 32);
  EXPECT_EQ(m.draw.draw_kind, 4);
  struct Row {
    int nodes, first, parent;
    std::vector<int> levels;  // source levels in the parent, in line order
  };
  const Row rows[] = {
      {63, 0, 0, {}},
      {7, 63, 1, repeat(2, 4)},    // quarter-finals of the main section
      {15, 70, 1, repeat(3, 8)},   // its second round
      {7, 85, 3, repeat(2, 4)},    // first round of section 3
      {31, 92, 1, repeat(4, 16)},  // first round of the main section
      {7, 123, 5, repeat(2, 4)},   // quarter-finals of section 5
      {15, 130, 5, repeat(3, 8)},  // first round of section 5
      {7, 145, 7, repeat(2, 4)},   // first round of section 7
  };
  ASSERT_EQ(m.sections.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("section " + std::to_string(k + 1));
    const SectionInfo& s = m.sections[k];
    EXPECT_EQ(s.number, k + 1);
    EXPECT_EQ(s.nodes, rows[k].nodes);
    EXPECT_EQ(s.first, rows[k].first);
    EXPECT_EQ(s.parent, rows[k].parent);
    EXPECT_EQ(s.final_round, 5);
    // Finals first, the last section's final is match 1.
    EXPECT_EQ(m.draw.nodes[s.first].match, 8 - k);
    EXPECT_EQ(m.draw.nodes[s.first].round, 5);
    if (k > 0) {
      const Feed f = feed_of(m, k + 1);
      EXPECT_EQ(f.parent, rows[k].parent);
      EXPECT_EQ(f.levels, rows[k].levels);
    }
  }
  // Semi-final losers of sections 1 and 5 and first-round losers of the
  // 4-entry sections get no section; nor does any final's loser.
  auto linked = [&](int section, int level) {
    const SectionInfo& s = m.sections[section - 1];
    int count = 0;
    for (int k = (1 << level) - 1; k < (2 << level) - 1; ++k)
      count += m.draw.nodes[s.first + k].link != 0;
    return count;
  };
  for (int s : {1, 5}) EXPECT_EQ(linked(s, 1), 0) << s;
  for (int s : {2, 4, 6, 8}) EXPECT_EQ(linked(s, 1), 0) << s;
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(linked(s, 0), 0) << s;
  // 31 + 3 + 7 + 3 + 15 + 3 + 7 + 3 matches.
  EXPECT_EQ(m.draw.main_matches, 72);
  EXPECT_EQ(m.draw.main_unplayed, 72);
}

// Compass with 24 entries: a 32-line main section with 8 byes to the seeds.
TEST(CompassDraw, TwentyFourEntriesGiveTheByesToTheSeedsAndEndTwoRoundsApart) {
  const Made m = make(24, 8, DrawKind::kCompass, 8);
  ASSERT_EQ(m.draw.status, DrawStatus::kDrawn);
  struct Row {
    int entries, parent, final_round;
    std::vector<int> levels;
  };
  const Row rows[] = {
      {24, 0, 5, {}},          {4, 1, 5, repeat(2, 4)}, {8, 1, 5, repeat(3, 8)},
      {4, 3, 5, repeat(2, 4)}, {8, 1, 4, repeat(4, 8)}, {2, 5, 4, repeat(1, 2)},
      {4, 5, 4, repeat(2, 4)}, {2, 7, 4, repeat(1, 2)},
  };
  ASSERT_EQ(m.sections.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("section " + std::to_string(k + 1));
    const SectionInfo& s = m.sections[k];
    EXPECT_EQ(s.parent, rows[k].parent);
    EXPECT_EQ(s.final_round, rows[k].final_round);
    EXPECT_EQ(s.nodes, 2 * draw_size_for(rows[k].entries) - 1);
    if (k > 0) {
      EXPECT_EQ(feed_of(m, k + 1).levels, rows[k].levels);
    }
  }
  // Seeds 1 to 8 stand in round-2 nodes after their byes.
  for (int i = 31; i < 63; ++i) EXPECT_EQ(m.draw.nodes[i].seed, 0) << i;
  int seeds_up = 0;
  for (int i = 15; i < 31; ++i) seeds_up += m.draw.nodes[i].seed != 0;
  EXPECT_EQ(seeds_up, 8);
  EXPECT_EQ(m.draw.seeds, 8);
}

TEST(CompassDraw, TakesAPowerOfTwoOrThreeQuartersOfOne) {
  struct Case {
    int entries;
    bool drawn;
  };
  const Case cases[] = {{2, true},  {3, true},  {4, true},  {5, false},  {6, true},   {7, false},
                        {8, true},  {12, true}, {16, true}, {20, false}, {24, true},  {31, false},
                        {32, true}, {48, true}, {64, true}, {96, true},  {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    const Made m = make(c.entries, 0, DrawKind::kCompass, 8);
    EXPECT_EQ(m.draw.status, c.drawn ? DrawStatus::kDrawn : DrawStatus::kRefused);
    if (!c.drawn) {
      ASSERT_EQ(m.draw.messages.size(), 1u);
      EXPECT_EQ(m.draw.messages[0], "Entries must be 16, 24, 32, 48, 64...");
      EXPECT_TRUE(m.draw.nodes.empty());
    }
  }
}

// KEL with 20 entries and no limit: the first-round losers (4) and the
// second-round losers (8) share a 12-entry section, the first-round ones on
// its first lines, with 4 byes.
TEST(KelDraw, FewFirstRoundMatchesShareASectionWithTheSecondRound) {
  const Made m = make(20, 0, DrawKind::kKel, 0);
  ASSERT_EQ(m.draw.status, DrawStatus::kDrawn);
  int shared = 0;
  for (const SectionInfo& s : m.sections) {
    if (s.parent != 1 || s.nodes != 31) continue;
    ++shared;
    const Feed f = feed_of(m, s.number);
    std::vector<int> expected = repeat(4, 4);
    for (int i = 0; i < 8; ++i) expected.push_back(3);
    EXPECT_EQ(f.levels, expected);
    int byes = 0;  // leaves cleared as the halves of a bye
    for (int k = 15; k < 31; ++k) byes += !test::occupied(m.draw.nodes[s.first + k]);
    EXPECT_EQ(byes, 8);  // 4 byes, two leaves each
  }
  EXPECT_EQ(shared, 1);
  // The main section's semi-final and quarter-final losers have sections too.
  EXPECT_EQ(feed_of(m, 2).levels, repeat(1, 2));
  EXPECT_EQ(feed_of(m, 3).levels, repeat(2, 4));
  EXPECT_LE(m.sections.size(), 10u);
}

TEST(KelDraw, SixteenEntriesInThreeSections) {
  const Made m = make(16, 2, DrawKind::kKel, 3);
  ASSERT_EQ(m.draw.status, DrawStatus::kDrawn);
  ASSERT_EQ(m.sections.size(), 3u);
  EXPECT_EQ(m.sections[1].nodes, 7);
  EXPECT_EQ(feed_of(m, 2).levels, repeat(2, 4));  // quarter-finals
  EXPECT_EQ(m.sections[2].nodes, 15);
  EXPECT_EQ(feed_of(m, 3).levels, repeat(3, 8));  // first round
  EXPECT_EQ(m.draw.main_matches, 15 + 3 + 7);
}

TEST(SectionDraw, RefusesTooFewEntriesAndOtherKinds) {
  EXPECT_EQ(make(1, 0, DrawKind::kKel, 0).draw.messages,
            std::vector<std::string_view>{"Too few entries"});
  EXPECT_EQ(make(8, 0, DrawKind::kTa, 0).draw.status, DrawStatus::kRefused);
  EXPECT_EQ(make(8, 0, DrawKind::kRoundRobin, 0).draw.status, DrawStatus::kRefused);
}

// 512 entries would need 1272 matches; a loser's place can name 1023.
TEST(SectionDraw, RefusesMoreMatchesThanALosersPlaceCanName) {
  const Made big = make(512, 0, DrawKind::kCompass, 8);
  EXPECT_EQ(big.draw.status, DrawStatus::kRefused);
  EXPECT_EQ(big.draw.messages, std::vector<std::string_view>{"Too may entries in event"});
  EXPECT_TRUE(big.draw.nodes.empty());
  EXPECT_EQ(make(512, 0, DrawKind::kKel, 0).draw.status, DrawStatus::kRefused);
  EXPECT_EQ(make(384, 0, DrawKind::kKel, 0).draw.status, DrawStatus::kRefused);
  const Made most = make(384, 0, DrawKind::kCompass, 8);
  ASSERT_EQ(most.draw.status, DrawStatus::kDrawn);
  EXPECT_EQ(most.draw.main_matches, 888);
}

TEST(SectionDraw, TooManySeedsAreCappedWithTheWarning) {
  const Made m = make(24, 20, DrawKind::kCompass, 8);
  ASSERT_EQ(m.draw.status, DrawStatus::kDrawn);
  EXPECT_EQ(m.draw.messages,
            std::vector<std::string_view>{"WARNING: Event has too many seeds, adjusting"});
  EXPECT_EQ(m.draw.seeds, 16);
  int seeded = 0;
  for (const DrawNode& n : m.draw.nodes) seeded += n.seed != 0;
  EXPECT_EQ(seeded, 16);
}

}  // namespace
}  // namespace kv
