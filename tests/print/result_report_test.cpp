#include "print/result_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/section_list.h"
#include "logic/progression.h"
#include "print/report_fixture.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::count_of;
using test::lines_of;

const std::string kRule(94, '-');

MatchResult sets(std::initializer_list<std::pair<int, int>> s) {
  MatchResult r{};
  size_t i = 0;
  for (auto [w, l] : s) {
    r[i++] = static_cast<uint8_t>(w);
    r[i++] = static_cast<uint8_t>(l);
  }
  return r;
}

// A player's particulars as the player screen stores them.
struct Particulars {
  const char* surname;
  const char* given;
  const char* addr1 = "";
  const char* addr2 = "";
  const char* addr3 = "";
  const char* state = "VIC";
  int pcode = 0;
  const char* phone_ah = "";
  const char* phone_bh = "";
  PackedDate born = 0;
  uint32_t id = 0;
};

// The blocks of a report: the lines after each rule, up to the next rule
// or the end of the page.
std::vector<std::vector<std::string>> blocks_of(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  bool open = false;
  for (const std::string& l : lines_of(text)) {
    if (l == kRule) {
      out.emplace_back();
      open = true;
    } else if (l.starts_with("KELVARIN")) {
      open = false;
    } else if (open) {
      out.back().push_back(l);
    }
  }
  return out;
}

// The match lines of a block (those below the heading's underline).
std::vector<std::string> match_lines(const std::vector<std::string>& block) {
  std::vector<std::string> out;
  bool below = false;
  for (const std::string& l : block) {
    if (l.starts_with("=========="))
      below = true;
    else if (below && l.size() > 20 && l.substr(0, 10).find_first_not_of(' ') != std::string::npos)
      out.push_back(l);
  }
  return out;
}

class ResultReportTest : public test::ReportTest {
 protected:
  ResultReportTest() { open_tournament(); }

  static int add_person(const Particulars& p) {
    PlayerRecord r;
    std::strcpy(r.sname, p.surname);
    std::strcpy(r.gname, p.given);
    std::strcpy(r.addr1, p.addr1);
    std::strcpy(r.addr2, p.addr2);
    std::strcpy(r.addr3, p.addr3);
    std::strcpy(r.state, p.state);
    std::strcpy(r.phone_ah, p.phone_ah);
    std::strcpy(r.phone_bh, p.phone_bh);
    std::memcpy(r.sex, "M", 1);
    r.pcode = static_cast<int16_t>(p.pcode);
    r.born = p.born;
    r.player_id = p.id;
    const int n = player_add(r);
    EXPECT_GT(n, 0) << p.surname;
    return n;
  }

  // Event n with `count` entries (pairs in doubles) of new players named
  // Aaa1, Aaa2 ..., the first `seeds` seeded 1, 2 ... in order; answers the
  // players (in doubles the first player of each pair).
  std::vector<int> make_event(int n, const char* type, int count, int seeds) {
    add_event(n, type, "Men's Singles", "Open", "MS");
    std::vector<int> players;
    for (int i = 0; i < count; ++i) {
      const std::string name = "Player" + std::to_string(n * 100 + i + 1);
      const int p = add_player(name.c_str(), "Al", i % 3 ? "VIC" : "NSW");
      const int partner =
          type[0] == 'D' ? add_player(("Partner" + std::to_string(n * 100 + i + 1)).c_str(), "Bo")
                         : 0;
      EXPECT_EQ(event_add_entry(n, p, partner), AppError::kOk);
      players.push_back(p);
    }
    seed(n, std::vector<int>(players.begin(), players.begin() + seeds));
    return players;
  }

  std::string results(int n, bool fic, int answer = 1) {
    return report([&] { EXPECT_EQ(print_event_results(n, fic, test::start_on_fake), answer); });
  }
};

// ------------------------------------------------------------ knockout

TEST_F(ResultReportTest, DecidedTa32PrintsEightBlocksWinnerFirst) {
  // Particulars for a few; the rest have names only.
  const Particulars known[] = {
      {"Walsh", "Ann", "12 High Street", "Kew", "", "VIC", 3101, "9853 1234", "9650 7777",
       make_date(98, 3, 7), 1234567},
      {"Baker", "Bob", "Flat 4", "7 Low Road", "Toorak", "VIC", 3142, "", "9821 0000", 0, 0},
      {"Moore", "Cy", "3 Bay Parade", "Manly", "", "NSW", 2095, "02 9977 1111", "",
       make_date(1, 12, 25), 77},
      {"Evans", "Di", "", "", "", "", 0, "", "", 0, 42},
  };
  add_event(1, "S", "Men's Singles", "Open", "MS");
  std::vector<int> players;
  for (const Particulars& p : known) players.push_back(add_person(p));
  for (int i = 4; i < 32; ++i) {
    static const char* names[] = {"Adams", "Young", "Clark", "Price", "Irwin", "Lee",   "Fox",
                                  "Todd",  "Nash",  "Hill",  "Dunn",  "Vance", "Green", "Owen",
                                  "Reid",  "Smith", "Kerr",  "Gray",  "Pike",  "Mann",  "Holt",
                                  "Ward",  "Bell",  "Cole",  "Ford",  "Hart",  "Lane",  "Page"};
    players.push_back(add_player(names[i - 4], "Ed", i % 5 ? "VIC" : "QLD"));
  }
  for (int p : players) ASSERT_EQ(event_add_entry(1, p, 0), AppError::kOk);
  seed(1, std::vector<int>(players.begin(), players.begin() + 8));
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  test::play_event(1, false);

  const std::string text = results(1, false);
  test::expect_golden_file("results_ta32_decided_generic.txt", text);
  const std::vector<std::vector<std::string>> blocks = blocks_of(text);
  ASSERT_EQ(blocks.size(), 8u) << text;
  // Winner, runner-up, the semi-finalists, the quarter-finalists: the
  // seeds always won, so the seeds come out in that order.
  std::vector<std::string> seeding;
  for (const auto& b : blocks)
    for (const std::string& l : b)
      if (l.starts_with("Seeding: ")) seeding.push_back(l.substr(9));
  ASSERT_EQ(seeding.size(), 8u);
  EXPECT_EQ(seeding[0], "1");
  EXPECT_EQ(seeding[1], "2");
  EXPECT_EQ(std::vector<std::string>(seeding.begin() + 2, seeding.begin() + 4).size(), 2u);
  std::vector<std::string> semis(seeding.begin() + 2, seeding.begin() + 4);
  std::vector<std::string> quarters(seeding.begin() + 4, seeding.end());
  std::sort(semis.begin(), semis.end());
  std::sort(quarters.begin(), quarters.end());
  EXPECT_EQ(semis, (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(quarters, (std::vector<std::string>{"5", "6", "7", "8"}));
  // Each block lists every match from the first round on, ending with the
  // final or the lost match, and only that one carries the '*'.
  struct Want {
    size_t matches;
    const char* last_round;
    bool lost;
  };
  const Want want[] = {{5, "   Final", false}, {5, "   Final", true}, {4, " S.Final", true},
                       {4, " S.Final", true},  {3, " Q.Final", true}, {3, " Q.Final", true},
                       {3, " Q.Final", true},  {3, " Q.Final", true}};
  for (size_t b = 0; b < blocks.size(); ++b) {
    const std::vector<std::string> lines = match_lines(blocks[b]);
    ASSERT_EQ(lines.size(), want[b].matches) << b << "\n" << text;
    EXPECT_TRUE(lines.back().starts_with(want[b].last_round)) << lines.back();
    for (size_t k = 0; k < lines.size(); ++k) {
      const bool starred = lines[k][23] == '*';
      EXPECT_EQ(starred, want[b].lost && k + 1 == lines.size()) << lines[k];
      // From the player's side: a won match 6/2 6/3, the lost one 2/6 3/6.
      EXPECT_TRUE(lines[k].ends_with(starred ? "  2/6  3/6" : "  6/2  6/3")) << lines[k];
    }
    EXPECT_TRUE(lines.front().starts_with("   1     ")) << lines.front();
  }
  // The runner-up's final names the winner, Walsh, seed 1: of the
  // tournament's own state (VIC), so without a state; a visitor has his.
  const std::string final_lost = match_lines(blocks[1]).back();
  EXPECT_EQ(final_lost.substr(0, 38), "   Final      1     1  *     Walsh Ann");
  EXPECT_EQ(match_lines(blocks[0])[3].substr(0, 37), " S.Final      3     3   NSW  Moore Cy");
  // The winner's particulars, in full.
  const std::vector<std::string> head(blocks[0].begin(), blocks[0].begin() + 13);
  const std::vector<std::string> want_head = {
      "Walsh Ann",
      "12 High Street",
      "Kew VIC 3101",
      "",
      "",
      "Phone:   9853 1234 [9650 7777]",
      "Born:    07-03-98",
      "ID:     1234567",
      "Seeding: 1",
      "",
      " Round     Match  Seed     Opponents (* = Defeated by)          Results",
      "========== =====  ==== =======================================  "
      "==============================",
  };
  EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + 12), want_head);
}

TEST_F(ResultReportTest, ParticularsLinesFollowTheAddressThatIsThere) {
  struct Case {
    Particulars p;
    std::vector<std::string> lines;  // the seven particulars and the ID line
  };
  const Case cases[] = {
      // A third address line takes the state and postcode.
      {{"Baker", "Bob", "Flat 4", "7 Low Road", "Toorak", "VIC", 3142, "", "9821 0000"},
       {"Baker Bob", "Flat 4", "7 Low Road", "Toorak VIC 3142", "", "Phone:  [9821 0000]", "", ""}},
      // A postcode below 1000 keeps its leading zero; no business phone.
      {{"Moore", "Cy", "1 Mitchell St", "Darwin", "", "NT", 800, "8981 0000", "",
        make_date(1, 12, 25), 77},
       {"Moore Cy", "1 Mitchell St", "Darwin NT 0800", "", "", "Phone:   8981 0000",
        "Born:    25-12-01", "ID:     0000077"}},
      // Nothing but the name and ID.
      {{"Evans", "Di", "", "", "", "", 0, "", "", 0, 42},
       {"Evans Di", "", "", "", "", "", "", "ID:     0000042"}},
  };
  add_event(1, "S", "Men's Singles", "Open", "MS");
  std::vector<int> players;
  for (const Case& c : cases) players.push_back(add_person(c.p));
  players.push_back(add_player("Zed", "Al"));
  for (int p : players) ASSERT_EQ(event_add_entry(1, p, 0), AppError::kOk);
  // Seeds in the order of the cases: the three reach the semi-finals and
  // the final of a four-line draw.
  seed(1, std::vector<int>(players.begin(), players.begin() + 3));
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  test::play_event(1, false);
  const std::vector<std::vector<std::string>> blocks = blocks_of(results(1, false));
  ASSERT_EQ(blocks.size(), 4u);  // the winner, the runner-up, two semi-finalists
  for (const Case& c : cases) {
    const auto b = std::find_if(blocks.begin(), blocks.end(),
                                [&](const auto& l) { return l.front() == c.lines.front(); });
    ASSERT_NE(b, blocks.end()) << c.p.surname;
    EXPECT_EQ(std::vector<std::string>(b->begin(), b->begin() + 8), c.lines) << c.p.surname;
  }
}

TEST_F(ResultReportTest, ScoresAreSeenFromThePlayersSide) {
  struct Case {
    MatchResult result;
    const char* won;
    const char* lost;
  };
  const Case cases[] = {
      {sets({{6, 3}, {6, 4}}), "  6/3  6/4", "  3/6  4/6"},
      {sets({{6, 3}, {4, 6}, {10, 8}}), "  6/3  4/6 10/8", "  3/6  6/4  8/10"},
      // A walk-over, either way round.
      {sets({{0, 0xFF}}), "  WALK OVER", "  WALK OVER"},
      // A retirement in the second set at 3/1.
      {sets({{6, 3}, {3, 0x81}}), "  6/3  3/1F", "  3/6  1/3F"},
      // Retired before a game was played.
      {sets({{0, 0x80}}), "  0/0F", "  0/0F"},
      // Sets after an empty one are not read.
      {sets({{6, 1}, {0, 0}, {6, 0}}), "  6/1", "  1/6"},
      {sets({}), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(result_score_text(c.result, false), c.won) << c.won;
    EXPECT_EQ(result_score_text(c.result, true), c.lost) << c.lost;
  }
}

TEST_F(ResultReportTest, WalkOverAndRetirementAsPrintedInTheBlocks) {
  const std::vector<int> p = make_event(1, "S", 4, 2);
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  // Matches 2 and 3 are the semi-finals, 1 the final: the first semi-final
  // is a walk-over, the final ends with a retirement.
  test::play_event(1, false,
                   {{2, {0, sets({{0, 0xFF}})}},
                    {3, {0, sets({{7, 5}, {6, 4}})}},
                    {1, {0, sets({{6, 3}, {3, 0x81}})}}});
  const std::string text = results(1, false);
  std::vector<std::string> scored;
  for (const auto& b : blocks_of(text))
    for (const std::string& l : match_lines(b)) scored.push_back(l.substr(63));
  // Winner and runner-up play a semi-final and the final; the semi-final
  // losers one match each. The walk-over reads the same from both sides.
  const std::vector<std::string> want = {"  6/3  3/1F", "  3/6  1/3F", "  5/7  4/6",
                                         "  7/5  6/4",  "  WALK OVER", "  WALK OVER"};
  std::sort(scored.begin(), scored.end());
  std::vector<std::string> sorted = want;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(scored, sorted) << text;
}

// ------------------------------------------------------------ doubles

TEST_F(ResultReportTest, DoublesBlocksPutThePartnerLeftAndThePlayerAtColumn40) {
  add_event(1, "D", "Men's Doubles", "Open", "MD");
  const int a = add_person({"Adams", "Ann", "1 First St", "Carlton", "", "VIC", 3053, "", "",
                            make_date(90, 1, 2), 1111});
  const int b = add_person({"Brown", "Bea", "2 Second St", "Ryde", "", "NSW", 2112, "", "", 0, 0});
  const int c = add_player("Clark", "Cy", "VIC", 3333);
  const int d = add_player("Dunn", "Di", "QLD", 4444);
  const int e = add_player("Evans", "Ed", "SA");
  const int f = add_player("Fox", "Flo", "WA");
  ASSERT_EQ(event_add_entry(1, a, b), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, c, d), AppError::kOk);
  ASSERT_EQ(event_add_entry(1, e, f), AppError::kOk);
  seed(1, {a});
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  test::play_event(1, false);
  const std::string text = results(1, false);
  const std::vector<std::vector<std::string>> blocks = blocks_of(text);
  ASSERT_EQ(blocks.size(), 3u) << text;  // winner, runner-up, a semi-finalist
  const std::vector<std::string>& won = blocks[0];
  auto at40 = [](const std::string& left, const std::string& right) {
    return left + std::string(40 - left.size(), ' ') + right;
  };
  const std::vector<std::string> want = {
      at40("Brown Bea", "Adams Ann"),
      at40("2 Second St", "1 First St"),
      at40("Ryde NSW 2112", "Carlton VIC 3053"),
      "",
      "",
      "",
      at40("", "Born:    02-01-90"),
      at40("", "ID:     0001111"),
      "Seeding: 1",
      "",
  };
  EXPECT_EQ(std::vector<std::string>(won.begin(), won.begin() + 10), want);
  // The seed had a bye into the final: one match, two lines for the pair
  // beaten and an empty line; no extra line after the last match.
  const std::vector<std::string> tail(won.begin() + 12, won.end());
  ASSERT_GE(tail.size(), 3u) << text;
  EXPECT_EQ(tail[0].substr(0, 24), "   Final      1" + std::string(9, ' ')) << tail[0];
  EXPECT_EQ(tail[1].substr(0, 24), std::string(24, ' '));
  EXPECT_EQ(tail[2], "");
  const std::vector<std::string> runner = blocks[1];
  bool beat_by_seed = false;
  for (const std::string& l : runner)
    if (l.starts_with("   Final") && l.find("*     Adams Ann") != std::string::npos) {
      beat_by_seed = true;
    }
  EXPECT_TRUE(beat_by_seed) << text;
  EXPECT_NE(text.find("\n                        NSW  Brown Bea\n"), std::string::npos) << text;
}

// ------------------------------------------------------------ compass

TEST_F(ResultReportTest, CompassFollowsAFirstRoundLoserThroughTheSections) {
  make_event(1, "S", 16, 4);
  test::draw_event(1, DrawKind::kCompass, 0);
  test::play_event(1, false);
  const std::string text = results(1, false);
  const std::vector<std::vector<std::string>> blocks = blocks_of(text);
  ASSERT_EQ(blocks.size(), 16u) << text;  // winner and runner-up of 8 sections
  EXPECT_EQ(count_of(text, "Sattelite  Match  Seed     Opponents"), int(blocks.size()));
  EXPECT_EQ(count_of(text, " Round   "), 0);
  // Every line names the compass point of its match; somebody who lost
  // the first round of East goes on to win West.
  static const char* points[] = {"East", "North East", "North", "North West",
                                 "West", "South West", "South", "South East"};
  bool west_winner = false;
  for (const auto& b : blocks) {
    const std::vector<std::string> lines = match_lines(b);
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines) {
      const std::string round = l.substr(0, 10);
      EXPECT_NE(std::find_if(std::begin(points), std::end(points),
                             [&](std::string p) {
                               p.resize(10, ' ');
                               return round == p;
                             }),
                std::end(points))
          << l;
    }
    if (lines.size() >= 2 && lines[0].starts_with("East      ") && lines[0][23] == '*' &&
        lines[1].starts_with("West      ") && lines.back().starts_with("West      ") &&
        lines.back()[23] != '*')
      west_winner = true;
  }
  EXPECT_TRUE(west_winner) << text;
  // Section by section, the winner's block and the runner-up's both end
  // with the section's final, lost by the runner-up.
  for (size_t k = 0; k < 8; ++k) {
    std::string point = points[k];
    point.resize(10, ' ');
    const std::string won = match_lines(blocks[2 * k]).back();
    const std::string lost = match_lines(blocks[2 * k + 1]).back();
    EXPECT_EQ(won.substr(0, 16), lost.substr(0, 16)) << k;
    EXPECT_TRUE(won.starts_with(point)) << won;
    EXPECT_NE(won[23], '*') << won;
    EXPECT_EQ(lost[23], '*') << lost;
  }
}

// ------------------------------------------------------------ what prints nothing

TEST_F(ResultReportTest, NothingToPrintStartsNoJobAndSaysWhy) {
  make_event(1, "S", 6, 0);
  test::draw_event(1, DrawKind::kRoundRobin, 3);
  test::play_event(1, false);
  make_event(2, "S", 8, 2);
  ASSERT_FALSE(test::draw_event_ta(2).empty());
  const struct {
    int n;
    const char* said;
  } cases[] = {
      {1, "Nothing to print: round robin events have no result report"},
      {2, "Nothing to print: no final played in event 2"},
      {0, "Nothing to print: no event has a final played"},
  };
  for (const auto& c : cases) {
    bool shown = false;
    term.on_present = [&](const ScreenImage&) { shown = shown || test::screen_contains(c.said); };
    EXPECT_EQ(results(c.n, false, 0), "") << c.n;
    EXPECT_TRUE(shown) << c.said;
    EXPECT_FALSE(log.finished) << c.n;  // no job was started
  }
  term.on_present = nullptr;
  // Once the final of event 2 is played, there is something to print.
  test::play_event(2, false);
  EXPECT_NE(results(0, false), "");
  EXPECT_TRUE(log.finished);
}

TEST_F(ResultReportTest, ASingleUndrawnEventIsRefused) {
  make_event(1, "S", 8, 0);
  bool shown = false;
  term.on_present = [&](const ScreenImage&) {
    shown = shown || test::screen_contains("Event has not been drawn");
  };
  EXPECT_EQ(results(1, false, 0), "");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(log.finished);  // no job was started
  // With every event asked for, the undrawn one is passed over: nothing
  // to print.
  shown = false;
  term.on_present = [&](const ScreenImage&) {
    shown = shown || test::screen_contains("Nothing to print: no event has a final played");
  };
  EXPECT_EQ(results(0, false, 0), "");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(log.finished);
  term.on_present = nullptr;
}

// ------------------------------------------------------------ pages

TEST_F(ResultReportTest, ALongReportGoesOnOnNewPagesWithTheHeadRepeated) {
  make_event(1, "S", 16, 4);
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  test::play_event(1, false);
  ListSection& group = settings().result_list;
  group.papl = 40;
  group.marg = 2;
  const std::string text = results(1, false);
  // A block of a four-match path needs 2 + 16 + 5 lines: one block a page
  // once the first has taken 2 + 4 + 18.
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_EQ(count_of(text, "\n"), 8 * 40);
  for (int page = 1; page <= 8; ++page) {
    const size_t top = size_t(page - 1) * 40;
    EXPECT_EQ(lines[top + 3].substr(64), "10-01-26  Page: " + text_printf("%3d", page)) << page;
    EXPECT_EQ(lines[top + 5], "Event Result Report - Event:  1  Men's Singles") << page;
    EXPECT_EQ(lines[top + 7], kRule) << page;
    EXPECT_EQ(lines[top + 38], "KELVARIN  Tournament Management\r") << page;
  }
  EXPECT_EQ(count_of(text, kRule), 8);
  // The next block goes on the page while the lines printed and its
  // estimate do not exceed the page: 24 + 23 lines fit 47, not 46.
  for (const auto& [papl, first_page] : {std::pair{47u, 2}, std::pair{46u, 1}}) {
    group.papl = papl;
    const std::string t = results(1, false);
    EXPECT_EQ(count_of(t.substr(0, t.find("Page:   2")), kRule), first_page) << papl;
  }
  // Endless paper: one page, nothing filled.
  group.papl = 0;
  const std::string endless = results(1, false);
  EXPECT_EQ(count_of(endless, "Page:   1"), 1);
  EXPECT_EQ(count_of(endless, "Page:   2"), 0);
  EXPECT_EQ(count_of(endless, kRule), 8);
  // No fill: the last match line, the block's empty line, the footer's
  // blank line and the footer, then Marg line feeds.
  const std::vector<std::string> e = lines_of(endless);
  ASSERT_GE(e.size(), 6u);
  EXPECT_EQ(e[e.size() - 3], "KELVARIN  Tournament Management\r");
  EXPECT_EQ(e[e.size() - 5] + e[e.size() - 4], "");
  EXPECT_TRUE(e[e.size() - 6].starts_with(" Q.Final")) << e[e.size() - 6];
}

TEST_F(ResultReportTest, EveryLineAdvancesOneLineFeedWhateverTheInitCode) {
  make_event(1, "S", 4, 1);
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  test::play_event(1, false);
  const std::string plain = results(1, false);
  settings().result_list.init = PrinterCode{1, 3, std::string("")};
  EXPECT_EQ(results(1, false), plain);
}

TEST_F(ResultReportTest, StoppingTheJobAbandonsTheReport) {
  make_event(1, "S", 16, 4);
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  test::play_event(1, false);
  const size_t whole = results(1, false).size();
  log = test::FakePrinterLog{};
  log.on_byte = [](size_t at) {
    if (at == 300) push_key('x');
  };
  term.type("n");
  EXPECT_EQ(print_event_results(0, false, test::start_on_fake), 1);
  EXPECT_FALSE(printer_active());
  EXPECT_TRUE(log.discarded);
  EXPECT_LT(log.bytes.size(), whole / 2);
}

// ------------------------------------------------------------ FIC

TEST_F(ResultReportTest, TheFicIsReportedWithItsOwnNamesAlongsideOrAlone) {
  make_event(1, "S", 32, 8);
  ASSERT_FALSE(test::draw_event_ta(1).empty());
  test::draw_event_fic(1, "Plate Singles");
  test::play_event(1, false);
  test::play_event(1, true);
  struct Case {
    int event;
    bool fic;
    bool main_part, fic_part;
  };
  const Case cases[] = {{1, false, true, false}, {1, true, false, true}, {0, false, true, true}};
  for (const Case& c : cases) {
    const std::string text = results(c.event, c.fic);
    EXPECT_EQ(count_of(text, "Event:  1  Men's Singles\n") > 0, c.main_part) << c.event << c.fic;
    EXPECT_EQ(count_of(text, "Event:  1  Plate Singles\n") > 0, c.fic_part) << c.event << c.fic;
    // Each report numbers its pages from 1.
    EXPECT_EQ(count_of(text, "Page:   1"), int(c.main_part) + int(c.fic_part)) << c.event << c.fic;
  }
  const std::vector<std::vector<std::string>> fic = blocks_of(results(1, true));
  ASSERT_EQ(fic.size(), 8u);
  // The FIC's winner came in as a first-round loser of the main draw and
  // won the FIC's final.
  const std::vector<std::string> won = match_lines(fic.front());
  EXPECT_TRUE(won.back().starts_with("   Final")) << won.back();
  EXPECT_NE(won.back()[23], '*');
}

// ------------------------------------------------------------ damaged draws

// A small Compass-like draw by hand: East of four lines (nodes 0-6) whose
// first semi-final (node 1) sends its loser to the upper slot of the second
// section, North East (nodes 7-9). Player 1 lost that semi-final to player
// 2 and then North East's final to player 3.
std::vector<DrawNode> two_sections() {
  std::vector<DrawNode> t(10);
  for (int i = 0; i < 7; ++i) t[size_t(i)].position = int16_t(i);
  for (int i = 0; i < 3; ++i) t[size_t(7 + i)].position = int16_t(i);
  t[0].match = 1, t[1].match = 3, t[2].match = 2, t[7].match = 4;
  t[3].player = 1, t[3].state = kNodeHeld | kNodeLost;
  t[4].player = 2, t[4].state = kNodeHeld | kNodeWon, t[4].seed = 1;
  t[5].player = 4, t[5].state = kNodeHeld;
  t[6].player = 5, t[6].state = kNodeHeld;
  t[1].player = 2, t[1].state = kNodePlayed, t[1].link = 8;
  t[1].result = sets({{6, 4}, {6, 4}});
  t[8].player = 1, t[8].state = kNodeHeld | kNodeLost, t[8].link = 1;
  t[9].player = 3, t[9].state = kNodeHeld | kNodeWon;
  t[7].player = 3, t[7].state = kNodePlayed;
  t[7].result = sets({{7, 6}, {7, 6}});
  return t;
}

TEST_F(ResultReportTest, PathsStopAtLinksThatAreDamaged) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<DrawNode>&);
    DrawKind kind;
    int player;
    std::vector<int> path;
  };
  const Case cases[] = {
      {"sound", [](std::vector<DrawNode>&) {}, DrawKind::kCompass, 1, {3, 8}},
      {"other kinds take no links", [](std::vector<DrawNode>&) {}, DrawKind::kTa, 1, {3}},
      {"the winner of North East", [](std::vector<DrawNode>&) {}, DrawKind::kCompass, 3, {9}},
      // North East's final sends its loser back to where the player came in.
      {"a circle", [](std::vector<DrawNode>& t) { t[7].link = 3; }, DrawKind::kCompass, 1, {3, 8}},
      {"a link to itself",
       [](std::vector<DrawNode>& t) { t[1].link = 1; },
       DrawKind::kCompass,
       1,
       {3}},
      {"a link past the end",
       [](std::vector<DrawNode>& t) { t[1].link = 500; },
       DrawKind::kCompass,
       1,
       {3}},
      {"a negative link",
       [](std::vector<DrawNode>& t) { t[1].link = -3; },
       DrawKind::kCompass,
       1,
       {3}},
      // The path starts at the first held node holding the player.
      {"no held entry node",
       [](std::vector<DrawNode>& t) { t[3].state = kNodeLost; },
       DrawKind::kCompass,
       1,
       {8}},
      {"no held node",
       [](std::vector<DrawNode>& t) { t[3].state = t[8].state = kNodeLost; },
       DrawKind::kCompass,
       1,
       {}},
      {"no player", [](std::vector<DrawNode>&) {}, DrawKind::kCompass, 0, {}},
      {"a placeholder",
       [](std::vector<DrawNode>& t) { t[5].player = loser_placeholder(3); },
       DrawKind::kCompass,
       loser_placeholder(3),
       {}},
  };
  for (const Case& c : cases) {
    std::vector<DrawNode> t = two_sections();
    c.damage(t);
    EXPECT_EQ(result_path(t, c.kind, c.player), c.path) << c.what;
  }
}

TEST_F(ResultReportTest, UnreadablePlayersLeaveTheirTextsEmpty) {
  for (const char* name : {"Ames", "Bird", "Cobb", "Dale", "Eady"}) add_player(name, "Al");
  add_event(1, "S", "Men's Singles", "Open", "MS");
  std::vector<DrawNode> t = two_sections();
  // East's finalist from the top half is no player of the file, and lost
  // the final; the one from the bottom half has no entry node at all.
  t[4].player = t[1].player = 9999;
  t[1].state |= kNodeLost;
  t[2].player = 77;
  t[2].state = kNodePlayed | kNodeLost;
  EventRecord e;
  e.number = 1;
  ASSERT_TRUE(event_get(e));
  const std::string text = report([&] {
    ASSERT_EQ(test::start_on_fake(), 0);
    print_draw_results(ResultDraw{&e, false, DrawKind::kCompass, t});
    printer_stop(0);
  });
  const std::vector<std::vector<std::string>> blocks = blocks_of(text);
  // East: the unreadable finalist, with empty particulars; nothing for 77.
  // North East: Cobb won, Ames lost.
  ASSERT_EQ(blocks.size(), 3u) << text;
  EXPECT_EQ(std::vector<std::string>(blocks[0].begin(), blocks[0].begin() + 8),
            std::vector<std::string>(8, ""));
  EXPECT_EQ(blocks[0][8], "Seeding: 1");
  // It beat Ames and lost the final, not played yet, to the slot that
  // cannot be read.
  EXPECT_EQ(match_lines(blocks[0]),
            (std::vector<std::string>{"East          3" + std::string(9, ' ') + "     Ames Al" +
                                          std::string(27, ' ') + "  6/4  6/4",
                                      "East          1        *"}));
  EXPECT_EQ(blocks[1].front(), "Cobb Al");
  EXPECT_EQ(blocks[2].front(), "Ames Al");
  const std::vector<std::string> lines = match_lines(blocks[2]);
  ASSERT_EQ(lines.size(), 2u);
  // The opponent of the East semi-final cannot be read.
  EXPECT_EQ(lines[0], "East          3     1  *" + std::string(39, ' ') + "  4/6  4/6");
  EXPECT_EQ(lines[1], "North East    4        *     Cobb Al" + std::string(27, ' ') + "  6/7  6/7");
}

TEST_F(ResultReportTest, DamagedDrawsNeverCrashOrLoop) {
  make_event(1, "S", 16, 4);
  test::draw_event(1, DrawKind::kCompass, 0);
  test::play_event(1, false);
  make_event(2, "S", 12, 4);
  test::draw_event(2, DrawKind::kKel, 0);
  test::play_event(2, false);
  make_event(3, "D", 8, 2);
  ASSERT_FALSE(test::draw_event_ta(3).empty());
  test::play_event(3, false);
  std::mt19937 rng(20260110);
  for (int n = 1; n <= 3; ++n) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    ASSERT_TRUE(event_get(e));
    Draw d;
    ASSERT_TRUE(event_read_draw(e, d));
    const std::vector<DrawNode> sound = d.main;
    ASSERT_FALSE(sound.empty());
    const int size = static_cast<int>(sound.size());
    for (int round = 0; round < 150; ++round) {
      std::vector<DrawNode> t = sound;
      for (int k = 1 + round % 6; k > 0; --k) {
        DrawNode& x = t[rng() % t.size()];
        auto any = [&](int lo, int hi) {
          return static_cast<int16_t>(lo + int(rng() % (hi - lo)));
        };
        switch (rng() % 6) {
          case 0:
            x.player = any(-40, 120);
            break;
          case 1:
            x.partner = any(-40, 120);
            break;
          case 2:
            x.link = any(-4, size + 4);
            break;
          case 3:
            x.position = any(-2, 8);
            break;
          case 4:
            x.match = any(-2, 40);
            break;
          default:
            x.state = static_cast<uint16_t>(rng());
            break;
        }
      }
      const std::string text = report([&] {
        ASSERT_EQ(test::start_on_fake(), 0);
        print_draw_results(ResultDraw{&e, false, static_cast<DrawKind>(e.draw_kind), t});
        printer_stop(0);
      });
      for (int p = -2; p < 120; ++p)
        ASSERT_LE(result_path(t, static_cast<DrawKind>(e.draw_kind), p).size(), t.size());
      // Three blocks a section at most, none longer than the draw.
      EXPECT_LE(count_of(text, kRule), 24) << n << " " << round;
      EXPECT_LT(count_of(text, "\n"), 24 * (20 + 3 * size) + 24 * 66) << n << " " << round;
    }
  }
}

}  // namespace
}  // namespace kv
