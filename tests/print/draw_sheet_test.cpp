/*
 * Exercises the printing of knockout draws on whole sheets of text. A test builds a tree in which
 * node 0 is the final and node i is fed by nodes 2i + 1 and 2i + 2, marks results or schedules in
 * it, and prints it into one string. Some outputs are compared with golden files, others by
 * picking out lines. Page sizes and codes come from the global settings, which the fixture loads
 * from a printer definition and a test may change before it prints.
 */
#include "print/draw_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/settings.h"
#include "platform/keys.h"
#include "print/golden.h"
#include "print/sheet_support.h"
#include "support/session.h"

namespace kv {
namespace {

using test::lines_of;
using test::printed;

// gtest builds a new fixture for each test, so the definition is loaded again before each test
// body runs.
class DrawSheetTest : public test::HeadlessTest {
 protected:
  DrawSheetTest() { test::use_definition("GENERIC.PDF"); }
  // Prints a draw that must be accepted, as a result other than 0 fails the test. Tests of refused
  // trees call print_knockout_draw themselves.
  std::string sheet(const SheetEvent& e, const std::vector<DrawNode>& nodes) {
    return printed([&] {
      DrawSheets s(e, test::table_lookup());
      EXPECT_EQ(s.print_knockout_draw(nodes), 0);
    });
  }
};

// Every page of the plain-text definition is 66 lines: the title page and
// each sheet fill theirs.
void expect_whole_pages(const std::string& text, int sheets) {
  // One sheet makes 132 newlines, nine sheets make 660.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 66 * (1 + sheets));
}

// Returns whole lines in their printed order. A line that holds the part twice is returned once,
// so this counts lines and not occurrences.
std::vector<std::string> matching(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(text))
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

TEST_F(DrawSheetTest, TwoLines) {
  std::vector<DrawNode> t = test::full_tree(2);
  SheetEvent e = test::sheet_event();
  e.entries = 2;
  const std::string text = sheet(e, t);
  test::expect_golden_file("ta2_no_results_generic.txt", text);
  expect_whole_pages(text, 1);
}

// A draw whose seed the history keeps shows it on the title page, in the
// blank line under the entries, and the pages keep their length; without
// one the page is the golden one above.
TEST_F(DrawSheetTest, TheTitlePageShowsARecordedSeedAndItsTime) {
  std::vector<DrawNode> t = test::full_tree(2);
  SheetEvent e = test::sheet_event();
  e.entries = 2;
  const std::string plain = sheet(e, t);
  e.recorded = "Seed 123456789, drawn 2027-01-03 13:05";
  const std::string text = sheet(e, t);
  expect_whole_pages(text, 1);
  const std::vector<std::string> plain_lines = lines_of(plain);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), plain_lines.size());
  size_t entries = 0;
  while (entries < lines.size() && lines[entries].find("Entries,") == std::string::npos) ++entries;
  // The search ends at lines.size() when nothing matches. This stops the test before entries + 1
  // reads past the end, also when the match is the last line.
  ASSERT_LT(entries + 1, lines.size());
  EXPECT_EQ(plain_lines[entries + 1], "");
  EXPECT_NE(lines[entries + 1].find("Seed 123456789, drawn 2027-01-03 13:05"), std::string::npos)
      << lines[entries + 1];
  // With all other lines equal, the seed has filled an existing blank line and pushed nothing
  // down.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != entries + 1) {
      EXPECT_EQ(lines[i], plain_lines[i]) << "line " << i;
    }
  }
}

TEST_F(DrawSheetTest, EightLinesWithResultsSeedsAndASchedule) {
  std::vector<DrawNode> t = test::full_tree(8, 3);
  // The arguments are the node, the winning side (0 for the upper feeder, 1 for the lower) and the
  // games of each set in pairs. In a draw of 8 the first round is nodes 3 to 6 and the players
  // stand in nodes 7 to 14, so here node 8 beats node 7.
  test::decide(t, 3, 1, {6, 3, 6, 4});
  test::decide(t, 4, 0, {6, 0, 1, 0x80});  // a forfeit in the second set at 1/0
  test::decide(t, 1, 1, {0, 0x80});        // walk over
  test::schedule(t, 5, 1, make_time(14, 30), make_date(26, 12, 24));
  SheetEvent e = test::sheet_event();
  e.entries = 8;
  e.seeds = 3;
  const std::string text = sheet(e, t);
  test::expect_golden_file("ta8_results_seeds_schedule_generic.txt", text);
  expect_whole_pages(text, 1);
  EXPECT_EQ(matching(text, "WALK OVER").size(), 1u);
  // The whole line is compared: a draw that fits on one sheet has no "Joins" part in its head.
  EXPECT_EQ(matching(text, "Sheet 1 of 1"), std::vector<std::string>{"Event  3    Sheet 1 of 1"});
}

TEST_F(DrawSheetTest, ThirtyTwoLinesWithStatesTakeTheFinalsSheetAndTwoHalves) {
  std::vector<DrawNode> t = test::full_tree(32, 8);
  // m takes the values 15, 18, 21, 24, 27 and 30, so six of the sixteen first-round matches are
  // decided, the lower slot winning where m is odd.
  for (int m = 15; m <= 30; m += 3) test::decide(t, m, m % 2, {6, 2, 3, 6, 7, 5});
  test::decide(t, 7, 0, {6, 1, 6, 1});
  SheetEvent e = test::sheet_event();
  e.entries = 32;
  e.seeds = 8;
  e.indicate_state = true;
  const std::string text = sheet(e, t);
  test::expect_golden_file("ta32_results_states_8_seeds_three_sheets_generic.txt", text);
  expect_whole_pages(text, 3);
}

TEST_F(DrawSheetTest, OneHundredTwentyEightLinesAreCutIntoJoinedSheets) {
  std::vector<DrawNode> t = test::full_tree(128, 4);
  // Node 63 is the first of the 64 first-round matches. Deciding it alone leaves each 16-line part
  // without a winner, which the count of "Winner match" lines below relies on.
  test::decide(t, 63, 0, {6, 4, 6, 4});
  SheetEvent e = test::sheet_event();
  e.entries = 128;
  e.seeds = 4;
  const std::string text = sheet(e, t);
  test::expect_golden_file("ta128_cut_into_joined_sheets_generic.txt", text);
  // A page holds a 16-line part: the final's sheet first, then the eight
  // parts in bracket order, each joining the first.
  EXPECT_EQ(matching(text, "Sheets"), std::vector<std::string>{"          Event  3    9 Sheets"});
  // The blank after "Sheet" keeps out the title page's "9 Sheets", so only the heads of the sheets
  // are found.
  const std::vector<std::string> heads = matching(text, "Sheet ");
  ASSERT_EQ(heads.size(), 9u);
  EXPECT_EQ(heads[0], "Event  3    Sheet 1 of 9");
  for (int k = 2; k <= 9; ++k)
    EXPECT_EQ(heads[static_cast<size_t>(k - 1)],
              "Event  3    Sheet " + std::to_string(k) + " of 9   Joins Sheet 1");
  // One open slot on the final's sheet for each of the eight parts.
  EXPECT_EQ(matching(text, "Winner match").size(), 8u);
  expect_whole_pages(text, 9);
}

TEST_F(DrawSheetTest, EightDoublesPairsTakeTwoLinesEach) {
  std::vector<DrawNode> t = test::full_tree(8, 2);
  // Nodes 7 to 14 are the players' slots. Each gets a partner of its own, 37 to 44.
  for (size_t i = 7; i < 15; ++i) t[i].partner = static_cast<int16_t>(i + 30);
  test::decide(t, 3, 0, {6, 3, 6, 4});
  // Node 4 is printed as match 6, the number looked for below. make_date takes year, month and
  // day, while the sheet prints the day first: 03-01-26.
  test::schedule(t, 4, 1, make_time(9, 5), make_date(26, 1, 3));
  SheetEvent e = test::sheet_event(4, true);
  e.entries = 8;
  e.seeds = 2;
  const std::string text = sheet(e, t);
  test::expect_golden_file("ta8_doubles_result_schedule_generic.txt", text);
  expect_whole_pages(text, 1);
  // The day and date of an unplayed match stand on the partner line above it.
  const std::vector<std::string> l = lines_of(text);
  const auto date = std::find_if(l.begin(), l.end(), [](const std::string& s) {
    return s.find("Sat 03-01-26") != std::string::npos;
  });
  ASSERT_NE(date, l.end());
  EXPECT_EQ(date->substr(0, 4), "Owen");  // partner of the slot above match 6
  EXPECT_NE((date + 1)->find("<  6>"), std::string::npos);
}

TEST_F(DrawSheetTest, EveryMatchIsPrintedOnceOnWholePages) {
  for (const int lines : {2, 4, 16, 32, 64, 128, 256}) {
    std::vector<DrawNode> t = test::full_tree(lines);
    // Decides the whole first round, which is nodes 63 to 126 in a draw of 128, with alternating
    // sides. The later rounds stay open.
    for (int i = lines / 2 - 1; i < lines - 1; ++i) test::decide(t, i, i % 2, {6, 4});
    const std::string text = sheet(test::sheet_event(), t);
    const auto heads = matching(text, "Sheet ");
    size_t matches = 0;
    // One line can hold matches of several rounds, so occurrences are counted here, not lines. A
    // knockout of n lines has n - 1 matches; a higher count would mean that a match is repeated on
    // a joined sheet.
    for (size_t at = text.find("--<"); at != std::string::npos; at = text.find("--<", at + 1))
      ++matches;
    EXPECT_EQ(matches, static_cast<size_t>(lines - 1)) << lines << " lines";
    // The number of sheets is read from the output itself, because it changes with the size of the
    // draw.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              66 * (1 + static_cast<long>(heads.size())))
        << lines << " lines";
  }
}

// A definition with underline, bold and line-drawing codes.
constexpr const char* kCodedDefinition =
    "[Printer]\nInit = \"\\033@\", H=1, V=1\nH_pitch = 1\nV_pitch = 1\n"
    "Uline_on = \"\\033-1\"\nUline_off = \"\\033-0\"\n"
    "Bold_on = \"\\033E\"\nBold_off = \"\\033F\"\n"
    "[Line-Drawing]\nLinechar = 196 = \"\\304\"\nLinechar = 179 = \"!\"\n"
    "[Draw Sheets]\nInit = \"\\033I\", H=1, V=1\nHdr = \"\\033E\", H=1, V=1\n"
    "Ctl = \"\\033F\", H=1, V=1\nOff = 4\nMarg = 1\nPapl = 40\nFeed = \"\\f\"\n"
    "[KO Draw]\nInit = \"\\033K\", H=1, V=1\nHdr = \"\", H=1, V=1\n"
    "Ctl = \"\\0330\", H=1, V=2\nMarg = 1\nPagw = 80\nPapl = 60\nJoin = 1\n";

TEST_F(DrawSheetTest, CodesOfTheDefinitionGoOutAsTheyAre) {
  // Clears what the fixture loaded, so that no value of the generic definition remains under a key
  // that the coded one leaves out.
  settings_reset();
  ASSERT_EQ(parse_config("CODED.PDF", kCodedDefinition, printer_keywords(), kReportStream), 0);
  std::vector<DrawNode> t = test::full_tree(4, 1);
  test::decide(t, 1, 0, {6, 1, 6, 2});
  SheetEvent e = test::sheet_event();
  e.entries = 4;
  e.seeds = 1;
  const std::string text = sheet(e, t);
  test::expect_golden_file("ta4_codes_underline_feed_double_height.bin", text);
  // Form feeds end the title page and the sheet instead of fill lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
  // Adams is the only seed, and the underline codes enclose just the name. An octal escape takes
  // at most three digits, so each code here is the ESC byte followed by "-1" or "-0".
  EXPECT_NE(text.find("\033-1Adams Ann\033-0"), std::string::npos);
}

TEST_F(DrawSheetTest, SheetsTooSmallForTheDrawAreRefused) {
  struct Case {
    const char* name;
    uint32_t pagw, papl, marg;
    int lines;
    std::vector<std::string> messages;
  };
  // By the height that the 64-line test below passes to cut, and with one page to a sheet, the
  // second row leaves 40 - 3 - 36 = 1 line, too few for the three lines of the smallest bracket.
  // The third leaves 40 - 3 - 34 = 3, just enough for two players, so 512 lines fall into far too
  // many sheets.
  const Case cases[] = {
      {"under 40 characters", 39, 66, 2, 8, {"Impossible sheet size specified"}},
      {"no sub-draw fits", 80, 40, 18, 8, {"Won't ever fit", "Impossible sheet size specified"}},
      {"more than 101 sheets", 80, 40, 17, 512, {"sc > 100", "Impossible sheet size specified"}},
  };
  for (const Case& c : cases) {
    // This writes to the global settings. Each row sets all three values, so no row depends on the
    // one before it.
    KoDrawSection& ko = settings().ko_draw;
    ko.pagw = c.pagw;
    ko.papl = c.papl;
    ko.marg = c.marg;
    // The layout asks nothing: it says why in its notices, in order.
    std::vector<std::string> seen;
    const std::string text = printed([&] {
      DrawSheets s(test::sheet_event(), test::table_lookup());
      EXPECT_EQ(s.print_knockout_draw(test::full_tree(c.lines)), -1) << c.name;
      for (const SheetNotice& n : s.notices()) {
        EXPECT_TRUE(n.asks) << n.text;
        seen.push_back(n.text);
      }
    });
    EXPECT_EQ(text, "") << c.name;  // not even the title page
    EXPECT_EQ(seen, c.messages) << c.name;
    EXPECT_EQ(term.bells(), 0) << c.name;  // no pop-up
    EXPECT_EQ(term.keys_taken(), 0) << c.name;
  }
}

TEST_F(DrawSheetTest, ASheetCanHoldSeveralTitledTrees) {
  const std::string text = printed([] {
    // Here the caller keeps the order: one sheet header, each title before its bracket, and
    // finish_sheet last. The second and third arguments of the header give "Sheet 2 of 5"; with 0
    // as the last one the head has no "Joins" part.
    DrawSheets s(test::sheet_event(), test::table_lookup());
    s.print_sheet_header(1, 2, 5, 0);
    s.print_section_title("East");
    s.print_tree_bracket(test::full_tree(2));
    s.print_section_title("West");
    s.print_tree_bracket(test::full_tree(2));
    s.finish_sheet(2);
  });
  EXPECT_EQ(lines_of(text), (std::vector<std::string>{
                                "", "", "Club Championships                           Open Singles",
                                "Event  3    Sheet 2 of 5", "", "", "East", "", "Adams Ann+",
                                "         +--<  1>*", "Baker Bob+", "", "West", "", "Adams Ann+",
                                "         +--<  1>*", "Baker Bob+", "", ""}));
}

TEST_F(DrawSheetTest, ASixtyFourDrawSplitsIntoItsHalvesThenTheFinal) {
  settings().ko_draw.papl = 80;  // room for 32 lines, not for 64
  std::vector<DrawNode> t = test::full_tree(64);
  DrawSheets s(test::sheet_event(), test::table_lookup());
  const auto& ko = settings().ko_draw;
  // The result names the root node of each sheet in printing order: 0 for the final, then 1 and 2
  // for its two halves. The height passed is that of the joined pages less 3 lines and both
  // margins.
  EXPECT_EQ(s.cut(t, int(ko.papl * ko.join - 3 - 2 * ko.marg), int(ko.pagw)),
            (std::vector<int>{0, 1, 2}));
  // The final's sheet shows the halves as the winners of the semi-finals.
  t[1].player = 1;
  // Node 1 is marked as won by hand, without results below it, while node 2 stays open. The
  // final's sheet must show both kinds of slot.
  t[1].state = kNodePlayed;
  const std::string text = sheet(test::sheet_event(), t);
  const std::string first = text.substr(0, text.find("Sheet 2 of 3"));
  // Cut to the first sheet alone, without the title page. Three lines hold a "+": the upper slot,
  // the final's own line and the lower slot, which is why slots[1] is passed over below.
  const std::vector<std::string> slots = matching(first.substr(first.find("Sheet 1 of 3")), "+");
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0].substr(0, 16), "Adams Ann------+");  // the first half's winner
  EXPECT_EQ(slots[2].substr(0, 16), "Winner match 2 +");
  EXPECT_EQ(matching(text, "Joins Sheet 1").size(), 2u);
  // The title page keeps its 66 lines although a sheet now has 80. That makes 66 + 240 = 306
  // newlines, and the piece after the last one is the 307th.
  EXPECT_EQ(lines_of(text).size(), 66u + 3 * 80 + 1);
}

TEST_F(DrawSheetTest, APrunedDecidedDrawIsItsChampion) {
  std::vector<DrawNode> t = test::full_tree(4);
  // Node 3 wins the first semi-final and node 6 the second; side 1 of the final is node 2, so its
  // winner Dunn is the champion.
  test::decide(t, 1, 0, {6, 1});
  test::decide(t, 2, 1, {6, 2});
  test::decide(t, 0, 1, {7, 5});
  SheetEvent e = test::sheet_event();
  e.prune = true;
  const std::string text = sheet(e, t);
  const std::vector<std::string> bracket = matching(text, "*");
  EXPECT_EQ(bracket, std::vector<std::string>{"Dunn Di*"});
  // Pruned, a decided semi-final is its winner's slot, without room for a result.
  t[0] = test::full_tree(4)[0];
  const std::string half = sheet(e, t);
  EXPECT_EQ(matching(half, "Adams"), std::vector<std::string>{"Adams Ann+"});
  EXPECT_EQ(matching(half, "<  1>"), std::vector<std::string>{"         +--<  1>*"});
}

TEST_F(DrawSheetTest, AnUnfilledFicSlotNamesTheMatchItWaitsFor) {
  std::vector<DrawNode> t = test::full_tree(2);
  // The player field holds an encoded match number instead of a player, and the slot prints it as
  // text.
  t[1].player = loser_placeholder(12);
  SheetEvent e = test::sheet_event();
  e.fic = true;
  const std::string text = sheet(e, t);
  EXPECT_EQ(matching(text, "Loser"), std::vector<std::string>{"Loser Match 12 +"});
  EXPECT_EQ(matching(text, "Event F3").size(), 2u);  // the title page and the sheet
  // A fic event leaves out the line with the number of entries, which the ordinary title page
  // carries.
  EXPECT_TRUE(matching(text, "Entries").empty());
}

TEST_F(DrawSheetTest, ATallLineHeightRepeatsOnlyTheBars) {
  // With a height of 1 the match line would follow the name directly. With 3, two bar lines come
  // between them, while the name and the match line are still printed once.
  settings().ko_draw.ctl.v = 3;
  const std::string text = sheet(test::sheet_event(), test::full_tree(2));
  const std::vector<std::string> l = lines_of(text);
  const auto at = std::find(l.begin(), l.end(), "Adams Ann+");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*(at + 1), "         |");
  EXPECT_EQ(*(at + 2), "         |");
  EXPECT_EQ(*(at + 3), "         +--<  1>*");
}

TEST_F(DrawSheetTest, SeedsAreListedByBandAndNameWithinBands) {
  std::vector<DrawNode> t = test::full_tree(8, 7);
  // Seeds 5-7 stand on players whose names sort the other way.
  t[7 + 4].player = 20;
  t[7 + 5].player = 15;
  t[7 + 6].player = 10;
  SheetEvent e = test::sheet_event();
  e.seeds = 7;
  const std::string text = sheet(e, t);
  const std::vector<std::string> l = lines_of(text);
  const auto rule = std::find_if(l.begin(), l.end(), [](const std::string& s) {
    return s.find("========") != std::string::npos;
  });
  ASSERT_NE(rule, l.end());
  // The seven lines after the rule, one for each seed. Seeds 1 to 4 have lines of their own; 5 to
  // 7 share the band 5-8, even though there is no eighth seed, and are ordered by name within it.
  const std::vector<std::string> list(rule + 1, rule + 8);
  EXPECT_EQ(list,
            (std::vector<std::string>{"            1    Adams Ann", "            2    Baker Bob",
                                      "            3    Clark Cy", "            4    Dunn Di",
                                      "           5-8   Jones Bob", "           5-8   Owen Gus",
                                      "           5-8   Todd Di"}));
}

TEST_F(DrawSheetTest, UnderlineCodesMarkSeedsAndDrawingCharactersGoRaw) {
  // Without a mapping the drawing bytes reach the output unchanged: 0xBF, 0xD9, 0xC3 and 0xC4
  // stand where the generic definition prints "+" and "-".
  settings().linechar = {};
  settings().printer.uline_on.bytes = "<u>";
  settings().printer.uline_off.bytes = "</u>";
  std::vector<DrawNode> t = test::full_tree(2, 1);
  const std::string text = sheet(test::sheet_event(), t);
  EXPECT_EQ(matching(text, "Adams"), std::vector<std::string>{"<u>Adams Ann</u>\xBF"});
  EXPECT_EQ(matching(text, "Baker"), std::vector<std::string>{"Baker Bob\xD9"});
  // Still nine blanks, the width of "Adams Ann": the underline codes do not count towards the
  // column.
  EXPECT_EQ(matching(text, "<  1>"), std::vector<std::string>{"         \xC3\xC4\xC4<  1>*"});
}

TEST(ScoreText, SetsForfeitsAndWalkOvers) {
  struct Case {
    std::vector<uint8_t> sets;
    std::string text;
  };
  // The high bit of a set's second byte marks a forfeit and the other bits are still games, so 2
  // and 0x81 give "2/1 F". With no games in the first set it is a walk over, whatever the other
  // bits hold. A forfeit at 0/0 prints no games, and sets after it are dropped. An empty set
  // without the mark is skipped and the next one still printed.
  const Case cases[] = {
      {{6, 3, 6, 4}, " 6/3 6/4 "},
      {{0, 0x80}, " WALK OVER"},
      {{0, 0xFF}, " WALK OVER"},
      {{6, 3, 2, 0x81}, " 6/3 2/1 F"},
      {{6, 3, 0, 0x80, 6, 1}, " 6/3 /F"},
      {{0, 0, 7, 6}, " 7/6 "},
      {{}, " "},
  };
  for (const Case& c : cases) {
    // Starts as all zeros, so the sets a case does not give count as empty and print nothing.
    std::array<uint8_t, kDrawResultSize> r{};
    std::copy(c.sets.begin(), c.sets.end(), r.begin());
    EXPECT_EQ(score_text(r), c.text);
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Trees read from damaged files: any bytes, any count, print or are refused
// without a fault.
TEST_F(DrawSheetTest, DamagedTreesPrintOrAreRefusedSafely) {
  // The fixed seed gives the same sequence on each run, so a failing round can be repeated from
  // its number.
  std::mt19937 gen(7);
  for (int round = 0; round < 200; ++round) {
    // From 1 to 300 nodes, so many trees are not of the size 2n - 1 that a full draw has.
    const size_t count = 1 + gen() % 300;
    std::vector<uint8_t> bytes(count * kDrawNodeSize);
    // About one byte in four is random and the rest are 0, which mixes empty fields with damaged
    // ones.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(gen() % 4 == 0 ? gen() : 0);
    std::vector<DrawNode> nodes(count);
    ASSERT_TRUE(draw_nodes_decode(bytes, nodes));
    // About half the nodes get a usable match number in place of whatever was decoded.
    for (size_t i = 0; i < count; ++i)
      if (gen() % 2) nodes[i].match = static_cast<int16_t>(i + 1);
    SheetEvent e = test::sheet_event();
    // The three options run in cycles of 2, 3 and 5 rounds, so their combinations repeat only
    // after 30.
    e.doubles = round % 2 == 1;
    e.prune = round % 3 == 0;
    e.seeds = round % 5;
    // Neither of the two permitted results, so the check below fails if the call never stores one.
    int result = 1;
    const std::string text = printed([&] {
      DrawSheets s(e, test::table_lookup());
      result = s.print_knockout_draw(nodes);
    });
    EXPECT_TRUE(result == 0 || result == -1) << "round " << round;
    // A refused tree prints nothing; a printed one fills whole pages.
    if (result == 0)
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n') % 66, 0) << "round " << round;
    else
      EXPECT_EQ(text, "") << "round " << round;
  }
}

}  // namespace
}  // namespace kv
