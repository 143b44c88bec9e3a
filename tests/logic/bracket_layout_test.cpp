// The bracket layout of stored draws of every kind: places on the rows
// midway between the places that meet for them, byes, sides waiting for a
// winner or a loser, scores from the winner's side with walk-over and
// retirement marks, section titles, the FIC, and round robin groups with
// their cross tables and standings.
#include "logic/bracket_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "match/result_support.h"

namespace kv {
namespace {

using test::DrawPlan;
using test::sets;

class BracketLayoutTest : public test::ResultFixture {
 protected:
  BracketLayout layout() {
    EventRecord e;
    DrawData d;
    const Draw m = loaded(e, d);
    return bracket_layout(e, m, 1234);
  }
  void play(const MatchKey& k, int winner, const MatchResult& r) {
    ASSERT_EQ(enter(k, winner, r).answer, ResultAnswer::kStored) << "match " << k.number;
  }
  static const BracketMatch* find(const BracketPart& p, int number) {
    for (const BracketMatch& m : p.matches)
      if (m.number == number) return &m;
    return nullptr;
  }
};

// Every match sits between the two places that meet in it, one column to
// its left, and every place is on its own row.
void expect_tree_shape(const BracketPart& p) {
  ASSERT_EQ(static_cast<int>(p.places.size()), p.rows);
  for (int r = 0; r < p.rows; ++r) EXPECT_EQ(p.places[size_t(r)].row, r);
  for (const BracketMatch& m : p.matches) {
    ASSERT_GE(m.from[0], 0);
    ASSERT_GE(m.from[1], 0);
    EXPECT_LT(m.from[0], m.row);
    EXPECT_GT(m.from[1], m.row);
    EXPECT_EQ(m.row - m.from[0], m.from[1] - m.row) << "match " << m.number;
    EXPECT_EQ(p.places[size_t(m.from[0])].column, m.column - 1);
    EXPECT_EQ(p.places[size_t(m.from[1])].column, m.column - 1);
    EXPECT_EQ(p.places[size_t(m.place)].match, &m - p.matches.data());
  }
}

TEST_F(BracketLayoutTest, KnockoutWithByesResultsWalkOverAndRetirement) {
  make_drawn_event({"TA 6", DrawKind::kTa, 6, 0, false, false, 2});
  BracketLayout b = layout();
  ASSERT_EQ(b.parts.size(), 1u);
  const BracketPart& p = b.parts[0];
  EXPECT_EQ(p.kind, BracketPartKind::kMain);
  EXPECT_EQ(p.columns, 4);
  EXPECT_EQ(p.rows, 15);
  expect_tree_shape(p);
  // Six entries in eight lines: the two seeds have byes, so two first-round
  // matches are played and each bye leaves two empty lines.
  int byes = 0, empty = 0, lines = 0;
  for (const BracketPlace& pl : p.places) {
    byes += pl.bye;
    empty += pl.empty;
    lines += pl.column == 0 && !pl.empty;
  }
  EXPECT_EQ(byes, 2);
  EXPECT_EQ(empty, 4);
  EXPECT_EQ(lines, 4);
  ASSERT_EQ(p.matches.size(), 5u);
  // By column, then row: the first round first, the final last.
  for (size_t i = 1; i < p.matches.size(); ++i) {
    const BracketMatch &a = p.matches[i - 1], &c = p.matches[i];
    EXPECT_TRUE(a.column < c.column || (a.column == c.column && a.row < c.row));
  }
  EXPECT_EQ(p.matches.back().row, 7);
  EXPECT_EQ(p.matches.back().column, 3);
  std::set<int> seeds;
  for (const BracketPlace& pl : p.places)
    if (pl.bye) seeds.insert(pl.side.seed);
  EXPECT_EQ(seeds, (std::set<int>{1, 2}));

  // Play the first round: one walk-over, one retirement.
  std::vector<int> first;
  for (const BracketMatch& m : p.matches)
    if (m.column == 1) first.push_back(m.number);
  ASSERT_EQ(first.size(), 2u);
  for (int n : first) {
    const BracketMatch* m = find(p, n);
    EXPECT_TRUE(m->ready);
    EXPECT_FALSE(m->played);
  }
  play({false, first[0]}, 1, test::walk_over());
  play({false, first[1]}, 0, sets({{6, 4}, {2, kForfeitMark + 1}}));
  b = layout();
  const BracketPart& q = b.parts[0];
  const BracketMatch* w = find(q, first[0]);
  EXPECT_TRUE(w->played);
  EXPECT_EQ(w->winner, 1);
  EXPECT_TRUE(w->walk_over);
  EXPECT_FALSE(w->retired);
  EXPECT_EQ(w->score, "WALK OVER");
  EXPECT_EQ(q.places[size_t(w->place)].side.player, w->side[1].player);
  const BracketMatch* r = find(q, first[1]);
  EXPECT_TRUE(r->retired);
  EXPECT_FALSE(r->walk_over);
  EXPECT_EQ(r->score, "6/4 2/1 F");
  EXPECT_EQ(q.places[size_t(r->place)].side.player, r->side[0].player);
  // The final waits for the winners of the semi-finals.
  const BracketMatch& fin = q.matches.back();
  EXPECT_FALSE(fin.ready);
  EXPECT_NE(fin.side[0].winner_of, 0);
  EXPECT_NE(fin.side[1].winner_of, 0);
  EXPECT_EQ(q.places[size_t(fin.place)].side.winner_of, fin.number);
}

TEST_F(BracketLayoutTest, ScheduleOfAnUnplayedMatch) {
  make_drawn_event({"TA 8", DrawKind::kTa, 8, 0, false, false, 0});
  const BracketLayout b = layout();
  // allocate_some puts every third match from 1 at venue 1.
  for (const BracketMatch& m : b.parts[0].matches)
    EXPECT_EQ(m.venue, m.number % 3 == 1 ? 1 : 0) << "match " << m.number;
}

TEST_F(BracketLayoutTest, FicWaitsForTheLosersOfTheMainDraw) {
  make_drawn_event({"TA 32 FIC", DrawKind::kTa, 32, 0, true, false, 0});
  BracketLayout b = layout();
  ASSERT_EQ(b.parts.size(), 2u);
  const BracketPart& fic = b.parts[1];
  EXPECT_EQ(fic.kind, BracketPartKind::kFic);
  EXPECT_TRUE(fic.fic);
  EXPECT_FALSE(fic.title.empty());
  expect_tree_shape(fic);
  int waiting = 0;
  for (const BracketPlace& pl : fic.places)
    if (pl.side.loser_of != 0) {
      ++waiting;
      EXPECT_NE(find(b.parts[0], pl.side.loser_of), nullptr) << pl.side.loser_of;
    }
  EXPECT_GT(waiting, 0);
  // The loser of main match 31 takes its place in the FIC.
  const BracketMatch* m31 = find(b.parts[0], 31);
  ASSERT_NE(m31, nullptr);
  const int loser = m31->side[1].player;
  play({false, 31}, 0, sets({{6, 1}, {6, 1}}));
  b = layout();
  bool found = false;
  for (const BracketPlace& pl : b.parts[1].places) found |= pl.side.player == loser;
  EXPECT_TRUE(found);
}

TEST_F(BracketLayoutTest, CompassAndKelSectionsWithTheirTitles) {
  make_drawn_event({"Compass 16", DrawKind::kCompass, 16, 0, false, false, 0});
  BracketLayout b = layout();
  ASSERT_EQ(b.parts.size(), 8u);
  EXPECT_EQ(b.parts[0].title, "East");
  EXPECT_EQ(b.parts[0].kind, BracketPartKind::kMain);
  EXPECT_EQ(b.parts[1].kind, BracketPartKind::kSection);
  std::set<std::string> titles;
  int matches = 0;
  for (const BracketPart& p : b.parts) {
    expect_tree_shape(p);
    titles.insert(p.title);
    matches += static_cast<int>(p.matches.size());
  }
  EXPECT_EQ(titles.size(), 8u);
  EXPECT_TRUE(titles.count("South West"));
  EXPECT_EQ(matches, event(1).main_matches);
}

TEST_F(BracketLayoutTest, KelSectionsNameWhereTheirLosersComeFrom) {
  make_drawn_event({"KEL 16", DrawKind::kKel, 16, 3, false, false, 0});
  const BracketLayout b = layout();
  ASSERT_EQ(b.parts.size(), 3u);
  EXPECT_EQ(b.parts[0].title, "Section 1, Main Draw");
  EXPECT_EQ(b.parts[1].title.rfind("Section 2, from section 1 match", 0), 0u) << b.parts[1].title;
  for (const BracketPart& p : b.parts) expect_tree_shape(p);
}

TEST_F(BracketLayoutTest, GroupsWithCrossTableAndStandings) {
  make_drawn_event({"RR 8 in 2", DrawKind::kRoundRobin, 8, 4, false, false, 0});
  BracketLayout b = layout();
  ASSERT_EQ(b.parts.size(), 2u);
  const BracketPart& g = b.parts[0];
  EXPECT_EQ(g.kind, BracketPartKind::kGroup);
  EXPECT_EQ(g.title, "Group 1");
  ASSERT_EQ(g.players.size(), 4u);
  ASSERT_EQ(g.matches.size(), 6u);
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(g.cells[i][j].match < 0, i == j);
  const BracketMatch m = g.matches[0];
  EXPECT_TRUE(m.ready);
  play({false, m.number}, 1, sets({{6, 3}, {2, kForfeitMark + 4}}));
  b = layout();
  const BracketPart& h = b.parts[0];
  const BracketMatch& p = h.matches[0];
  EXPECT_TRUE(p.played);
  EXPECT_TRUE(p.retired);
  EXPECT_EQ(p.score, "6/3 2/4 F");
  int a = -1, c = -1;  // the slots of the two
  for (int s = 0; s < 4; ++s) {
    if (h.players[size_t(s)].player == p.side[0].player) a = s;
    if (h.players[size_t(s)].player == p.side[1].player) c = s;
  }
  ASSERT_GE(a, 0);
  ASSERT_GE(c, 0);
  EXPECT_EQ(h.cells[size_t(c)][size_t(a)].games, "6/2");  // the winner's row
  EXPECT_TRUE(h.cells[size_t(c)][size_t(a)].won);
  EXPECT_EQ(h.cells[size_t(a)][size_t(c)].games, "3/4F");
  EXPECT_FALSE(h.cells[size_t(a)][size_t(c)].won);
  EXPECT_EQ(h.standings_played, 2);
  ASSERT_EQ(h.standings.size(), 4u);
  EXPECT_EQ(h.standings[0].player, p.side[1].player);
  EXPECT_EQ(h.standings[0].matches_won, 1);
}

TEST_F(BracketLayoutTest, MastersAndDoublesKeepPartners) {
  make_drawn_event({"Masters 34 doubles", DrawKind::kMasters, 34, 0, false, true, 4});
  const BracketLayout b = layout();
  EXPECT_TRUE(b.doubles);
  ASSERT_EQ(b.parts.size(), 1u);
  expect_tree_shape(b.parts[0]);
  EXPECT_EQ(static_cast<int>(b.parts[0].matches.size()), event(1).main_matches);
  for (const BracketPlace& pl : b.parts[0].places)
    if (pl.side.known()) {
      EXPECT_GT(pl.side.partner, 0);
    }
}

TEST(BracketLayoutEmpty, UndrawnAndDamagedTrees) {
  EventRecord e;
  Draw d;
  EXPECT_TRUE(bracket_layout(e, d, 1234).parts.empty());
  d.main.resize(6);  // not a tree of 2L - 1 nodes
  d.tree_first.assign(6, 0);
  d.tree_size.assign(6, 6);
  const BracketLayout b = bracket_layout(e, d, 1234);
  ASSERT_EQ(b.parts.size(), 1u);
  EXPECT_TRUE(b.parts[0].places.empty());
  EXPECT_TRUE(b.parts[0].matches.empty());
}

}  // namespace
}  // namespace kv
