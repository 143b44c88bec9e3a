// Sheets of every draw kind made by the draw engines themselves, with a few
// results entered through the results module, against golden files; and
// the rules of the section and group sheets on small cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/settings.h"
#include "data/section_list.h"
#include "logic/draw_engines.h"
#include "logic/progression.h"
#include "print/golden.h"
#include "print/group_sheet.h"
#include "print/section_sheet.h"
#include "print/sheet_support.h"
#include "shell/program_state.h"
#include "support/session.h"

namespace kv {
namespace {

using test::lines_of;
using test::printed;

// Deals draws with the draw engines, enters a few results, prints the sheets into a string and
// checks that string against golden files and line by line. make() deals and decodes a draw,
// enter() changes it in place, event_of() derives the heading data, and the fixture's sections()
// or groups() capture the printed text. The round robin tests use no engine: they fill
// GroupRecords through group_of() and play(). Page length and column width come from the shared
// settings(), so a test that changes them must do so before it prints. matching() picks out the
// lines that hold a given part, in printed order.
std::vector<std::string> matching(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(text))
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

// Packs the pairs one after another, the winner's games first in each pair whichever side won; {6,
// 3}, {6, 4} becomes 6, 3, 6, 4. The places left over stay zero because r is value-initialised.
// The list must not hold more pairs than MatchResult has room for, as nothing checks it here.
MatchResult sets(std::initializer_list<std::pair<int, int>> s) {
  MatchResult r{};
  size_t i = 0;
  for (auto [w, l] : s) {
    r[i++] = static_cast<uint8_t>(w);
    r[i++] = static_cast<uint8_t>(l);
  }
  return r;
}

// A draw of players 1..entries (partners 100 on in doubles), the first
// `seeds` seeded, made by the kind's engine with a fixed random sequence.
struct Made {
  // The record as the engine returned it, not the one make() filled in. draw_decode() is given
  // this one together with the data, so the two must come from the same outcome.
  EventRecord event;
  Draw draw;
};

Made make(DrawKind kind, int entries, int seeds, int extra, bool doubles = false,
          bool fic = false) {
  EventRecord e;
  e.number = 3;
  e.type[0] = doubles ? 'D' : 'S';
  e.entries = static_cast<uint16_t>(entries);
  std::vector<EntryRecord> list;
  // Player, partner and seed number: with 24 doubles entries and 8 seeds the first is {1, 100, 1}
  // and the ninth {9, 108, 0}. Zero stands for no partner and for unseeded.
  for (int i = 0; i < entries; ++i)
    list.push_back(
        {int16_t(i + 1), int16_t(doubles ? 100 + i : 0), int16_t(i < seeds ? i + 1 : 0)});
  // The golden files depend on this number: another one would deal the players to other lines.
  SeededRandom source(5);
  DrawRandom rng(source);
  // A kind with an extra value of its own overrides the caller's; `extra` counts only where
  // draw_engine_extra() gives 0.
  const int arg = draw_engine_extra(kind) != 0 ? draw_engine_extra(kind) : extra;
  DrawOutcome out =
      draw_engine(kind)({e, list, nullptr, arg, 0, rng, [](std::string_view) { return true; }});
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns one.
  EXPECT_EQ(out.status, DrawStatus::kDrawn);
  if (fic) {
    // The FIC is dealt from the finished main draw: its engine gets the event just returned and
    // the stored data, with no list of entries. The data needs a variable of its own because the
    // engine takes a pointer to it. The same rng runs on, so the FIC also depends on how many
    // numbers the main draw used. The second outcome then replaces the first, and decoding it
    // yields both main and fic.
    const DrawData stored = out.data();
    DrawOutcome f = draw_engine(DrawKind::kFic)({out.event, {}, &stored, 0, 0, rng});
    EXPECT_EQ(f.status, DrawStatus::kDrawn);
    out = f;
  }
  Made m;
  m.event = out.event;
  EXPECT_TRUE(draw_decode(out.event, out.data(), m.draw));
  return m;
}

// Here winner is side 0 or 1 of the match, unlike play(), which takes a slot number counted from
// 1. Storing a result also moves the loser into the place that waited for it, which the Compass
// and FIC tests rely on. A refused result fails the test but does not stop it.
void enter(Made& m, MatchKey k, int winner, const MatchResult& r) {
  EXPECT_EQ(apply_result(m.draw, k, winner, r).answer, ResultAnswer::kStored)
      << (k.fic ? "FIC " : "") << "match " << k.number;
}

// The first-round matches of the tree (or of the main section) in node
// order.
std::vector<int> first_round(const std::vector<DrawNode>& nodes, size_t end) {
  // `end` keeps the search inside the main section, since later sections have a round 1 as well: a
  // tree of 32 lines has 32 + 16 + 8 + 4 + 2 + 1 = 63 nodes. Nodes without a match number, such as
  // byes, are left out.
  std::vector<int> out;
  for (size_t i = 0; i < end && i < nodes.size(); ++i)
    if (nodes[i].match != 0 && nodes[i].round == 1) out.push_back(nodes[i].match);
  return out;
}

// The FIC has no seeds and gets a name of its own, so a test can tell whether the main event's
// name has slipped onto its sheets.
SheetEvent event_of(const Made& m, bool fic = false) {
  SheetEvent e = test::sheet_event(3, m.event.type[0] == 'D');
  e.fic = fic;
  e.entries = m.event.entries;
  e.seeds = fic ? 0 : m.event.seeds;
  if (fic) e.name1 = "Plate Singles";
  return e;
}

class KindSheetTest : public test::HeadlessTest {
 protected:
  // gtest builds a new fixture for each test, so this definition is loaded before every test body,
  // and whatever the body changes in settings() comes on top of it.
  KindSheetTest() { test::use_definition("GENERIC.PDF"); }

  // `want` is the expected return value: 0 when the sheets were printed, -1 when the draw has no
  // sections. DrawSheets lives inside the lambda so that whatever it prints during its lifetime is
  // captured.
  std::string sections(const SheetEvent& e, const std::vector<DrawNode>& nodes, DrawKind kind,
                       int want = 0) {
    return printed([&] {
      DrawSheets s(e, test::table_lookup());
      EXPECT_EQ(print_sectioned_draw(s, nodes, kind), want);
    });
  }
  // The text begins with a title page of 66 lines, whatever the page length of the group pages;
  // the line counts in the tests start from there.
  std::string groups(const SheetEvent& e, const std::vector<GroupRecord>& g) {
    return printed([&] {
      DrawSheets s(e, test::table_lookup());
      EXPECT_EQ(print_round_robin_draw(s, g), 0);
    });
  }
};

// ------------------------------------------------------------ sections

TEST_F(KindSheetTest, CompassThirtyTwoPrintsEverySectionWithItsLosers) {
  Made m = make(DrawKind::kCompass, 32, 4, 0);
  const std::vector<int> first = first_round(m.draw.main, 63);
  ASSERT_EQ(first.size(), 16u);
  // The winning side alternates 0, 1, 0, 1, so the losers come from the upper and the lower side
  // in turn.
  for (size_t k = 0; k < 4; ++k) enter(m, {false, first[k]}, int(k % 2), sets({{6, 3}, {6, 4}}));
  const std::string text = sections(event_of(m), m.draw.main, DrawKind::kCompass);
  test::expect_golden_file("compass32_eight_sections_four_results_generic.txt", text);
  // The main section takes three joined sheets; the seven others share
  // three sheets.
  EXPECT_EQ(matching(text, "Sheet "), (std::vector<std::string>{
                                          "Event  3    Sheet 1 of 6",
                                          "Event  3    Sheet 2 of 6   Joins Sheet 1",
                                          "Event  3    Sheet 3 of 6   Joins Sheet 1",
                                          "Event  3    Sheet 4 of 6",
                                          "Event  3    Sheet 5 of 6",
                                          "Event  3    Sheet 6 of 6",
                                      }));
  // Each section's title, the main section's on each of its sheets.
  const std::vector<std::string> l = lines_of(text);
  // Whole lines are compared, so "North" does not also count "North East" and "North West". The
  // main section's title appears three times because it spans three joined sheets.
  for (const char* title :
       {"East", "North East", "North", "North West", "West", "South West", "South", "South East"})
    EXPECT_EQ(std::count(l.begin(), l.end(), title), std::string(title) == "East" ? 3 : 1) << title;
  // The four losers stand first in the West section by name; every other
  // section place waits for its match.
  const auto west = std::find(l.begin(), l.end(), "West");
  ASSERT_NE(west, l.end());
  EXPECT_EQ(*(west + 2), "Walsh Gus------+");                // the loser of match 72
  EXPECT_EQ((west + 4)->substr(0, 16), "Dunn1 Di-------+");  // of 71
  // A negative player marks a place that still waits for the loser of a match; each such node must
  // give exactly one "Loser Match" line.
  int waiting = 0;
  for (const DrawNode& n : m.draw.main) waiting += n.player < 0 ? 1 : 0;
  EXPECT_EQ(static_cast<int>(matching(text, "Loser Match").size()), waiting);
  // The title page and six sheets, each padded to 66 lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 66 * 7);
}

TEST_F(KindSheetTest, KelTwentyNamesTheMatchesEachSectionComesFrom) {
  Made m = make(DrawKind::kKel, 20, 2, 0);
  const std::vector<int> first = first_round(m.draw.main, 63);
  ASSERT_FALSE(first.empty());
  enter(m, {false, first[0]}, 1, sets({{7, 6}, {3, 6}, {6, 0}}));
  enter(m, {false, first[1]}, 0, sets({{0, 0xFF}}));
  const std::string text = sections(event_of(m), m.draw.main, DrawKind::kKel);
  test::expect_golden_file("kel20_sections_two_results_generic.txt", text);
  const std::vector<SectionInfo> s = section_list(m.draw.main);
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(section_title(m.draw.main, s[0], DrawKind::kKel), "Section 1, Main Draw");
  // Every later section names its parent and the range of its source matches.
  for (size_t k = 1; k < s.size(); ++k) {
    // Start values outside the match numbers of this draw, so the first source match found
    // replaces both.
    int low = 9999, high = -1;
    for (int i = s[k].first; i < s[k].first + s[k].nodes; ++i) {
      const DrawNode& n = m.draw.main[size_t(i)];
      // A source match is found in one of two ways. A place still waiting carries the match in its
      // negative player number. A place already filled has lost that number, so the match is taken
      // from the node it links to; the test for n.match == 0 leaves out nodes that have a match of
      // their own. Without the second way the results entered above would narrow the expected
      // range.
      if (n.player < 0 || (n.link > 0 && m.draw.main[size_t(n.link)].match != 0 && n.match == 0)) {
        const int src =
            n.player < 0 ? placeholder_match(n.player) : m.draw.main[size_t(n.link)].match;
        low = std::min(low, src);
        high = std::max(high, src);
      }
    }
    const std::string title = section_title(m.draw.main, s[k], DrawKind::kKel);
    // Sections are numbered from 1 in the title, while k is an index from 0.
    EXPECT_EQ(title, "Section " + std::to_string(k + 1) + ", from section " +
                         std::to_string(s[k].parent) + " match " + std::to_string(low) + " thru " +
                         std::to_string(high));
    EXPECT_EQ(matching(text, title).size(), 1u) << title;
  }
}

TEST_F(KindSheetTest, ADrawWithoutSectionsIsSkipped) {
  std::vector<DrawNode> nodes = test::full_tree(4);
  // With every match number cleared the list of sections is empty: the call returns -1 and not
  // even the title page is printed.
  for (DrawNode& n : nodes) n.match = 0;
  EXPECT_EQ(sections(test::sheet_event(), nodes, DrawKind::kKel, -1), "");
}

TEST_F(KindSheetTest, SmallSectionsShareASheetAsFarAsTheyFit) {
  // A tall sheet holds the whole Compass 16 draw: 31 + 7 + 15 + 7 + 15 + 7 ...
  // lines in one sheet with every title.
  settings().ko_draw.papl = 200;
  Made m = make(DrawKind::kCompass, 16, 0, 0);
  const std::string text = sections(event_of(m), m.draw.main, DrawKind::kCompass);
  EXPECT_EQ(matching(text, "Sheet "), std::vector<std::string>{"Event  3    Sheet 1 of 1"});
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 66 + 200);
  // A short one takes the main section's halves apart and groups the rest.
  settings().ko_draw.papl = 40;
  // The same draw is printed again with only the page length changed, so any difference in the
  // sheets comes from that alone.
  const std::string cut = sections(event_of(m), m.draw.main, DrawKind::kCompass);
  const std::vector<std::string> heads = matching(cut, "Sheet ");
  ASSERT_GE(heads.size(), 3u);
  EXPECT_EQ(heads[1].substr(heads[1].find("Joins")), "Joins Sheet 1");
  EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 66 + 40 * long(heads.size()));
}

// ------------------------------------------------------------ Masters and the FIC

TEST_F(KindSheetTest, MastersDoublesSeedsStandARoundUp) {
  Made m = make(DrawKind::kMasters, 24, 8, 0, true);
  const std::vector<int> first = first_round(m.draw.main, m.draw.main.size());
  // The 8 seeds enter in the second round, so the other 16 pairs play 8 first-round matches.
  ASSERT_EQ(first.size(), 8u);
  enter(m, {false, first[0]}, 0, sets({{6, 2}, {6, 2}}));
  // The second set prints as "2/1 F": the low bits of 0x81 give the loser's one game, and the top
  // bit adds the F.
  enter(m, {false, first[3]}, 1, sets({{6, 4}, {2, 0x81}}));
  const std::string text = printed([&] {
    DrawSheets s(event_of(m), test::table_lookup());
    EXPECT_EQ(s.print_knockout_draw(m.draw.main), 0);
  });
  test::expect_golden_file("masters_doubles24_8_seeds_two_results_generic.txt", text);
  EXPECT_EQ(matching(text, " 6/4 2/1 F").size(), 1u);
}

TEST_F(KindSheetTest, TheFicOfATaDrawShowsLosersByNameAndPlacesStillWaiting) {
  Made m = make(DrawKind::kTa, 20, 4, 0, false, true);
  const std::vector<int> first = first_round(m.draw.main, m.draw.main.size());
  // The 12 byes take 12 of the 20 players; the remaining 8 make 4 matches.
  ASSERT_EQ(first.size(), 4u);  // 20 entries in 32 lines: 12 byes
  enter(m, {false, first[0]}, 0, sets({{6, 1}, {6, 1}}));
  enter(m, {false, first[1]}, 1, sets({{4, 6}, {6, 4}, {10, 8}}));
  const std::string text = printed([&] {
    DrawSheets s(event_of(m, true), test::table_lookup());
    EXPECT_EQ(s.print_knockout_draw(m.draw.fic), 0);
  });
  test::expect_golden_file("fic_ta32_20_entries_two_losers_in_generic.txt", text);
  EXPECT_EQ(matching(text, "Event F3").size(), 2u);
  EXPECT_TRUE(matching(text, "Entries").empty());
  EXPECT_TRUE(matching(text, "Open Singles").empty());
  // Every fed place is a loser by name or the match it waits for.
  int waiting = 0, named = 0;
  // Nodes with player 0 fall under neither count: they are neither filled nor waiting for a loser.
  // Two results were entered, so exactly two losers are known by name.
  for (const DrawNode& n : m.draw.fic) {
    if (n.player < 0) ++waiting;
    if (n.player > 0) ++named;
  }
  EXPECT_EQ(named, 2);
  EXPECT_EQ(static_cast<int>(matching(text, "Loser Match").size()), waiting);
}

// ------------------------------------------------------------ round robin

// A hand-made group of n singles players 1..n, matches in schedule order.
GroupRecord group_of(int n, int number = 1) {
  // Slot numbers count from 1. There are lists for 2, 3 and 5 players only; any other n falls
  // through to the single match of pairs2. The order matters, as tests address matches by their
  // index in these lists.
  static const std::vector<std::pair<int, int>> pairs5 = {{1, 2}, {3, 4}, {1, 5}, {2, 3}, {4, 5},
                                                          {1, 3}, {2, 5}, {1, 4}, {3, 5}, {2, 4}};
  static const std::vector<std::pair<int, int>> pairs3 = {{1, 2}, {2, 3}, {1, 3}};
  static const std::vector<std::pair<int, int>> pairs2 = {{1, 2}};
  const auto& pairs = n == 5 ? pairs5 : n == 3 ? pairs3 : pairs2;
  GroupRecord g;
  g.number = static_cast<uint16_t>(number);
  g.players = static_cast<int16_t>(n);
  g.matches = static_cast<int16_t>(pairs.size());
  // Player numbers carry the group: group 1 holds 11, 12, 13 and group 2 holds 21, 22, 23, so
  // groups printed together share no player.
  for (int i = 0; i < n; ++i) g.slots[size_t(i)] = {int16_t(10 * number + i + 1), 0, 0};
  for (size_t k = 0; k < pairs.size(); ++k) {
    MatchRecord& m = g.match[k];
    m.slot_a = uint8_t(pairs[k].first);
    m.slot_b = uint8_t(pairs[k].second);
    m.number = uint8_t(k + 1);
    // The match number restarts at 1 in each group, while this one runs through the event: the
    // first match of group 2 is 11. Steps of ten leave room for the ten matches of a group of
    // five.
    m.event_match = int16_t(10 * (number - 1) + int(k) + 1);
  }
  return g;
}

// Writes the record directly, without the checks of apply_result(). k counts from 0, winner_slot
// from 1, and it must be one of the two slots of that match. The result is given from the winner's
// side, as sets() builds it.
void play(GroupRecord& g, int k, int winner_slot, const MatchResult& r) {
  MatchRecord& m = g.match[size_t(k)];
  m.winner = uint8_t(winner_slot);
  m.result = r;
  m.flags = kMatchPlayed;
}

TEST(GroupScoreText, EachRowShowsItsOwnGames) {
  struct Case {
    MatchResult result;
    int winner;
    const char* first;   // slot 1 against 2
    const char* second;  // slot 2 against 1
  };
  const Case cases[] = {
      {sets({{6, 3}, {6, 4}}), 1, "6/6", "3/4"},
      {sets({{6, 3}, {6, 4}}), 2, "3/4", "6/6"},
      {sets({{0, 0xFF}}), 1, "0", "0W"},
      {sets({{0, 0x80}}), 2, "0W", "0"},
      {sets({{6, 2}, {1, 0x83}}), 1, "6/1", "2/3F"},
      {sets({{6, 3}, {3, 6}, {7, 6}}), 1, "6/3/7", "3/6/6"},
      {MatchResult{}, 0, "", ""},
  };
  // Swapping the winner swaps the two texts, since the pairs are stored winner first: 6/3 6/4
  // gives slot 1 "6/6" when it won and "3/4" when it lost. Winner 0 leaves the match unplayed, and
  // both texts are empty.
  for (const Case& c : cases) {
    GroupRecord g = group_of(2);
    if (c.winner != 0) play(g, 0, c.winner, c.result);
    EXPECT_EQ(group_score_text(g, 1, 2), c.first);
    EXPECT_EQ(group_score_text(g, 2, 1), c.second);
  }
}

TEST_F(KindSheetTest, GroupsOfThreeWithResultsAndStandings) {
  std::vector<GroupRecord> g = {group_of(3, 1), group_of(3, 2)};
  // The three matches are 1v2, 2v3 and 1v3, so group 1 is complete, with slot 3 winning twice.
  // Group 2 stays unplayed, which puts both forms of the group page into one golden file.
  play(g[0], 0, 1, sets({{6, 3}, {6, 4}}));
  play(g[0], 1, 3, sets({{0, 0xFF}}));
  play(g[0], 2, 3, sets({{6, 2}, {1, 0x83}}));
  g[0].slots[0].seed = 1;
  g[1].slots[0].seed = 2;
  g[1].match[2].venue = 1;
  g[1].match[2].time = make_time(10, 0);
  g[1].match[2].day = make_date(27, 1, 4);
  SheetEvent e = test::sheet_event();
  e.entries = 6;
  e.seeds = 2;
  e.indicate_seeds = true;
  e.indicate_state = true;
  const std::string text = groups(e, g);
  test::expect_golden_file("rr3_two_groups_walkover_forfeit_seeds_states_generic.txt", text);
  EXPECT_EQ(matching(text, "2 Groups").size(), 1u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 66 * 3);
  // Group 1 played out: no list of matches; group 2 unplayed: no figures.
  EXPECT_EQ(matching(text, "Matches  Sets     Games").size(), 1u);
  EXPECT_EQ(matching(text, " Match   Venue").size(), 1u);
  EXPECT_EQ(matching(text, "PARK   10:00 AM Mon 04-01-27").size(), 1u);
}

TEST_F(KindSheetTest, GroupsOfFiveListTheirUnplayedMatchesInTwoColumns) {
  std::vector<GroupRecord> g = {group_of(5, 1), group_of(5, 2)};
  // Slot a wins each of the first five matches, and the loser's games in the first set run from 0
  // to 4, so the figures of the players differ.
  for (int k = 0; k < 5; ++k) play(g[0], k, g[0].match[size_t(k)].slot_a, sets({{6, k}, {6, 4}}));
  for (int k = 0; k < 10; ++k) play(g[1], k, g[1].match[size_t(k)].slot_b, sets({{7, 5}}));
  // Overwrites the last match, 2v4, with a result of five sets; the winner is still slot 4.
  play(g[1], 9, 4, sets({{6, 4}, {4, 6}, {7, 6}, {6, 7}, {7, 5}}));
  SheetEvent e = test::sheet_event();
  e.entries = 10;
  const std::string text = groups(e, g);
  test::expect_golden_file("rr5_two_groups_five_to_play_generic.txt", text);
  // Five unplayed matches: 6-8 on the left, 9-10 on the right.
  const std::vector<std::string> l = lines_of(text);
  const auto head = std::find_if(l.begin(), l.end(), [](const std::string& s) {
    return s.find(" Match   Venue") != std::string::npos;
  });
  ASSERT_NE(head, l.end());
  // The second column starts after 9 characters of match text, 28 dots and 9 blanks, 46 in all;
  // the heading itself is 31 long. Entries stand two lines apart, which is why the rows below are
  // 3, 5 and 7 lines after the heading.
  EXPECT_EQ(head->size(), 46u + 31u);  // two columns
  EXPECT_EQ(*(head + 3), std::string(" 6  1v3  ") + std::string(28, '.') + std::string(9, ' ') +
                             " 9  3v5  " + std::string(28, '.'));
  EXPECT_EQ(*(head + 5), std::string(" 7  2v5  ") + std::string(28, '.') + std::string(9, ' ') +
                             "10  2v4  " + std::string(28, '.'));
  EXPECT_EQ(*(head + 7), std::string(" 8  1v4  ") + std::string(28, '.'));
}

TEST_F(KindSheetTest, ColumnsFollowTheSheetWidth) {
  std::vector<GroupRecord> g = {group_of(3)};
  play(g[0], 0, 1, sets({{7, 6}, {6, 7}, {7, 6}, {6, 7}, {7, 6}}));
  struct Case {
    uint32_t pagw;
    std::vector<int> widths;  // name column, then the result columns
    bool wraps;
  };
  const Case cases[] = {
      // Wide: the name column grows to Namw (15), the results to Resw (10).
      {400, {15, 11, 11, 10}, false},
      // Narrow: the widest results shrink to 10, then the name column to
      // the longest surname + 5, and the long result wraps at a '/'.
      {88, {10, 10, 10, 7}, true},
  };
  for (const Case& c : cases) {
    settings().rr_draw.pagw = c.pagw;
    // pagw is in units, so 400 gives 200 characters a line and 88 only 44. In the wide case
    // "7/6/7/6/7" takes 9 characters and a blank on each side, hence 11; the third column has no
    // result and keeps the 10 of Resw. In the narrow case the columns and their five borders come
    // to 37 + 5 = 42.
    settings().rr_draw.ctl.h = 2;  // characters two units wide
    const std::string text = groups(test::sheet_event(), g);
    const std::vector<std::string> top = matching(text, "+-");
    ASSERT_FALSE(top.empty());
    std::vector<int> widths;
    int run = 0;
    // Measures the characters between one '+' and the next. The loop starts at 1 to pass over the
    // left corner, and each '+' closes a column.
    for (size_t i = 1; i < top[0].size(); ++i) {
      if (top[0][i] == '+') {
        widths.push_back(run);
        run = 0;
      } else {
        ++run;
      }
    }
    EXPECT_EQ(widths, c.widths) << c.pagw;
    const std::vector<std::string> row1 = matching(text, "  1 |");
    ASSERT_EQ(row1.size(), 1u);
    EXPECT_EQ(row1[0].find("7/6/7/6/7") != std::string::npos, !c.wraps) << row1[0];
    if (c.wraps) {
      EXPECT_NE(row1[0].find(" 7/6/7/6 "), std::string::npos) << row1[0];
    }
  }
}

TEST_F(KindSheetTest, PartsOfAGroupThatDoNotFitMoveToANewPage) {
  // A doubles group of eight on pages of 40 lines: the cross table (31
  // lines with the header) leaves no room for the standings, and the
  // standings none for the list of the 28 matches to play; each part
  // starts a page under the group header again.
  settings().rr_draw.papl = 40;
  GroupRecord g;
  g.number = 1;
  g.players = 8;
  // Each slot meets every later one: 7 + 6 + ... + 1 = 28 matches. group_of() has no list for
  // eight players, so the group is filled in here.
  int k = 0;
  for (int a = 1; a <= 8; ++a)
    for (int b = a + 1; b <= 8; ++b, ++k) {
      g.match[size_t(k)].slot_a = uint8_t(a);
      g.match[size_t(k)].slot_b = uint8_t(b);
      g.match[size_t(k)].event_match = int16_t(k + 1);
    }
  g.matches = int16_t(k);
  for (int i = 0; i < 8; ++i) g.slots[size_t(i)] = {int16_t(i + 1), int16_t(50 + i), 0};
  SheetEvent e = test::sheet_event(4, true);
  const std::string text = groups(e, {g});
  const std::vector<std::string> l = lines_of(text);
  std::vector<size_t> heads;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind("Group: 1", 0) == 0) heads.push_back(i);
  ASSERT_EQ(heads.size(), 3u);
  // Each header opens a page of 40 lines after the title page of 66.
  EXPECT_EQ(heads, (std::vector<size_t>{66 + 3, 66 + 40 + 3, 66 + 80 + 3}));
  EXPECT_EQ(l[heads[1] + 3].substr(0, 4), "Name");    // after the header and an empty line
  EXPECT_EQ(l[heads[2] + 2].substr(0, 6), " Match");  // straight under the header
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 66 + 3 * 40);
}

// Groups read from damaged files: any bytes print within whole pages.
TEST_F(KindSheetTest, DamagedGroupsAndSectionsPrintSafely) {
  // A fixed seed, so a round that fails comes out the same on the next run.
  std::mt19937 gen(11);
  for (int round = 0; round < 100; ++round) {
    std::vector<GroupRecord> g(1 + gen() % 3);
    for (GroupRecord& r : g) {
      std::array<uint8_t, kGroupRecordSize> bytes{};
      // About a third of the bytes may have any value and the rest lie between 0 and 8, which
      // mixes wild numbers with ones that look like real slots and counts.
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(gen() % 3 == 0 ? gen() : gen() % 9);
      r = group_record_decode(bytes);
    }
    SheetEvent e = test::sheet_event(3, round % 2 == 1);
    e.indicate_seeds = round % 3 == 0;
    e.indicate_state = round % 4 == 0;
    const std::string text = groups(e, g);
    EXPECT_EQ((std::count(text.begin(), text.end(), '\n') - 66) % 66, 0) << "round " << round;

    std::vector<DrawNode> nodes(1 + gen() % 200);
    for (size_t i = 0; i < nodes.size(); ++i) {
      DrawNode& n = nodes[i];
      n.position = static_cast<int16_t>(gen() % 4 == 0 ? 0 : i);
      n.match = static_cast<int16_t>(gen() % 2 ? i + 1 : 0);
      // Players run from -5 to 34 and links from -20 to 279, so links can point before the first
      // node or past the last of at most 200. The subtraction wraps as unsigned, and the cast
      // brings it back to a negative number.
      n.player = static_cast<int16_t>(gen() % 40 - 5);
      n.link = static_cast<int16_t>(gen() % 300 - 20);
      n.state = static_cast<uint16_t>(gen() % 64);
    }
    // Neither of the two accepted answers, so the check below fails if the lambda never sets it.
    int result = 1;
    const std::string sheet = printed([&] {
      DrawSheets s(e, test::table_lookup());
      result = print_sectioned_draw(s, nodes, round % 2 ? DrawKind::kKel : DrawKind::kCompass);
    });
    EXPECT_TRUE(result == 0 || result == -1) << "round " << round;
    if (result == 0) {
      EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '\n') % 66, 0) << "round " << round;
    }
  }
}

// A definition with underline, bold and line-drawing codes.
constexpr const char* kCodedDefinition =
    "[Printer]\nInit = \"\\033@\", H=1, V=1\nH_pitch = 1\nV_pitch = 1\n"
    "Uline_on = \"\\033-1\"\nUline_off = \"\\033-0\"\n"
    "Bold_on = \"\\033E\"\nBold_off = \"\\033F\"\n"
    "[Line-Drawing]\nLinechar = 196 = \"\\304\"\nLinechar = 179 = \"!\"\nLinechar = 178 = \"@\"\n"
    "[Draw Sheets]\nInit = \"\\033I\", H=1, V=1\nHdr = \"\\033E\", H=1, V=1\n"
    "Ctl = \"\\033F\", H=1, V=1\nOff = 4\nMarg = 1\nPapl = 40\nFeed = \"\\f\"\n"
    "[RR Draw]\nInit = \"\\033R\", H=1, V=1\nCtl = \"\\0330\", H=1, V=1\nPagw = 80\nPapl = 40\n"
    "Namw = 20\nResw = 8\n";

TEST_F(KindSheetTest, DoublesGroupWithCodesAndFormFeeds) {
  // Drops the definition loaded by the fixture's constructor, so that only the codes of
  // kCodedDefinition apply.
  settings_reset();
  ASSERT_EQ(parse_config("CODED.PDF", kCodedDefinition, printer_keywords(), kReportStream), 0);
  std::vector<GroupRecord> g = {group_of(3)};
  for (int i = 0; i < 3; ++i) g[0].slots[size_t(i)].partner = int16_t(40 + i);
  // Index 1 is the match 2v3, won by slot 2; the other two matches stay unplayed.
  play(g[0], 1, 2, sets({{6, 1}, {6, 2}}));
  SheetEvent e = test::sheet_event(4, true);
  e.entries = 3;
  const std::string text = groups(e, g);
  test::expect_golden_file("rr3_doubles_codes_form_feeds.bin", text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);  // the title page and the group
  // The Init code of [RR Draw] must be followed at once by its Ctl code. An octal escape takes at
  // most three digits, so "\0330" is Esc followed by the character 0.
  EXPECT_NE(text.find("\033R\0330"), std::string::npos);
  EXPECT_NE(text.find("Partner"), std::string::npos);
}

}  // namespace
}  // namespace kv
