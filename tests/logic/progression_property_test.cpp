// Property tests of result entry over drawn events of every kind: a whole
// draw played to the end with random results (walk-overs, retirements,
// corrections and changed winners among them), the draw judged after every
// result, then every result erased again, newest first, giving back the
// drawn event byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "logic/next_match.h"
#include "match/result_support.h"

namespace kv {
namespace {

using test::DrawPlan;

// One pick from 0 to 9 chooses the kind: 0 gives a walk-over, 1 a second set with kForfeitMark
// added to one side's games, 2 to 5 a win in two sets, 6 to 9 a win in three. The remainder in the
// two-set case keeps the first set between 6-0 and 6-4.
MatchResult random_result(std::mt19937& gen) {
  std::uniform_int_distribution<int> pick(0, 9);
  const int kind = pick(gen);
  if (kind == 0) return test::walk_over();
  if (kind == 1) return test::sets({{6, 4}, {2, kForfeitMark + 3}});
  if (kind <= 5) return test::sets({{6, pick(gen) % 5}, {7, 5}});
  return test::sets({{6, 3}, {4, 6}, {10, 8}});
}

// What every stored draw must show, recounted from the draw alone.
struct Tally {
  int main_unplayed = 0;
  int fic_unplayed = 0;
  int venue_unplayed = 0;
};

// Every played knockout match: one side won and one lost, the match holds
// the winner, and the loser stands where its loser goes. An unplayed match
// holds nobody and its sides carry no marks.
void check_tree(const Draw& m, bool fic, Tally& t) {
  const std::vector<DrawNode>& nodes = fic ? m.fic : m.main;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    const DrawNode& n = nodes[size_t(i)];
    // A node without a match has nothing to judge, and skipping it here keeps the child indexes
    // below from being worked out for a leaf, where they would run past the end of its tree.
    if (n.match == 0) continue;
    SCOPED_TRACE(std::string(fic ? "FIC" : "main") + " match " + std::to_string(n.match));
    // The main vector can hold several trees in a row, so children are counted from the first node
    // of the match's own tree. In a tree from 0, node 3 has children 7 and 8; in one from 15, node
    // 16 has 15 + 2 * 1 + 1 = 18 and 19.
    const int first = fic ? 0 : m.tree_first[size_t(i)];
    const DrawNode& a = nodes[size_t(first + 2 * (i - first) + 1)];
    const DrawNode& b = nodes[size_t(first + 2 * (i - first) + 2)];
    const bool played = (n.state & kNodePlayed) != 0;
    if (!played) {
      ++(fic ? t.fic_unplayed : t.main_unplayed);
      if (n.venue == 1) ++t.venue_unplayed;
      EXPECT_EQ(n.player, 0);
      EXPECT_EQ(a.state & (kNodeWon | kNodeLost), 0);
      EXPECT_EQ(b.state & (kNodeWon | kNodeLost), 0);
      // A link above 0 is the index of the place the loser goes to, in main when the draw has
      // sections and otherwise in fic. Until the match is played, that place must hold the
      // placeholder for this match number.
      if (n.link > 0) {
        const DrawNode& place = m.sections ? m.main[size_t(n.link)] : m.fic[size_t(n.link)];
        EXPECT_EQ(place.player, loser_placeholder(n.match));
      }
      continue;
    }
    EXPECT_EQ(check_result(n.result), ResultFault::kNone);
    // Only a's mark picks the winner, and the two mark checks below catch the rest: with neither
    // side marked, b is taken as winner and lacks kNodeWon; with both marked won, b is taken as
    // loser and fails there.
    const bool a_won = (a.state & kNodeWon) != 0;
    const DrawNode& w = a_won ? a : b;
    const DrawNode& l = a_won ? b : a;
    EXPECT_EQ(w.state & (kNodeWon | kNodeLost), kNodeWon);
    EXPECT_EQ(l.state & (kNodeWon | kNodeLost), kNodeLost);
    EXPECT_GT(w.player, 0);
    EXPECT_EQ(n.player, w.player);
    EXPECT_EQ(n.partner, w.partner);
    if (n.link > 0 && !fic) {
      const DrawNode& place = m.sections ? m.main[size_t(n.link)] : m.fic[size_t(n.link)];
      EXPECT_EQ(place.player, l.player);
      EXPECT_EQ(place.partner, l.partner);
    }
  }
}

void check_groups(const Draw& m, Tally& t) {
  for (const GroupRecord& g : m.group)
    for (int i = 0; i < g.matches; ++i) {
      const MatchRecord& mr = g.match[size_t(i)];
      const bool played = (mr.flags & kMatchPlayed) != 0;
      if (!played) {
        ++t.main_unplayed;
        if (mr.venue == 1) ++t.venue_unplayed;
        EXPECT_EQ(mr.winner, 0);
      } else {
        // The winner of a group match is kept as a slot number of the group, not as side 0 or 1.
        EXPECT_TRUE(mr.winner == mr.slot_a || mr.winner == mr.slot_b);
        EXPECT_EQ(check_result(mr.result), ResultFault::kNone);
      }
    }
}

class ProgressionProperty : public test::ResultFixture,
                            public ::testing::WithParamInterface<DrawPlan> {
 protected:
  void check_state() {
    EventRecord e;
    DrawData d;
    const Draw m = loaded(e, d);
    Tally t;
    if (m.groups) {
      check_groups(m, t);
    } else {
      check_tree(m, false, t);
      check_tree(m, true, t);
    }
    EXPECT_EQ(e.main_unplayed, t.main_unplayed);
    EXPECT_EQ(e.fic_unplayed, t.fic_unplayed);
    // The tournament total can be compared directly because the test draws a single event.
    EXPECT_EQ(tourn_working().unplayed, t.main_unplayed + t.fic_unplayed);
    EXPECT_EQ(venue1().remaining, t.venue_unplayed);
    expect_sound();
    check_next_matches(e, d, m);
  }

  // Every entry's next match, as the finder names it, is still to be played
  // and has the entry on one side; none is named once all are played.
  void check_next_matches(const EventRecord& e, const DrawData& d, const Draw& m) {
    const bool all_played = e.main_unplayed == 0 && e.fic_unplayed == 0;
    // Player numbers are simply tried in turn; the finder returns false for one it does not find
    // in the event. A match of 0 is a player who is in the event but has no next match, such as
    // one knocked out without a FIC.
    for (int player = 1; player <= 200; ++player) {
      NextMatch n;
      if (!find_next_match(e, d, player, n)) continue;
      SCOPED_TRACE("next match of player " + std::to_string(player));
      if (n.match == 0) continue;
      EXPECT_FALSE(all_played);
      const MatchKey k{(n.event & kFicEventFlag) != 0, n.match};
      MatchView v;
      ASSERT_TRUE(match_view(m, k, v));
      EXPECT_FALSE(v.played);
      EXPECT_TRUE(v.side[0].player == player || v.side[1].player == player ||
                  v.side[0].partner == player || v.side[1].partner == player);
    }
  }

  // Puts main draw matches before those of the FIC. The test picks from this list by index with a
  // seeded generator, so a change of order here changes which matches get played.
  std::vector<MatchKey> ready(bool unplayed_only) {
    EventRecord e;
    DrawData d;
    const Draw m = loaded(e, d);
    std::vector<MatchKey> out;
    for (int n : ready_matches(m, false, unplayed_only)) out.push_back({false, n});
    if (!m.groups)
      for (int n : ready_matches(m, true, unplayed_only)) out.push_back({true, n});
    return out;
  }
};

TEST_P(ProgressionProperty, PlayedToTheEndAndErasedBack) {
  const DrawPlan plan = GetParam();
  make_drawn_event(plan);
  const EventRecord drawn = event(1);
  // Only the bytes after the header block are kept for the comparison at the end. The header is
  // compared as a record there, because its status may keep the results flags.
  const std::vector<uint8_t> drawn_area = [&] {
    std::vector<uint8_t> b = bytes_of("T01/E01.DTA");
    return std::vector<uint8_t>(b.begin() + kEventHeaderBlock, b.end());
  }();
  const uint16_t drawn_total = tourn_working().unplayed;
  const uint16_t drawn_venue = venue1().remaining;
  // With no match at venue 1, the checks of its counter would compare 0 with 0 and prove nothing.
  ASSERT_GT(drawn_venue, 0);

  std::mt19937 gen(11);
  std::vector<MatchKey> order;  // played matches, oldest first
  // Each step plays one open match, so the loop is meant to leave by the break. The limit ends a
  // run that keeps offering matches, and the checks after the loop then fail.
  for (int step = 0; step < 4000; ++step) {
    const std::vector<MatchKey> open = ready(true);
    if (open.empty()) break;
    const MatchKey k = open[gen() % open.size()];
    SCOPED_TRACE("match " + std::to_string(k.number) + (k.fic ? " of the FIC" : ""));
    const ResultWrite w = enter(k, static_cast<int>(gen() % 2), random_result(gen));
    ASSERT_TRUE(w.written);
    ASSERT_EQ(w.answer, ResultAnswer::kStored);
    order.push_back(k);
    // Now and then a correction of a played match: a new score, or the
    // other side as the winner (refused only where a FIC place has played).
    if (gen() % 4 == 0) {
      // The match just played is already in the list and can be picked too. A correction is not
      // added to it: each match stays there once, which the count after the loop and the erasing
      // rely on.
      const MatchKey c = order[gen() % order.size()];
      EventRecord e;
      DrawData d;
      MatchView v;
      ASSERT_TRUE(match_view(loaded(e, d), c, v));
      // About one correction in three turns the winner round, 1 - 0 giving 1 and 1 - 1 giving 0.
      const int winner = gen() % 3 == 0 ? 1 - v.winner : v.winner;
      const ResultWrite again = store_result(e, d, c, winner, random_result(gen));
      ASSERT_TRUE(again.written);
      EXPECT_TRUE(again.answer == ResultAnswer::kStored ||
                  again.answer == ResultAnswer::kUnchanged ||
                  (again.answer == ResultAnswer::kCantErase && winner != v.winner && plan.fic))
          << static_cast<int>(again.answer);
    }
    check_state();
    // An ASSERT that fails inside check_state or a function it calls ends only that function, so
    // the loop has to ask for itself.
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(ready(true).empty());
  EXPECT_EQ(event(1).main_unplayed, 0);
  EXPECT_EQ(event(1).fic_unplayed, 0);
  EXPECT_EQ(tourn_working().unplayed, 0);
  EXPECT_EQ(venue1().remaining, 0);
  EXPECT_EQ(static_cast<int>(order.size()), drawn.main_matches + drawn.fic_matches);

  // Going backwards erases a match before the earlier ones that supplied its sides. The empty
  // MatchResult asks for the erasure; side 0 is passed whoever won.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    SCOPED_TRACE("erasing match " + std::to_string(it->number) + (it->fic ? " of the FIC" : ""));
    const ResultWrite w = enter(*it, 0, MatchResult{});
    ASSERT_TRUE(w.written);
    ASSERT_EQ(w.answer, ResultAnswer::kErased);
  }
  check_state();
  const std::vector<uint8_t> b = bytes_of("T01/E01.DTA");
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + kEventHeaderBlock, b.end()), drawn_area);
  EventRecord back = event(1);
  // The two results flags may stay set after the erasing, so they are masked out here. Copying the
  // drawn status then lets the comparison of whole records cover the other fields exactly.
  EXPECT_EQ(back.status & ~(kStatusMainResults | kStatusFicResults), drawn.status);
  back.status = drawn.status;
  EXPECT_EQ(back, drawn);
  EXPECT_EQ(tourn_working().unplayed, drawn_total);
  EXPECT_EQ(venue1().remaining, drawn_venue);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryKind, ProgressionProperty, ::testing::Values(
    DrawPlan{"TA 20 of 32 with FIC",   DrawKind::kTa,         20, 0, true,  false, 4},
    DrawPlan{"TA 40 of 64 with FIC",   DrawKind::kTa,         40, 0, true,  false, 8},
    DrawPlan{"TA 7 of 8",              DrawKind::kTa,          7, 0, false, false, 2},
    DrawPlan{"Masters doubles 24 FIC", DrawKind::kMasters,    24, 0, true,  true,  8},
    DrawPlan{"Masters singles 40",     DrawKind::kMasters,    40, 0, false, false, 16},
    DrawPlan{"Compass 24",             DrawKind::kCompass,    24, 0, false, false, 4},
    DrawPlan{"Compass 32",             DrawKind::kCompass,    32, 0, false, false, 8},
    DrawPlan{"KEL 20",                 DrawKind::kKel,        20, 0, false, false, 2},
    DrawPlan{"KEL 16 in 3 sections",   DrawKind::kKel,        16, 3, false, false, 4},
    DrawPlan{"Round robin 10 by 4",    DrawKind::kRoundRobin, 10, 4, false, false, 3}),
    [](const auto& p) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name, so "TA 7 of
      // 8" becomes "TA_7_of_8". Two plans must not differ by punctuation alone, or their names
      // would clash.
      std::string s = p.param.name;
      for (char& c : s) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });
// clang-format on

}  // namespace
}  // namespace kv
