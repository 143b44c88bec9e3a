#include "print/report_sheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "data/draw_kind.h"
#include "data/event_file.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "logic/progression.h"
#include "platform/keys.h"
#include "print/report_fixture.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::count_of;
using test::lines_of;

constexpr const char* kSurnames[] = {
    "Abbott", "Barker", "Carter", "Dawson", "Elliot", "Fisher",  "Graham", "Harris",
    "Ingram", "Jarvis", "Keller", "Lawson", "Mercer", "Norris",  "Oliver", "Parker",
    "Quincy", "Rhodes", "Sutton", "Turner", "Upward", "Vickers", "Walker", "Xavier",
    "Yeoman", "Zander", "Archer", "Bishop", "Cooper", "Draper",  "Fowler", "Garner"};
constexpr const char* kGiven[] = {"Andrew", "Benjamin",  "Charles", "Daniel",
                                  "Edward", "Frederick", "George",  "Henry"};

template <size_t N>
void put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// The particulars of the i-th player made (from 0): every fourth has no ID,
// every fifth no postcode.
PlayerRecord particulars(int i) {
  PlayerRecord p;
  std::snprintf(p.sname, sizeof p.sname, "%s", kSurnames[i % 32]);
  std::snprintf(p.gname, sizeof p.gname, "%s", kGiven[i % 8]);
  std::memcpy(p.sex, "M", 1);
  put(p.addr1, std::to_string(10 + i) + " Station Street");
  std::snprintf(p.addr2, sizeof p.addr2, "Northcote");
  std::snprintf(p.addr3, sizeof p.addr3, "Not printed");
  std::snprintf(p.state, sizeof p.state, "VIC");
  p.pcode = i % 5 == 4 ? 0 : static_cast<int16_t>(3070 + i);
  p.player_id = i % 4 == 3 ? 0 : 4000000u + static_cast<uint32_t>(i);
  put(p.phone_bh, "03 9481 " + std::to_string(1000 + i));
  put(p.phone_ah, "0412 555 " + std::to_string(100 + i));
  p.born = make_date(8, 1 + i % 12, 1 + i % 28);
  return p;
}

MatchResult straight_sets() {
  return MatchResult{6, 3, 6, 4};
}

// Blanks after a text up to a width.
std::string pad(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

class ReportSheetTest : public test::ReportTest {
 protected:
  // A session test makes its tournament inside the program it runs.
  explicit ReportSheetTest(bool now = true) {
    if (now) make_tournament();
  }
  // Tournament 1 and 32 players.
  void make_tournament() {
    open_tournament();
    for (int i = 0; i < 32; ++i) {
      PlayerRecord p = particulars(i);
      players.push_back(player_add(p));
      EXPECT_GT(players.back(), 0);
    }
  }

  // The surname of player number n of those made.
  std::string surname_of(int n) const {
    for (size_t i = 0; i < players.size(); ++i)
      if (players[i] == n) return kSurnames[i];
    return "?";
  }

  static void set_category(int group) { tourn_working().group = static_cast<int16_t>(group); }

  static EventRecord event(int n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    EXPECT_TRUE(event_get(e)) << n;
    return e;
  }

  // Event n of `entries` singles players (the first made first), drawn as kind.
  void singles(int n, const char* name, int entries, DrawKind kind = DrawKind::kTa, int extra = 0) {
    add_event(n, "S", name, "", "S");
    for (int i = 0; i < entries; ++i)
      ASSERT_EQ(event_add_entry(n, players[size_t(i)], 0), AppError::kOk);
    test::draw_event(n, kind, extra);
  }

  // Event n of `pairs` doubles pairs: players i and pairs + i together.
  void doubles(int n, const char* name, int pairs) {
    add_event(n, "D", name, "", "D");
    for (int i = 0; i < pairs; ++i)
      ASSERT_EQ(event_add_entry(n, players[size_t(i)], players[size_t(pairs + i)]), AppError::kOk);
    test::draw_event(n, DrawKind::kTa, 0);
  }

  // Adds the FIC of drawn event n as the draw menu builds it.
  static void fic(int n, const char* name) {
    EventRecord e = event(n);
    DrawData stored;
    ASSERT_TRUE(event_load_draw(e, stored));
    SeededRandom source(1);
    DrawRandom rng(source);
    DrawOutcome d = draw_engine(DrawKind::kFic)(DrawInput{e, {}, &stored, 0, 0, rng, {}});
    ASSERT_EQ(d.status, DrawStatus::kDrawn);
    std::snprintf(d.event.fic_name1, sizeof d.event.fic_name1, "%s", name);
    ASSERT_TRUE(event_save_draw_counted(d.event, d.data(), d.change));
  }

  static void set_max_age(int n, int age) {
    EventRecord e = event(n);
    e.max_age = static_cast<uint8_t>(age);
    ASSERT_TRUE(event_save_header(e));
  }

  // Plays every ready match of the part numbered at least `from`, highest
  // number first, each won by its first side, until none is left.
  static void play(int n, bool fic_part, int from = 1) {
    for (;;) {
      EventRecord e = event(n);
      DrawData d;
      ASSERT_TRUE(event_load_draw(e, d));
      Draw m;
      ASSERT_TRUE(draw_decode(e, d, m));
      const std::vector<int> ready = ready_matches(m, fic_part, true);
      if (ready.empty() || ready[0] < from) return;
      const ResultWrite w = store_result(e, d, {fic_part, ready[0]}, 0, straight_sets());
      ASSERT_EQ(w.answer, ResultAnswer::kStored) << ready[0];
      ASSERT_TRUE(w.written);
    }
  }

  static std::vector<DrawNode> main_tree(int n) {
    EventRecord e = event(n);
    DrawData d;
    EXPECT_TRUE(event_load_draw(e, d));
    std::vector<DrawNode> nodes(size_t(d.main_count));
    EXPECT_TRUE(draw_nodes_decode(d.main, nodes));
    return nodes;
  }

  std::string sheets(int n, bool fic_only = false) {
    return report([&] { EXPECT_EQ(print_report_sheets(n, fic_only, test::start_on_fake), 1); });
  }

  std::vector<int> players;
};

// The places of the rows in order, from the label column of each row's
// first line (the line after a row separator).
std::vector<std::string> labels(const std::string& text) {
  std::vector<std::string> out;
  const std::vector<std::string> lines = lines_of(text);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].starts_with("+-") && lines[i + 1].size() == size_t(kSheetWidth)) {
      std::string label = lines[i + 1].substr(2, 33);
      label.erase(label.find_last_not_of(' ') + 1);
      out.push_back(label);
    }
  return out;
}

// The surnames of the rows in order (the players' second lines).
std::vector<std::string> surnames(const std::string& text) {
  std::vector<std::string> out;
  const std::vector<std::string> lines = lines_of(text);
  for (size_t i = 0; i + 2 < lines.size(); ++i)
    if (lines[i].starts_with("+-") && lines[i + 2].size() == size_t(kSheetWidth)) {
      std::string name = lines[i + 2].substr(15, 20);
      name.erase(name.find_last_not_of(' ') + 1);
      out.push_back(name);
    }
  return out;
}

std::vector<std::string> repeated(std::initializer_list<std::pair<const char*, int>> parts) {
  std::vector<std::string> out;
  for (const auto& [label, times] : parts) out.insert(out.end(), size_t(times), label);
  return out;
}

TEST_F(ReportSheetTest, EveryEventPrintsTheSheetsOfItsDecidedDraws) {
  set_category(5);
  singles(1, "Boys Singles", 32);
  set_max_age(1, 18);
  fic(1, "Boys Plate");
  play(1, false);
  play(1, true);
  doubles(2, "Men's Doubles", 4);
  play(2, false);
  singles(3, "Round Robin", 6, DrawKind::kRoundRobin, 3);
  play(3, false);
  singles(4, "Not Played", 8);
  const std::string text = sheets(0);
  test::expect_golden_file("report_sheets_all_events_generic.txt", text);
  // The junior main draw down to the quarter-finals, its FIC (category 5)
  // to the runner-up, the doubles; nothing of the round robin event or of
  // the undecided one.
  EXPECT_EQ(count_of(text, "EVENT REPORT SHEET"), 3);
  EXPECT_EQ(labels(text), repeated({{"Winner", 1},
                                    {"Runner-up", 1},
                                    {"Semi finalist", 2},
                                    {"Quarter finalist", 4},
                                    {"FIC Winner", 1},
                                    {"FIC Runner-up", 1},
                                    {"Winner", 1},
                                    {"Runner-up", 1},
                                    {"Semi finalist", 2}}));
  EXPECT_EQ(count_of(text, "Event: 1  Boys Singles"), 1);
  EXPECT_EQ(count_of(text, "Event: 1  Boys Plate"), 1);
  EXPECT_EQ(count_of(text, "Event: 2  Men's Doubles"), 1);
  EXPECT_EQ(count_of(text, "Event: 3"), 0);
  EXPECT_EQ(count_of(text, "Event: 4"), 0);
  // Three pages of the 66 lines of GENERIC, filled with line feeds.
  EXPECT_EQ(count_of(text, "\n"), 3 * 66);
}

// Leftmost leaf under node i: where the upper side wins every match, the
// player standing at node i.
int standing_at(const std::vector<DrawNode>& tree, size_t i) {
  while (2 * i + 1 < tree.size()) i = 2 * i + 1;
  return tree[i].player;
}

TEST_F(ReportSheetTest, ADecidedDrawListsItsPlacesInNodeOrder) {
  struct Case {
    int lines;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {16, repeated({{"Winner", 1},
                     {"Runner-up", 1},
                     {"Semi finalist", 2},
                     {"Quarter finalist", 4},
                     {"Round of 16", 8}})},
      {32, repeated({{"Winner", 1},
                     {"Runner-up", 1},
                     {"Semi finalist", 2},
                     {"Quarter finalist", 4},
                     {"Round of 16", 8},
                     {"Round of 32", 16}})},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    singles(n, "Open Singles", c.lines);
    play(n, false);
    const std::vector<DrawNode> tree = main_tree(n);
    // The upper side won every match: the losers are the lower halves.
    std::vector<std::string> want = {surname_of(standing_at(tree, 0))};
    for (size_t i = 2; i < tree.size() && i < 63; i += 2)
      want.push_back(surname_of(standing_at(tree, i)));
    const std::string text = sheets(n);
    EXPECT_EQ(labels(text), c.labels) << c.lines;
    EXPECT_EQ(surnames(text), want) << c.lines;
  }
}

TEST_F(ReportSheetTest, TheRowLimitFollowsThePointsCategoryAndTheAgeGroup) {
  singles(1, "Open Singles", 32);
  fic(1, "Plate");
  play(1, false);
  play(1, true);
  const std::vector<std::string> to_32 = repeated({{"Winner", 1},
                                                   {"Runner-up", 1},
                                                   {"Semi finalist", 2},
                                                   {"Quarter finalist", 4},
                                                   {"Round of 16", 8},
                                                   {"Round of 32", 16}});
  const std::vector<std::string> to_quarters = {to_32.begin(), to_32.begin() + 8};
  const std::vector<std::string> fic_to_quarters = repeated({{"FIC Winner", 1},
                                                             {"FIC Runner-up", 1},
                                                             {"FIC Semi finalist", 2},
                                                             {"FIC Quarter finalist", 4}});
  const std::vector<std::string> fic_final = {"FIC Winner", "FIC Runner-up"};
  struct Case {
    int category;
    int max_age;
    std::vector<std::string> main, fic;
  };
  const Case cases[] = {
      {0, 0, to_32, fic_to_quarters},        {0, 18, to_32, fic_to_quarters},
      {3, 18, to_quarters, fic_to_quarters}, {4, 16, to_32, fic_final},
      {5, 18, to_quarters, fic_final},       {9, 0, to_32, fic_final},
  };
  for (const Case& c : cases) {
    set_category(c.category);
    set_max_age(1, c.max_age);
    const std::string main = sheets(1);
    const std::string fic_only = sheets(1, true);
    EXPECT_EQ(labels(main),
              [&] {
                std::vector<std::string> both = c.main;
                both.insert(both.end(), c.fic.begin(), c.fic.end());
                return both;
              }())
        << c.category << " " << c.max_age;
    EXPECT_EQ(labels(fic_only), c.fic) << c.category << " " << c.max_age;
  }
}

TEST_F(ReportSheetTest, TheHeadNamesTournamentCategoryEventAndAgeGroup) {
  singles(1, "Boys Singles", 8);
  play(1, false);
  struct Case {
    int category;
    int max_age;
    const char* category_text;
    const char* age_text;
  };
  const Case cases[] = {
      {0, 0, "  ", ""},
      {5, 18, " 5", "18"},
      {9, 12, " 9", "12"},
  };
  for (const Case& c : cases) {
    set_category(c.category);
    set_max_age(1, c.max_age);
    const std::vector<std::string> lines = lines_of(sheets(1));
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[5], std::string(49, ' ') + "EVENT REPORT SHEET");
    EXPECT_EQ(lines[7], "Tournament Name:  " + std::string("Club Championships") +
                            std::string(22, ' ') + " " + std::string(40, ' ') + " Date: 10-01-26");
    EXPECT_EQ(lines[9], std::string("National Points Category: ") + c.category_text +
                            std::string(18, ' ') + " Event: 1  Boys Singles" +
                            std::string(13, ' ') + " " + std::string(16, ' ') +
                            " Age Group: " + c.age_text)
        << c.category;
    EXPECT_EQ(lines[10], "");
  }
}

TEST_F(ReportSheetTest, APlayersRowCarriesHisParticulars) {
  singles(1, "Open Singles", 8);
  play(1, false);
  const std::vector<std::string> lines = lines_of(sheets(1));
  // The table starts on line 11 (Marg 4 of GENERIC); the champion's row.
  ASSERT_GT(lines.size(), 16u);
  EXPECT_EQ(lines[11], "+" + std::string(35, '=') + "+" + std::string(9, '=') + "+" +
                           std::string(36, '=') + "+" + std::string(21, '=') + "+" +
                           std::string(10, '=') + "+");
  // The column titles over a blank frame line.
  std::string titles = "|" + std::string(115, ' ') + "|";
  for (int at : {36, 46, 83, 105}) titles[size_t(at)] = '|';
  for (auto [at, title] : {std::pair{2, "First Name"},
                           {15, "Surname"},
                           {38, "ID No."},
                           {53, "Address"},
                           {88, "Phone Number"},
                           {108, "Born"}})
    titles.replace(size_t(at), std::strlen(title), title);
  EXPECT_EQ(lines[12], titles);
  EXPECT_EQ(lines[13], "+" + std::string(35, '-') + "+" + std::string(9, '-') + "+" +
                           std::string(36, '-') + "+" + std::string(21, '-') + "+" +
                           std::string(10, '-') + "+");
  const int champion = main_tree(1)[0].player - players[0];
  const PlayerRecord p = particulars(champion);
  ASSERT_NE(p.player_id, 0u);
  ASSERT_NE(p.pcode, 0);
  EXPECT_EQ(lines[14], "| " + pad("Winner", 33) + " |" + std::string(9, ' ') + "| " +
                           pad(p.addr1, 34) + " | BH " + pad(p.phone_bh, 16) + " |" +
                           std::string(10, ' ') + "|");
  EXPECT_EQ(lines[15], "| " + pad(p.gname, 12) + " " + pad(p.sname, 20) + " | " +
                           std::to_string(p.player_id) + " | " + pad("Northcote", 25) + " VIC " +
                           std::to_string(p.pcode) + " | AH " + pad(p.phone_ah, 16) + " | " +
                           date_text(p.born) + " |");
}

TEST_F(ReportSheetTest, NoIdAndNoPostcodeLeaveBlanks) {
  singles(1, "Open Singles", 8);
  play(1, false);
  const std::string text = sheets(1);
  // Every player of the draw is in a row; look each one up by surname.
  const std::vector<std::string> lines = lines_of(text);
  int seen = 0;
  for (int i = 0; i < 8; ++i) {
    const PlayerRecord p = particulars(i);
    for (const std::string& l : lines) {
      if (l.size() != size_t(kSheetWidth)) continue;
      if (l.substr(15, 20) != (std::string(p.sname) + std::string(20, ' ')).substr(0, 20)) continue;
      ++seen;
      char id[16], code[16];
      std::snprintf(id, sizeof id, " %07u ", unsigned(p.player_id));
      std::snprintf(code, sizeof code, "%04u ", unsigned(p.pcode));
      EXPECT_EQ(l.substr(37, 9), p.player_id != 0 ? id : std::string(9, ' ')) << p.sname;
      EXPECT_EQ(l.substr(74, 9), std::string("VIC ") + (p.pcode != 0 ? code : "     ")) << p.sname;
    }
  }
  EXPECT_EQ(seen, 8);
  // Among them the fourth player (no ID) and the fifth (no postcode).
  EXPECT_EQ(particulars(3).player_id, 0u);
  EXPECT_EQ(particulars(4).pcode, 0);
}

TEST_F(ReportSheetTest, ADoublesRowLabelsOnlyItsFirstPlayer) {
  doubles(1, "Men's Doubles", 4);
  play(1, false);
  const std::vector<std::string> lines = lines_of(sheets(1));
  int rows = 0;
  for (size_t i = 0; i + 5 < lines.size(); ++i) {
    if (!lines[i].starts_with("+-")) continue;
    ++rows;
    EXPECT_NE(lines[i + 1].substr(2, 33), std::string(33, ' ')) << i;  // the label
    EXPECT_EQ(lines[i + 3].substr(0, 37), "|" + std::string(35, ' ') + "|") << i;
    // Both players' names and the partner's phone lines.
    EXPECT_NE(lines[i + 2].substr(2, 33), std::string(33, ' ')) << i;
    EXPECT_NE(lines[i + 4].substr(2, 33), std::string(33, ' ')) << i;
    EXPECT_EQ(lines[i + 3].substr(85, 3), "BH ") << i;
    EXPECT_EQ(lines[i + 4].substr(85, 3), "AH ") << i;
    EXPECT_TRUE(lines[i + 5].starts_with("+")) << i;  // the next row or the bottom rule
  }
  EXPECT_EQ(rows, 4);
}

TEST_F(ReportSheetTest, EveryTableLineHasItsFrameInPlace) {
  // No line-drawing translation: the code page 437 characters as sent;
  // bold codes that show where they go.
  settings().linechar = LineCharMap{};
  settings().printer.bold_on.bytes = "<b>";
  settings().printer.bold_off.bytes = "</b>";
  set_category(0);
  singles(1, "Open Singles", 32);
  doubles(2, "Men's Doubles", 8);
  play(1, false);
  play(2, false);
  const std::string text = sheets(0);
  struct Kind {
    char left, separator, right, fill;
    int count;
  };
  // Top rule, column titles and player lines, row separators, bottom rule.
  std::map<char, Kind> kinds = {
      {'\xC9', {'\xC9', '\xD1', '\xBB', '\xCD', 0}},
      {'\xBA', {'\xBA', '\xB3', '\xBA', 0, 0}},
      {'\xC7', {'\xC7', '\xC5', '\xB6', '\xC4', 0}},
      {'\xC8', {'\xC8', '\xCF', '\xBC', '\xCD', 0}},
  };
  for (const std::string& l : lines_of(text)) {
    if (l.empty() || !kinds.contains(l[0])) continue;
    Kind& k = kinds[l[0]];
    ++k.count;
    ASSERT_EQ(l.size(), size_t(kSheetWidth)) << l;
    for (int at = 0; at < kSheetWidth; ++at) {
      const char want = at == 0                                         ? k.left
                        : at == kSheetWidth - 1                         ? k.right
                        : at == 36 || at == 46 || at == 83 || at == 105 ? k.separator
                                                                        : k.fill;
      if (want != 0) {
        EXPECT_EQ(l[size_t(at)], want) << at << ": " << l;
      } else {
        EXPECT_NE(static_cast<unsigned char>(l[size_t(at)]) & 0x80, 0x80) << at << ": " << l;
      }
    }
  }
  // 32 singles rows on two pages (66 lines of GENERIC), 8 doubles rows on one.
  EXPECT_EQ(kinds['\xC9'].count, 3);
  EXPECT_EQ(kinds['\xC8'].count, 3);
  EXPECT_EQ(kinds['\xC7'].count, 32 + 8);
  EXPECT_EQ(kinds['\xBA'].count, 3 + 32 * 2 + 8 * 4);
  EXPECT_EQ(count_of(text, "\n" + std::string(49, ' ') + "<b>EVENT REPORT SHEET</b>\n"), 3);
  EXPECT_EQ(
      count_of(text, "\n" + std::string(46, ' ') + "<b>KELVARIN  Tournament Management</b>\r"), 3);
}

// Every page begins with the Init code: the tests make it this mark.
constexpr const char* kPageMark = "<init>";

// The pages of a text, each beginning with its Init code.
std::vector<std::string> pages_of(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = text.find(kPageMark); at != std::string::npos;) {
    const size_t next = text.find(kPageMark, at + 1);
    out.push_back(text.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  return out;
}

TEST_F(ReportSheetTest, ARowIsNeverSplitAcrossPages) {
  set_category(0);
  singles(1, "Open Singles", 32);
  doubles(2, "Men's Doubles", 8);
  play(1, false);
  play(2, false);
  struct Case {
    int event;
    int marg;
    std::vector<int> rows;  // on each page
  };
  // Papl 70: a singles row (3 lines) is begun while the page holds fewer
  // than 64 lines, a doubles row (5 lines) fewer than 62.
  const Case cases[] = {
      {1, 4, {18, 14}},  // rows begin at 12, 15 ... 63; the 19th would at 66
      {1, 5, {17, 15}},  // ... 61; the 18th would begin at 64
      {2, 18, {8}},      // rows begin at 26 ... 61
      {2, 19, {7, 1}},   // the 8th would begin at 62
  };
  settings().point_sheets.papl = 70;
  settings().point_sheets.init.bytes = kPageMark;
  for (const Case& c : cases) {
    settings().point_sheets.marg = uint32_t(c.marg);
    const std::string text = sheets(c.event);
    const std::vector<std::string> pages = pages_of(text);
    ASSERT_EQ(pages.size(), c.rows.size()) << c.event << " " << c.marg;
    const int row_lines = c.event == 1 ? 3 : 5;
    for (size_t k = 0; k < pages.size(); ++k) {
      const std::vector<std::string> lines = lines_of(pages[k]);
      EXPECT_EQ(count_of(pages[k], "\n"), 70) << k;
      // Head, then whole rows, then the bottom rule.
      const size_t titles = size_t(c.marg) + 8, table = titles + 1;
      ASSERT_GT(lines.size(), table + size_t(c.rows[k] * row_lines) + 1);
      EXPECT_TRUE(lines[titles].starts_with("| First Name")) << k;
      for (int r = 0; r < c.rows[k]; ++r)
        EXPECT_TRUE(lines[table + size_t(r * row_lines)].starts_with("+-")) << k << " " << r;
      EXPECT_TRUE(lines[table + size_t(c.rows[k] * row_lines)].starts_with("+="))
          << c.event << " " << c.marg << " page " << k;
    }
  }
}

TEST_F(ReportSheetTest, WithoutFeedAPageIsFilledToTheNextPage) {
  set_category(5);
  singles(1, "Boys Singles", 16);
  set_max_age(1, 18);  // eight rows: 24 lines
  play(1, false);
  struct Case {
    const char* name;
    uint32_t papl, marg;
    std::optional<std::string> feed;
    std::vector<int> fills;    // line feeds after each page's footer
    const char* after_footer;  // before them
  };
  const Case cases[] = {
      // Head 9 + 4, rows 24, foot 3: 40 lines, 30 to fill.
      {"40 of 70", 70, 5, std::nullopt, {30}, ""},
      // An empty Feed code sends nothing: filled as without one.
      {"empty feed", 70, 5, std::string(), {30}, ""},
      {"feed", 70, 5, std::string("\f"), {0}, "\f"},
      // A head of 64 lines leaves room for no row: each page takes one row
      // anyway and ends at exactly 70 lines, with nothing to fill.
      {"70 of 70", 70, 56, std::nullopt, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
      // Endless paper: never a new page, never a fill.
      {"papl 0", 0, 5, std::nullopt, {0}, ""},
  };
  settings().point_sheets.init.bytes = kPageMark;
  for (const Case& c : cases) {
    settings().point_sheets.papl = c.papl;
    settings().point_sheets.marg = c.marg;
    settings().point_sheets.feed.bytes = c.feed;
    const std::string text = sheets(1);
    const std::vector<std::string> pages = pages_of(text);
    ASSERT_EQ(pages.size(), c.fills.size()) << c.name;
    for (size_t k = 0; k < pages.size(); ++k) {
      const std::string& p = pages[k];
      const size_t foot = p.rfind('\r');
      EXPECT_EQ(p.substr(foot + 1), c.after_footer + std::string(size_t(c.fills[k]), '\n'))
          << c.name << " " << k;
      if (c.papl != 0 && !c.feed) {
        EXPECT_EQ(count_of(p, "\n") % int(c.papl), 0) << c.name << " " << k;
      }
    }
    EXPECT_EQ(count_of(text, "\n+-"), 8) << c.name;
  }
  EXPECT_EQ(count_of(sheets(1), "\n"), 5 + 8 + 24 + 3);  // Papl 0 still set: one page
}

TEST_F(ReportSheetTest, OnlyADecidedFinalGivesASheet) {
  singles(1, "Open Singles", 32);
  fic(1, "Plate");
  singles(2, "Not Played", 8);
  // Event 1: every match down to the quarter-finals, the FIC to its end;
  // the main final is still to come.
  play(1, false, 4);
  play(1, true);
  std::string text = sheets(1);
  EXPECT_EQ(count_of(text, "EVENT REPORT SHEET"), 1);
  EXPECT_EQ(count_of(text, "Event: 1  Plate"), 1);
  // Nothing decided: a job with nothing in it, whose file goes.
  text = sheets(2);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(log.finished);
  // The final decided while the FIC waits: the main sheet alone.
  play(1, false);
  EventRecord e = event(1);
  DrawData d;
  ASSERT_TRUE(event_load_draw(e, d));
  const ResultWrite w = store_result(e, d, {true, 1}, 0, MatchResult{});  // erase the FIC final
  ASSERT_EQ(w.answer, ResultAnswer::kErased);
  text = sheets(1);
  EXPECT_EQ(labels(text).size(), 32u);
  EXPECT_EQ(count_of(text, "Event: 1  Open Singles"), 2);  // on two pages
  EXPECT_EQ(count_of(text, "FIC "), 0);
}

// A tree of 8 lines holding players in order, nothing played.
std::vector<DrawNode> unplayed_tree(const std::vector<int>& players) {
  std::vector<DrawNode> t(15);
  for (size_t i = 0; i < t.size(); ++i) t[i].position = static_cast<int16_t>(i);
  for (size_t k = 0; k < 8; ++k) {
    t[7 + k].player = static_cast<int16_t>(players[k]);
    t[7 + k].state = kNodePlaced;
  }
  return t;
}

TEST_F(ReportSheetTest, AWinnerInTheFinalIsEnoughForTheSheet) {
  add_event(1, "S", "Open Singles", "", "OS");
  std::vector<DrawNode> tree = unplayed_tree(players);
  tree[0].player = static_cast<int16_t>(players[5]);
  const std::string text = test::printed([&] { print_report_sheet(event(1), false, tree); });
  EXPECT_EQ(labels(text), std::vector<std::string>{"Winner"});
  EXPECT_EQ(surnames(text), std::vector<std::string>{kSurnames[5]});
}

TEST_F(ReportSheetTest, APlayerWhoseRecordIsGonePrintsAnEmptyRow) {
  add_event(1, "S", "Open Singles", "", "OS");
  std::vector<DrawNode> tree = unplayed_tree(players);
  tree[0].player = 999;  // no such player
  tree[2].player = static_cast<int16_t>(players[4]);
  tree[2].state = kNodeLost;
  tree[1].player = static_cast<int16_t>(players[0]);
  tree[1].state = kNodeWon;  // the winner's side: no row
  const std::vector<std::string> lines =
      lines_of(test::printed([&] { print_report_sheet(event(1), false, tree); }));
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[14], "| " + pad("Winner", 33) + " |" + std::string(9, ' ') + "| " +
                           std::string(34, ' ') + " | BH " + std::string(16, ' ') + " |" +
                           std::string(10, ' ') + "|");
  EXPECT_EQ(lines[15], "|" + std::string(35, ' ') + "|         |" + std::string(36, ' ') + "| AH " +
                           std::string(16, ' ') + " |          |");
  EXPECT_TRUE(lines[17].starts_with("| Runner-up "));
  EXPECT_TRUE(lines[19].starts_with("+="));
}

TEST_F(ReportSheetTest, StoppingThePrintingAbandonsTheJob) {
  singles(1, "Open Singles", 32);
  play(1, false);
  log.on_byte = [](size_t at) {
    if (at == 3000) {
      push_key('x');
      push_key('n');
    }
  };
  EXPECT_EQ(print_report_sheets(0, false, test::start_on_fake), 0);
  EXPECT_FALSE(printer_active());
  EXPECT_TRUE(log.discarded);
  EXPECT_LT(log.bytes.size(), 3200u);
  EXPECT_EQ(count_of(log.bytes, "KELVARIN"), 0);
}

TEST_F(ReportSheetTest, ACompassDrawCountsItsMainSectionOnly) {
  set_category(0);
  singles(1, "Compass", 16, DrawKind::kCompass);
  play(1, false);
  const std::string text = sheets(1);
  EXPECT_EQ(labels(text), repeated({{"Winner", 1},
                                    {"Runner-up", 1},
                                    {"Semi finalist", 2},
                                    {"Quarter finalist", 4},
                                    {"Round of 16", 8}}));
}

// ------------------------------------------------------------ from the screen

std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReportSheetSessionTest : public ReportSheetTest {
 protected:
  ReportSheetSessionTest() : ReportSheetTest(false) {
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/examples/GENERIC.PDF", "GENERIC.PDF");
    std::ofstream("KV.PRM") << "[Printer]\nPdf = \"GENERIC.PDF\"\n";
  }
  void open_screen() { term.key(key::Right).key(key::Down).key(key::Down).key(key::Enter); }
  void report_sheets_item() {
    term.key(key::Home);
    for (int i = 0; i < 7; ++i) term.key(key::Down);
    term.key(key::Enter);
  }
  void leave_and_quit() { term.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter); }
};

TEST_F(ReportSheetSessionTest, TheMenuItemPrintsTheSheetsAndPassesARoundRobinEventBy) {
  term.then([this] {
    make_tournament();
    singles(1, "Open Singles", 8);
    play(1, false);
    singles(2, "Round Robin", 6, DrawKind::kRoundRobin, 3);
  });
  open_screen();
  term.type("2").key(key::Enter);
  report_sheets_item();  // a round robin event: no device menu, no job
  term.then([] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(test::text_at(15, 17, 13), "Report Sheets");
  });
  term.key(key::Esc).type("1").key(key::Enter);
  report_sheets_item();
  term.then([] { EXPECT_EQ(test::text_at(20, 13, 8), "FILE.001"); });
  term.key(key::Enter);
  term.then([] { EXPECT_EQ(window_depth(), 0); });
  leave_and_quit();
  EXPECT_EQ(run_kv({"-i"}), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.002"));
  const std::string text = file_text("FILE.001");
  EXPECT_EQ(count_of(text, "EVENT REPORT SHEET"), 1);
  EXPECT_EQ(count_of(text, "Event: 1  Open Singles"), 1);
  EXPECT_EQ(
      labels(text),
      repeated({{"Winner", 1}, {"Runner-up", 1}, {"Semi finalist", 2}, {"Quarter finalist", 4}}));
}

}  // namespace
}  // namespace kv
