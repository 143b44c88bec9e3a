/*
 * Checks the match view over a draw, starting from stored bytes. Nodes or group records are
 * encoded into a DrawData, decoded into a Draw, and only then wrapped in DrawMatches. Schedules
 * set through the view land in that Draw, so the tests encode it back into the same DrawData and
 * decode the bytes again to see what changed. Sizes or kinds that do not fit must leave a view
 * that is not ok and holds no matches.
 */
#include "logic/draw_matches.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/draw_node.h"
#include "data/group_record.h"
#include "data/values.h"

namespace kv {
namespace {

// Keeps count and bytes in step: three nodes give a main_count of 3 and 3 * kDrawNodeSize bytes.
// The tests break that agreement afterwards, on purpose.
DrawData tree_of(const std::vector<DrawNode>& nodes, int kind) {
  DrawData d;
  d.draw_kind = kind;
  d.main_count = static_cast<int>(nodes.size());
  d.main.resize(nodes.size() * kDrawNodeSize);
  EXPECT_TRUE(draw_nodes_encode(nodes, d.main));
  return d;
}

// d decoded as a screen decodes a loaded draw before it views its matches:
// whole, or not at all.
Draw decoded(const DrawData& d) {
  EventRecord e;
  // The event must carry the same kind as the stored draw, since draw_decode is given both.
  e.draw_kind = static_cast<uint8_t>(d.draw_kind);
  Draw m;
  // A failed decode may not leave a half-filled draw behind, so callers get an empty one and
  // DrawMatches has to refuse it.
  if (!draw_decode(e, d, m)) m = Draw{};
  return m;
}

// A two-line tree: the final (match 1) over players 7 and a loser's place.
std::vector<DrawNode> final_tree() {
  std::vector<DrawNode> n(3);
  n[0].match = 1;
  n[0].round = 1;
  n[1].player = 7;
  n[1].position = 1;
  n[2].player = loser_placeholder(4);
  n[2].position = 2;
  return n;
}

TEST(DrawMatches, StoredSizesThatDoNotFitTheKindHaveNoMatches) {
  EventRecord e;
  e.main_matches = 1;
  struct Case {
    const char* what;
    int kind;
    int count_change;
    size_t bytes_change;
  };
  const Case cases[] = {
      {"count above the bytes", 1, +1, 0},
      {"bytes above the count", 1, 0, 5},
      {"entry list", 0, 0, 0},
      {"no kind", 9, 0, 0},
      {"groups read as nodes", 5, 0, 0},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so one case's wrong count or extra bytes do not carry into the
    // next.
    DrawData d = tree_of(final_tree(), c.kind);
    d.main_count += c.count_change;
    d.main.resize(d.main.size() + c.bytes_change);
    Draw draw = decoded(d);
    const DrawMatches m(e, draw, false);
    EXPECT_FALSE(m.ok()) << c.what;
    EXPECT_TRUE(m.matches().empty()) << c.what;
  }
  DrawData d = tree_of(final_tree(), 1);
  Draw whole = decoded(d);
  EXPECT_TRUE(DrawMatches(e, whole, false).ok());
  // A FIC block is judged the same way.
  d.fic = d.main;
  // The block holds three nodes, so a count of 4 asks for more bytes than there are; 3 fits.
  d.fic_count = 4;
  Draw short_fic = decoded(d);
  EXPECT_FALSE(DrawMatches(e, short_fic, true).ok());
  d.fic_count = 3;
  Draw with_fic = decoded(d);
  EXPECT_TRUE(DrawMatches(e, with_fic, true).ok());
}

TEST(DrawMatches, KnockoutSidesScheduleAndPlayedFlag) {
  EventRecord e;
  e.main_matches = 1;
  DrawData d = tree_of(final_tree(), 1);
  Draw draw = decoded(d);
  DrawMatches m(e, draw, false);
  ASSERT_TRUE(m.ok());
  const auto p = m.find(1);
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(m.find(2).has_value());
  EXPECT_EQ(m.side(*p, 0).player, 7);
  EXPECT_EQ(m.side(*p, 1).player, loser_placeholder(4));
  EXPECT_FALSE(m.played(*p));
  const MatchSchedule s{3, 0x3421, make_time(9, 30), 12};
  // Goes through the view into draw; d keeps its old bytes until draw_encode_stored below.
  m.set_schedule(*p, s);
  EXPECT_EQ(m.schedule(*p), s);
  // Encoded, written into the node's bytes at its offsets, nothing else
  // changed.
  draw_encode_stored(draw, d);
  std::vector<DrawNode> nodes(3);
  ASSERT_TRUE(draw_nodes_decode(d.main, nodes));
  EXPECT_EQ(nodes[0].venue, 3);
  EXPECT_EQ(nodes[0].date, 0x3421);
  EXPECT_EQ(nodes[0].time, make_time(9, 30));
  EXPECT_EQ(nodes[0].court, 12);
  std::vector<DrawNode> want = final_tree();
  want[0].venue = 3;
  want[0].date = 0x3421;
  want[0].time = make_time(9, 30);
  want[0].court = 12;
  // Comparing all three nodes whole also catches a stray write to a player, a position or a
  // neighbouring node.
  EXPECT_EQ(nodes, want);
}

TEST(DrawMatches, GroupMatchesByEventNumberWithTheirSlots) {
  GroupRecord g1;
  g1.number = 1;
  g1.players = 2;
  g1.matches = 1;
  g1.slots[0].player = 11;
  g1.slots[1].player = 12;
  g1.match[0] = {1, 2, 1, 0, 1};
  // Copied before the played flag is set below, so group 1's match stays unplayed.
  GroupRecord g2 = g1;
  g2.number = 2;
  g2.slots[0].player = 21;
  g2.slots[1].player = 22;
  g2.match[0] = {2, 1, 1, 2, 2};
  g2.match[0].flags = kMatchPlayed;
  DrawData d;
  d.draw_kind = 5;
  d.main_count = 2;
  d.main.resize(2 * kGroupRecordSize);
  group_record_encode(g1, std::span(d.main).first<kGroupRecordSize>());
  group_record_encode(g2, std::span(d.main).subspan(kGroupRecordSize).first<kGroupRecordSize>());
  EventRecord e;
  e.main_matches = 2;
  Draw draw = decoded(d);
  DrawMatches m(e, draw, false);
  ASSERT_TRUE(m.ok());
  EXPECT_TRUE(m.groups());
  const auto p = m.find(2);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->round, 2);
  EXPECT_EQ(m.side(*p, 0).player, 22);  // slot 2 first
  EXPECT_EQ(m.side(*p, 1).player, 21);
  EXPECT_TRUE(m.played(*p));
  EXPECT_FALSE(m.played(*m.find(1)));
  m.set_schedule(*p, {5, 0x3421, make_time(18, 0), 2});
  draw_encode_stored(draw, d);
  // Reads the second record alone, past the first kGroupRecordSize bytes, to show that the
  // schedule reached group 2 and left its winner and slots as they were.
  const GroupRecord back = group_record_decode(
      std::span<const uint8_t>(d.main).subspan(kGroupRecordSize).first<kGroupRecordSize>());
  EXPECT_EQ(back.match[0].venue, 5);
  EXPECT_EQ(back.match[0].day, 0x3421);
  EXPECT_EQ(back.match[0].court, 2);
  EXPECT_EQ(back.match[0].winner, 2);
  EXPECT_EQ(back.slots, g2.slots);
}

}  // namespace
}  // namespace kv
