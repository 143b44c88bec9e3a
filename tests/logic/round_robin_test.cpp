/*
 * Checks the round robin draw from its building blocks up to the engine. The first tests take
 * single steps on their own: ordering slots from a match schedule, counting groups and picking a
 * group by halving. The draw tests then deal a list of entries and read the resulting group
 * records, and the engine tests follow the same draw into the event record, the match totals and
 * the encoded draw area. Where an outcome hangs on chance, a test scripts the coin or checks only
 * what holds for every shuffle.
 */
#include "logic/round_robin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "logic/engine_fixture.h"
#include "logic/knockout.h"
#include "platform/headless.h"

namespace kv {
namespace {

using namespace test;  // the engines' fixture

// Players are numbered from 100 with no partner and no seed. The cast is needed because braces do
// not allow narrowing an int to int16_t.
std::vector<EntryRecord> unseeded(int count) {
  std::vector<EntryRecord> list;
  for (int i = 0; i < count; ++i) list.push_back({static_cast<int16_t>(100 + i), 0, 0});
  return list;
}

// The group holding a player, or -1.
int group_of(const RoundRobinDraw& d, int16_t player) {
  // The search stops at each group's player count, since a smaller group leaves its remaining
  // slots unused.
  for (size_t j = 0; j < d.groups.size(); ++j)
    for (int k = 0; k < d.groups[j].players; ++k)
      if (d.groups[j].slots[k].player == player) return static_cast<int>(j);
  return -1;
}

// The slot (1..8) of the entry with the given seed in a group, or 0.
int slot_of_seed(const GroupRecord& g, int seed) {
  // The result counts from 1, the same numbering as slot_a and slot_b in a match, so callers
  // subtract 1 before indexing slots.
  for (int k = 0; k < g.players; ++k)
    if (g.slots[k].seed == seed) return k + 1;
  return 0;
}

// The players dealt first and second take the two slots of the last match,
// so they meet last, in every group size.
TEST(GroupSchedule, FirstTwoPlayersTakeTheLastMatchSlots) {
  for (int p = 2; p <= 8; ++p) {
    SCOPED_TRACE(p);
    const auto schedule = group_schedule(p);
    const auto slots = order_by_schedule(schedule, p);
    ASSERT_TRUE(slots.has_value());
    // The sides matter too: the first dealt takes side b of the last match and the second takes
    // side a. For four players the last match is 2-3, so the first goes to slot 3 and the second
    // to slot 2.
    EXPECT_EQ((*slots)[0], schedule.back().b);
    EXPECT_EQ((*slots)[1], schedule.back().a);
    // Sorted, the slots must read 1 to p, which shows that each one is handed out exactly once.
    // Only the first p elements belong to a group of p.
    std::vector<int> used(slots->begin(), slots->begin() + p);
    std::sort(used.begin(), used.end());
    for (int k = 0; k < p; ++k) EXPECT_EQ(used[k], k + 1);
  }
}

// Within a match side b is taken before side a, and a slot already taken is skipped. For five
// players, 2-4 gives 4 and 2, 3-5 gives 5 and 3, and 1-4 adds only 1.
TEST(GroupSchedule, OrderingWalksTheSlotsBackwardsFromTheLastMatch) {
  // 1-2, 3-4, 1-3, 2-4, 1-4, 2-3 read backwards: 3 2 4 1 ...
  const auto four = order_by_schedule(group_schedule(4), 4);
  ASSERT_TRUE(four.has_value());
  EXPECT_EQ(std::vector<int>(four->begin(), four->begin() + 4), (std::vector<int>{3, 2, 4, 1}));
  // 1-2, 3-4, 1-5, 2-3, 4-5, 1-3, 2-5, 1-4, 3-5, 2-4: 4 2 5 3 1
  const auto five = order_by_schedule(group_schedule(5), 5);
  ASSERT_TRUE(five.has_value());
  EXPECT_EQ(std::vector<int>(five->begin(), five->begin() + 5), (std::vector<int>{4, 2, 5, 3, 1}));
}

// A slot that appears in no match has no place in the order, so the result is empty rather than
// partial. Zero players succeed even with an empty schedule, because nobody is left out.
TEST(GroupSchedule, OrderingFailsWhenTheScheduleLeavesAPlayerOut) {
  const SchedulePair no_slot_three[] = {{1, 2}, {2, 1}};
  EXPECT_FALSE(order_by_schedule(no_slot_three, 3).has_value());
  EXPECT_FALSE(order_by_schedule({}, 2).has_value());
  EXPECT_TRUE(order_by_schedule({}, 0).has_value());
}

// An exact fit adds no group, one entry more does: 64 in eights make 8 groups, 65 make 9.
TEST(GroupCount, RoundsUp) {
  struct Case {
    int entries, size, groups;
  };
  for (const Case c : {Case{10, 4, 3}, Case{10, 3, 4}, Case{3, 2, 2}, Case{2, 2, 1}, Case{64, 8, 8},
                       Case{65, 8, 9}, Case{7, 4, 2}})
    EXPECT_EQ(group_count_for(c.entries, c.size), c.groups) << c.entries << "/" << c.size;
}

// Halving keeps the part whose integer average is smaller; equal averages
// go to the coin (heads: the second part).
TEST(HalvingGroup, KeepsThePartWithTheSmallerAverage) {
  struct Case {
    std::vector<int> sizes;
    std::deque<int> coins;
    int group;
    int tosses;
  };
  // An odd list splits with the smaller part first. Integer averages also settle the eight-group
  // cases without a toss: [3 3 3 2] averages 11/4 = 2 against 3, then [3 2] averages 2 against 3,
  // then 2 beats 3, which leaves index 3.
  const Case cases[] = {
      {{0}, {}, 0, 0},
      {{1, 1}, {1}, 1, 1},
      {{1, 1}, {0}, 0, 1},
      {{2, 1}, {}, 1, 0},
      {{2, 1, 2}, {}, 1, 0},  // [2] | [1 2]: 2 > 1, then [1] | [2]
      {{2, 2, 1}, {}, 2, 0},
      // [1] | [2 1]: averages 1 and 3/2 = 1 tie; heads takes [2 1], then [1].
      {{1, 2, 1}, {1}, 2, 1},
      {{1, 2, 1}, {0}, 0, 1},
      {{3, 3, 3, 2, 3, 3, 3, 3}, {}, 3, 0},
      {{3, 3, 3, 3, 3, 3, 3, 2}, {}, 7, 0},
      {{1, 1, 1, 1}, {0, 1}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sizes));
    SeededRandom source(1);
    ScriptedCoin coin{c.coins};
    // std::ref hands over this very coin, so the tosses made during the halving can be read from
    // it afterwards.
    DrawRandom rng(source, {}, std::ref(coin));
    EXPECT_EQ(halving_group(c.sizes, rng), c.group);
    EXPECT_EQ(coin.tosses, c.tosses);
  }
}

TEST(RoundRobinDraw, TenEntriesInGroupsOfFour) {
  SeededRandom source(3);
  DrawRandom rng(source);
  auto list = unseeded(10);
  const RoundRobinDraw d = draw_round_robin(list, 4, rng);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_EQ(d.groups.size(), 3u);
  std::vector<int> sizes;
  for (const GroupRecord& g : d.groups) sizes.push_back(g.players);
  // Sorted because the test does not fix which group gets the extra player.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{3, 3, 4}));
  // Event match numbers run on from one group to the next: 6 + 3 + 3 = 12 matches, so the counter
  // ends at 13.
  int next = 1;
  for (size_t j = 0; j < d.groups.size(); ++j) {
    const GroupRecord& g = d.groups[j];
    EXPECT_EQ(g.number, j + 1);
    EXPECT_EQ(g.matches, g.players * (g.players - 1) / 2);
    for (int m = 0; m < g.matches; ++m) EXPECT_EQ(g.match[m].event_match, next++);
  }
  EXPECT_EQ(next, 13);
  // Round robin, 3 groups of at most 4, no seeds, 10 entries, 12 matches to
  // play, 3 group records.
  EXPECT_EQ(figures_of(d), (DrawFigures{5, 3, 4, 0, 10, 12, 12, 3, 786}));
  EXPECT_TRUE(d.messages.empty());
}

TEST(RoundRobinDraw, ThreeEntriesInTwoGroupsLeaveOneAlone) {
  for (int heads : {0, 1}) {
    SCOPED_TRACE(heads);
    SeededRandom source(4);
    ScriptedCoin coin{{heads, heads}};
    DrawRandom rng(source, {}, std::ref(coin));
    auto list = unseeded(3);
    const RoundRobinDraw d = draw_round_robin(list, 2, rng);
    ASSERT_EQ(d.status, DrawStatus::kDrawn);
    ASSERT_EQ(d.groups.size(), 2u);
    // No seeds: the coin places the first entry, the second fills the other
    // group, the coin places the third.
    EXPECT_EQ(coin.tosses, 2);
    // The third entry decides the pair. With one player in each group the averages tie, and heads
    // sends it to the second group, index 1.
    const GroupRecord& pair = d.groups[heads ? 1 : 0];
    const GroupRecord& single = d.groups[heads ? 0 : 1];
    EXPECT_EQ(pair.players, 2);
    EXPECT_EQ(pair.matches, 1);
    EXPECT_EQ(single.players, 1);
    EXPECT_EQ(single.matches, 0);
    EXPECT_EQ(single.match[0], MatchRecord{});
    // A group of one has no matches and uses up no numbers, so the pair's match is number 1 even
    // when the pair is the second group.
    EXPECT_EQ(pair.match[0].event_match, 1);
    EXPECT_EQ(d.main_matches, 1);
  }
}

TEST(RoundRobinDraw, SevenEntriesFourSeedsInTwoGroups) {
  for (int heads : {0, 1}) {
    SCOPED_TRACE(heads);
    SeededRandom source(static_cast<uint32_t>(7 + heads));
    ScriptedCoin coin{{heads, heads}};
    DrawRandom rng(source, {}, std::ref(coin));
    // Typed seeds with a gap: renumbered 1..4.
    auto list = entries({0, 5, 0, 2, 9, 0, 1});
    const RoundRobinDraw d = draw_round_robin(list, 4, rng);
    ASSERT_EQ(d.status, DrawStatus::kDrawn);
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.seeds, 4);
    const GroupRecord& g1 = d.groups[0];
    const GroupRecord& g2 = d.groups[1];
    // Seeds 1, 2, 5 and 9 were typed at positions 6, 3, 1 and 4, so player 106 is seed 1, 103 is
    // seed 2, and 101 and 104 become seeds 3 and 4.
    EXPECT_EQ(g1.slots[slot_of_seed(g1, 1) - 1].player, 106);
    EXPECT_EQ(g2.slots[slot_of_seed(g2, 2) - 1].player, 103);
    // One of seeds 3 and 4 in each group.
    EXPECT_NE(slot_of_seed(g1, 3) != 0, slot_of_seed(g1, 4) != 0);
    EXPECT_NE(slot_of_seed(g2, 3) != 0, slot_of_seed(g2, 4) != 0);
    // The two checks above would also pass if both groups held the same seed; this one rules that
    // out.
    EXPECT_NE(slot_of_seed(g1, 3) != 0, slot_of_seed(g2, 3) != 0);
    // Two seeds each, then the coin sends the first of the rest, the next
    // goes to the smaller group, the last to the coin again.
    EXPECT_EQ(coin.tosses, 2);
    // With heads the three unseeded entries go to group 2, group 1 and group 2, giving 3 and 4
    // players; with tails the groups swap roles.
    EXPECT_EQ(g1.players, heads ? 3 : 4);
    EXPECT_EQ(g2.players, heads ? 4 : 3);
    // The two seeds of a group meet in its last match.
    for (const GroupRecord* g : {&g1, &g2}) {
      const MatchRecord& last = g->match[g->matches - 1];
      const int first = slot_of_seed(*g, g == &g1 ? 1 : 2);
      // Just one of seeds 3 and 4 is in this group and the other lookup gives 0, so the maximum is
      // the slot of the one present.
      const int second = std::max(slot_of_seed(*g, 3), slot_of_seed(*g, 4));
      EXPECT_EQ(std::minmax(last.slot_a, last.slot_b),
                std::minmax<uint8_t>(static_cast<uint8_t>(first), static_cast<uint8_t>(second)));
    }
    EXPECT_EQ(d.main_matches, 6 + 3);
  }
}

TEST(RoundRobinDraw, InAGroupOfFourTheSeedIsSlotThreeAndMeetsTheSecondLast) {
  SeededRandom source(5);
  DrawRandom rng(source);
  auto list = entries({1, 0, 0, 0});
  const RoundRobinDraw d = draw_round_robin(list, 4, rng);
  ASSERT_EQ(d.groups.size(), 1u);
  const GroupRecord& g = d.groups[0];
  EXPECT_EQ(g.slots[2].player, 100);
  EXPECT_EQ(g.slots[2].seed, 1);
  // The second dealt is the first of the shuffled unseeded entries.
  EXPECT_EQ(g.slots[1].player, list[1].player);
  EXPECT_EQ(g.slots[1].seed, 0);
  ASSERT_EQ(g.matches, 6);
  EXPECT_EQ(g.match[5].slot_a, 2);
  EXPECT_EQ(g.match[5].slot_b, 3);
  EXPECT_EQ(g.match[5].number, 6);
  EXPECT_EQ(g.match[5].event_match, 6);
}

TEST(RoundRobinDraw, TooManySeedsAreCappedAtTwoAGroup) {
  SeededRandom source(6);
  DrawRandom rng(source);
  auto list = entries({1, 2, 3, 4, 5, 6, 7});
  const RoundRobinDraw d = draw_round_robin(list, 4, rng);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0], kTooManySeedsMessage);
  // Seven entries in fours make two groups, and two seeds a group leave four. The draw still goes
  // ahead, with a message.
  EXPECT_EQ(d.seeds, 4);
  int seeded = 0;
  for (const GroupRecord& g : d.groups)
    for (int k = 0; k < g.players; ++k) {
      EXPECT_LE(g.slots[k].seed, 4);
      seeded += g.slots[k].seed != 0;
    }
  EXPECT_EQ(seeded, 4);
  // The entries that lost their seeds are still dealt into a group as unseeded players.
  for (int16_t p : {104, 105, 106}) EXPECT_GE(group_of(d, p), 0);
}

TEST(RoundRobinDraw, DoublesKeepTheirPartners) {
  SeededRandom source(2);
  DrawRandom rng(source);
  std::vector<EntryRecord> list;
  for (int i = 0; i < 9; ++i)
    list.push_back({static_cast<int16_t>(10 + i), static_cast<int16_t>(50 + i),
                    static_cast<int16_t>(i < 3 ? i + 1 : 0)});
  const RoundRobinDraw d = draw_round_robin(list, 3, rng);
  ASSERT_EQ(d.status, DrawStatus::kDrawn);
  int seen = 0;
  for (const GroupRecord& g : d.groups)
    for (int k = 0; k < g.players; ++k) {
      // Partners were entered as player + 40, so a pair split up or mixed on the way would break
      // the sum.
      EXPECT_EQ(g.slots[k].partner, g.slots[k].player + 40);
      ++seen;
    }
  EXPECT_EQ(seen, 9);
}

TEST(RoundRobinDraw, RefusesListsAndSizesItCannotGroup) {
  SeededRandom source(1);
  DrawRandom rng(source);
  auto one = unseeded(1);
  const RoundRobinDraw few = draw_round_robin(one, 2, rng);
  EXPECT_EQ(few.status, DrawStatus::kRefused);
  EXPECT_EQ(few.messages, (std::vector<std::string_view>{kTooFewEntriesMessage}));
  // Sizes just outside the range of 2 to 8 that the schedule test covers, plus zero.
  for (int size : {0, 1, 9}) {
    auto list = unseeded(10);
    const RoundRobinDraw d = draw_round_robin(list, size, rng);
    EXPECT_EQ(d.status, DrawStatus::kRefused) << size;
    EXPECT_TRUE(d.groups.empty());
  }
}

// The engine under the common contract: the record takes the groups and
// the group size, the old counts go and the groups' matches come.
TEST(RoundRobinEngine, RecordTakesTheGroupsAndTheCountsMove) {
  EventRecord stored = stored_event();
  stored.number = 3;
  stored.entries = 10;
  auto list = entries({0, 0, 2, 0, 0, 1, 0, 0, 0, 0});
  SeededRandom source(11);
  DrawRandom rng(source);
  const DrawOutcome out = round_robin_engine({stored, list, nullptr, 4, 0, rng});
  ASSERT_EQ(out.status, DrawStatus::kDrawn);
  // The counts are moved into a copy, because out is const and is still read below.
  EventRecord ev = out.event;
  move_event_counts(out.change, ev);
  // The old draw's 10 matches, 7 of them unplayed, leave the totals and 12 unplayed ones come in:
  // 102 and 55.
  EXPECT_EQ(totals_after(out, 100, 50), std::pair(100 - 3 - 7 + 12, 50 - 2 - 5 + 12));
  EXPECT_EQ(ev.status, kStatusDrawn);
  EXPECT_EQ(ev.draw_kind, 5);
  EXPECT_EQ(ev.draw_size, 3);
  EXPECT_EQ(ev.group_size, 4);
  EXPECT_EQ(ev.seeds, 2);
  EXPECT_EQ(ev.entries, 10);
  EXPECT_EQ(ev.main_matches, 12);
  EXPECT_EQ(ev.main_unplayed, 12);
  EXPECT_EQ(ev.main_count, 3);
  EXPECT_EQ(ev.main_size, 786);
  EXPECT_EQ(ev.fic_count + ev.fic_size + ev.fic_matches + ev.fic_unplayed + ev.fic_kind, 0);
  // The draw area is the groups, record after record.
  ASSERT_EQ(out.data().main.size(), 3u * kGroupRecordSize);
  EXPECT_EQ(out.data().main_count, 3);
  EXPECT_EQ(out.data().draw_kind, 5);
  int first_match = 1;
  for (int j = 0; j < 3; ++j) {
    const GroupRecord g = group_record_decode(std::span<const uint8_t>(out.data().main)
                                                  .subspan(size_t(j) * kGroupRecordSize)
                                                  .first<kGroupRecordSize>());
    EXPECT_EQ(g.number, j + 1);
    EXPECT_EQ(g.match[0].event_match, first_match);
    first_match += g.matches;
    if (j < 2) {
      // The first player dealt sits on side b of the last match, so groups 1 and 2 show seeds 1
      // and 2 there. With two seeds the third group has none to check.
      EXPECT_EQ(g.slots[g.match[g.matches - 1].slot_b - 1].seed, j + 1);
    }
  }
  EXPECT_EQ(first_match, 13);
}

TEST(RoundRobinEngine, ADrawNotMadeChangesNothing) {
  EventRecord stored;
  stored.main_matches = 3;
  auto list = unseeded(1);
  SeededRandom source(1);
  DrawRandom rng(source);
  const DrawOutcome out = round_robin_engine({stored, list, nullptr, 2, 0, rng});
  EXPECT_EQ(out.status, DrawStatus::kRefused);
  EXPECT_TRUE(out.data().main.empty());
  // The stored event's 3 matches are not taken off the totals, because a refused draw replaces
  // nothing.
  EXPECT_EQ(totals_after(out, 100, 50), std::pair(100, 50));
}

}  // namespace
}  // namespace kv
