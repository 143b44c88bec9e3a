/*
 * Checks the printed score sheets at three levels: the text of a print job, the screen that starts
 * the job, and the order in which matches are listed. The first two share one set of data, two
 * venues and two drawn events, whose allocations decide nearly every expected count and line. Data
 * tests call the print function and look at the captured text, while session tests queue keys, run
 * the whole program and then read the files it wrote. A tournament must be open before the shared
 * data is made, and each event must be drawn before its matches get a venue.
 */
#include "match/score_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/venue_file.h"
#include "logic/draw_matches.h"
#include "match/allocation.h"
#include "platform/keys.h"
#include "print/report_fixture.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::count_of;
using test::lines_of;

// A day of matches at two venues.
class ScoreSheetData : public test::ReportTest {
 protected:
  // The names are copied without a length check, so they must fit the record's fields.
  static void add_venue(int n, const char* name, const char* abbrev) {
    VenueRecord v;
    v.number = static_cast<int16_t>(n);
    std::strcpy(v.name, name);
    std::strcpy(v.abbrev, abbrev);
    ASSERT_EQ(venue_add(v), n);
  }

  // Gives match `match` of event n (its FIC with fic) a venue, day and time.
  static void allocate(int n, bool fic, int match, int venue, int day, int hour, int minute,
                       int court = 0) {
    // The event and its draw are loaded anew for each allocation, so one call keeps what the calls
    // before it stored.
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    Draw draw;
    ASSERT_TRUE(draw_decode(e, d, draw));
    // The fic flag selects which matches are searched: number 3 of the main draw and number 3 of
    // the FIC are different matches.
    DrawMatches m(e, draw, fic);
    ASSERT_TRUE(m.ok());
    const std::optional<MatchPlace> p = m.find(match);
    ASSERT_TRUE(p.has_value()) << match;
    // Day 1 is the tournament's start date itself, hence day - 1.
    const MatchSchedule s{static_cast<int16_t>(venue),
                          add_days(tourn_working().start_date, day - 1), make_time(hour, minute),
                          static_cast<uint16_t>(court)};
    ASSERT_TRUE(store_allocation(e, d, m, *p, s));
  }

  // Venues 1 and 2; event 1 an eight-line singles draw with a FIC, event 2
  // a four-pair doubles draw; matches on days 1 and 2 at both venues.
  void make_day() {
    add_venue(1, "Central Park", "CP");
    add_venue(2, "Riverside", "RS");
    add_event(1, "S", "Men's Singles", "Open", "MS");
    static const char* names[] = {"Walsh", "Baker", "Moore", "Evans",
                                  "Adams", "Young", "Clark", "Price"};
    for (int i = 0; i < 8; ++i) {
      single.push_back(add_player(names[i], i % 2 ? "Bob" : "Ann"));
      ASSERT_EQ(event_add_entry(1, single.back(), 0), AppError::kOk);
    }
    ASSERT_FALSE(test::draw_event_ta(1).empty());
    test::add_fic(1);
    add_event(2, "D", "Men's Doubles", "Open", "MD");
    static const char* pairs[] = {"Kerr", "Gray", "Pike", "Mann", "Holt", "Ward", "Bell", "Cole"};
    std::vector<int> p;
    for (int i = 0; i < 8; ++i) p.push_back(add_player(pairs[i], "Sam"));
    // Neighbours in the list form a pair, Kerr with Gray, Pike with Mann and so on, which gives
    // four entries.
    for (int i = 0; i < 8; i += 2) ASSERT_EQ(event_add_entry(2, p[i], p[i + 1]), AppError::kOk);
    ASSERT_FALSE(test::draw_event_ta(2).empty());

    // Two matches share 10:00 on purpose, so that the order within one time shows in the output.
    allocate(1, false, 6, 1, 1, 10, 0);
    allocate(1, false, 7, 1, 1, 10, 0);
    allocate(1, false, 5, 1, 1, 14, 30);
    allocate(1, false, 4, 1, 2, 10, 0);  // another day
    allocate(1, false, 3, 1, 1, 16, 0);  // a semi-final: four players can come
    allocate(1, true, 3, 2, 1, 11, 0);   // the FIC waits for the losers of 7 and 6
    allocate(2, false, 3, 2, 1, 9, 30);  // doubles, both pairs known
    allocate(2, false, 1, 2, 1, 18, 0);  // the doubles final
  }
};

class ScoreSheetTest : public ScoreSheetData {
 protected:
  ScoreSheetTest() {
    open_tournament();
    make_day();
  }
  // Venue 0 stands for all venues. The return value 1 is expected in every use, even where nothing
  // is printed.
  std::string sheets(int day, int venue) {
    return report([&] { EXPECT_EQ(print_score_sheets(day, venue, test::start_on_fake), 1); });
  }
};

// The lines that carry a match (" v ").
std::vector<std::string> match_lines(const std::string& text) {
  // A match can take several rows but has " v " on only one of them, so this yields one line per
  // match.
  std::vector<std::string> out;
  for (const std::string& l : lines_of(text))
    if (l.find(" v ") != std::string::npos) out.push_back(l);
  return out;
}

TEST_F(ScoreSheetTest, EveryVenueOfTheDayOnPagesOfItsOwn) {
  const std::string text = sheets(1, 0);
  test::expect_golden_file("score_sheets_day1_all_venues_generic.txt", text);
  EXPECT_EQ(count_of(text, "Matches scheduled for day 1  Sat  10-01-26.  Venue:  "), 2);
  // Two venues fill one page of 66 lines each.
  EXPECT_EQ(count_of(text, "\n") % 66, 0);
  EXPECT_EQ(count_of(text, "\n"), 2 * 66);
  // Venue 1 first, in time order; the two matches at 10:00 of one event
  // with the higher number first; nothing of day 2.
  const std::vector<std::string> m = match_lines(text);
  // Venue 1 has matches 7, 6, 5 and the semi-final, venue 2 the doubles match, the FIC match and
  // the doubles final: 4 + 3.
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[0].substr(0, 26), "10:00  MS         1/  7   ");
  EXPECT_EQ(m[1].substr(0, 26), "10:00  MS         1/  6   ");
  // Allocated at 14:30; the sheet prints times on a twelve-hour clock without a mark for the
  // afternoon.
  EXPECT_EQ(m[2].substr(0, 26), " 2:30  MS         1/  5   ");
  EXPECT_EQ(m[3].substr(0, 5), std::string(5, ' '));  // the semi-final's last row
  EXPECT_EQ(count_of(text, "  1/  4 "), 0);
}

TEST_F(ScoreSheetTest, UndecidedSidesListWhoCanStillComeThere) {
  const std::string text = sheets(1, 0);
  const std::vector<std::string> lines = lines_of(text);
  // The semi-final: the players of matches 6 and 7 on two rows, " v " on
  // the last.
  const auto semi = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    // The two leading blanks matter: the FIC match of the same number reads " F 1/  3 " and must
    // not be found here.
    return l.find("  1/  3 ") != std::string::npos;
  });
  ASSERT_NE(semi, lines.end());
  EXPECT_EQ(semi->find(" v "), std::string::npos);
  EXPECT_NE((semi + 1)->find(" v "), std::string::npos);
  EXPECT_EQ((semi + 1)->substr(0, 26), std::string(26, ' '));
  // The FIC match waits for the losers of 7 and 6: both players of each.
  const auto fic = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find(" F 1/  3 ") != std::string::npos;
  });
  ASSERT_NE(fic, lines.end());
  EXPECT_EQ(fic->substr(0, 5), "11:00");
  EXPECT_NE((fic + 1)->find(" v "), std::string::npos);
  const std::string both = *fic + *(fic + 1);
  // Either player of match 6 and either player of match 7 can still reach the semi-final, so its
  // two rows together hold four names.
  for (const std::string& l : {*semi + *(semi + 1)}) {
    int names = 0;
    for (const char* n : {"Walsh", "Baker", "Moore", "Evans", "Adams", "Young", "Clark", "Price"})
      names += count_of(l, n);
    EXPECT_EQ(names, 4);
  }
  // The same count for the FIC: one loser comes from each of two matches, and until they are
  // played both players of each are listed.
  int fed = 0;
  for (const char* n : {"Walsh", "Baker", "Moore", "Evans", "Adams", "Young", "Clark", "Price"})
    fed += count_of(both, n);
  EXPECT_EQ(fed, 4);
}

TEST_F(ScoreSheetTest, DoublesPutThePartnersUnderThePlayers) {
  const std::string text = sheets(1, 2);
  const std::vector<std::string> lines = lines_of(text);
  const auto m = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("  2/  3 ") != std::string::npos;
  });
  ASSERT_NE(m, lines.end());
  EXPECT_EQ(m->substr(0, 5), " 9:30");
  EXPECT_EQ(m->find(" v "), std::string::npos);
  EXPECT_EQ((m + 1)->substr(0, 26), std::string(26, ' '));
  EXPECT_NE((m + 1)->find(" v "), std::string::npos);
  // No court was allocated, so the court's space holds dots to be filled in by hand.
  EXPECT_TRUE((m + 1)->ends_with("  .....   ................."));
  EXPECT_EQ(count_of(text, "Venue:  Riverside"), 1);
  EXPECT_EQ(count_of(text, "Central Park"), 0);
}

TEST_F(ScoreSheetTest, ADayOrVenueWithoutMatchesPrintsNothing) {
  struct Case {
    int day, venue;
  };
  // Day 3 has no matches at any venue; day 2 has one, but at venue 1.
  for (const Case c : {Case{3, 0}, Case{2, 2}}) {
    const std::string text = sheets(c.day, c.venue);
    EXPECT_EQ(text, "") << c.day << " " << c.venue;
  }
  // The counterpart to the empty cases: the same day does print at the venue where its match is.
  EXPECT_EQ(count_of(sheets(2, 1), "  1/  4 "), 1);
}

TEST_F(ScoreSheetTest, AFullPageGoesOnOnAContinuationPage) {
  // Twelve lines a page with a margin of 2 leave too little room for the four matches of venue 1,
  // which forces a second page.
  settings().score_sheets.papl = 12;
  settings().score_sheets.marg = 2;
  const std::string text = sheets(1, 1);
  EXPECT_EQ(count_of(text, "\n") % 12, 0);
  // The full heading is printed once; the next page carries only the short line with weekday and
  // venue.
  EXPECT_EQ(count_of(text, "Matches scheduled"), 1);
  // Page 1: 2 blank lines, 5 of head and three matches; the semi-final's
  // two rows go on page 2 under the continuation line.
  EXPECT_EQ(count_of(text, "\n" + std::string(92, ' ') + "Sat  Central Park"), 1);
  // Page 2 begins at index 12, so index 15 is its fourth line and the semi-final follows directly
  // at 16.
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GT(lines.size(), 16u);
  EXPECT_EQ(lines[15], std::string(92, ' ') + "Sat  Central Park");
  EXPECT_NE(lines[16].find("  1/  3 "), std::string::npos);
  EXPECT_EQ(match_lines(text).size(), 4u);
}

TEST_F(ScoreSheetTest, AVenueNotStoredIsRefused) {
  const std::string text = sheets(1, 9);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(log.discarded);
}

// Records the message row at every beep, so timed messages can be checked
// after they have gone.
class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  // The row is taken only while a window is open; a beep without one leaves no record.
  void bell() override {
    HeadlessTerminal::bell();
    if (window_depth() > 0) rows.push_back(test::row_text(13));
  }
  // Rows are kept for the whole session, so a hit tells that the text appeared at some beep so
  // far, not that it is on the screen now.
  bool saw(const std::string& text) const {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
  }
  std::vector<std::string> rows;
};

// Binary mode keeps line ends as written, so counting "\n" counts the lines printed. A file that
// can't be opened gives an empty string.
std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScoreSheetSessionTest : public ScoreSheetData {
 protected:
  ScoreSheetSessionTest() {
    set_host(Host{&keys, &clock, &random});
    // copy_file throws if the target exists, so each test needs a working directory without a
    // GENERIC.PDF.
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/examples/GENERIC.PDF", "GENERIC.PDF");
    std::ofstream("KV.PRM") << "[Printer]\nPdf = \"GENERIC.PDF\"\n";
  }
  // Checks queued with then() run only when the program reaches them. One left over would
  // otherwise go unnoticed, for example after a session that ended early.
  ~ScoreSheetSessionTest() override { EXPECT_EQ(keys.pending_checks(), 0); }
  // The steps are counted from the first entry of the main menu, so a test that has moved the
  // selection must press Home before calling this.
  void open_screen() {
    keys.key(key::Right);
    for (int i = 0; i < 4; ++i) keys.key(key::Down);
    keys.key(key::Enter);
  }
  RecordingTerminal keys{clock};
  // Declared before no_ports, which is built from it.
  test::FakePrinterLog no_log;
  test::FakePorts no_ports{no_log, {}};
};

TEST_F(ScoreSheetSessionTest, TheScreenChoosesADayAndAVenueAndPrintsToTheNextFile) {
  // This only queues work: nothing below happens until run_kv starts reading the keys, and then in
  // the order written here.
  keys.then([this] {
    open_tournament();
    make_day();
  });
  open_screen();
  keys.then([] {
    EXPECT_EQ(test::text_at(6, 1, 12), "Score Sheets");
    EXPECT_EQ(test::text_at(15, 14, 5), "Print");
  });
  // Refused days and venues.
  keys.type("0").key(key::Enter);
  keys.then(
      [this] { EXPECT_TRUE(keys.saw("Field invalid or not complete")) << test::screen_dump(); });
  keys.type("1").key(key::Enter);
  keys.then([] {
    EXPECT_EQ(test::text_at(20, 8, 3), "Sat") << test::screen_dump();
    EXPECT_EQ(test::text_at(25, 8, 8), "10-01-26");
  });
  // 41 is out of range and gets a message, while 5 is a valid number without a stored venue and
  // falls back to all venues.
  keys.type("41").key(key::Enter);
  keys.then([this] { EXPECT_TRUE(keys.saw("Invalid Venue number (1 - 40)")); });
  keys.type("5").key(key::Enter);  // not stored: all venues stay
  keys.then([] { EXPECT_EQ(test::text_at(20, 10, 16), "** ALL VENUES **"); });
  keys.key(key::Enter);  // nothing typed: all venues
  keys.key(key::Enter);  // Print
  keys.then([] { EXPECT_EQ(test::text_at(20, 13, 8), "FILE.001"); });
  keys.key(key::Enter);
  keys.then([] {
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(test::text_at(13, 8, 2), "  ");  // the selection is cleared
  });
  // A second job from the same screen, this time for venue 2 alone; it must take the next free
  // file name and leave FILE.001 as it is.
  keys.type("1").key(key::Enter).type("2").key(key::Enter);
  keys.then([] { EXPECT_EQ(test::text_at(20, 10, 9), "Riverside"); });
  keys.key(key::Enter).key(key::Enter);  // Print, FILE.002
  keys.key(key::Esc);                    // leaves the screen
  keys.then([] { EXPECT_EQ(test::text_at(8, 1, 9), "Main Menu"); });
  keys.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);

  const std::string all = file_text("FILE.001");
  // Both venues were printed, so the file has two headings and two full pages.
  EXPECT_EQ(count_of(all, "Matches scheduled for day 1"), 2);
  EXPECT_EQ(count_of(all, "\n"), 2 * 66);
  const std::string riverside = file_text("FILE.002");
  EXPECT_EQ(count_of(riverside, "Venue:  Riverside"), 1);
  EXPECT_EQ(count_of(riverside, "Central Park"), 0);
  // Two jobs give two files; the refused entries before them wrote none.
  EXPECT_FALSE(std::filesystem::exists("FILE.003"));
}

TEST_F(ScoreSheetSessionTest, TheCourtAllocatedIsPrintedInItsSpace) {
  keys.then([this] {
    open_tournament();
    make_day();
  });
  // Match Allocation: match 6 of event 1 goes to court 1.
  keys.key(key::Home);
  // From the top of the menu, five steps down lead to Match Allocation.
  for (int i = 0; i < 5; ++i) keys.key(key::Down);
  keys.key(key::Enter).type("1\r6\r").key(key::End).type("1\r").key(key::Esc);
  keys.key(key::Esc).key(key::Esc);
  // Print Score Sheets: day 1 at Central Park, to FILE.001.
  keys.key(key::Home);
  open_screen();
  keys.type("1").key(key::Enter).type("1").key(key::Enter);
  keys.key(key::Enter).key(key::Enter);
  keys.key(key::Esc);
  keys.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);

  // The job said where it went.
  const std::string sheet = file_text("FILE.001");
  // The line count in the message must equal the line ends in the file. The message is gone by
  // now, so it is looked up among the recorded rows.
  EXPECT_TRUE(keys.saw("FILE.001, " + std::to_string(count_of(sheet, "\n")) + " lines"));
  const std::vector<std::string> m = match_lines(sheet);
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[0].substr(0, 26), "10:00  MS         1/  7   ");
  // Match 7 has no court and keeps the dots. Match 6 has "1" padded to the same width, so the last
  // column stays aligned.
  EXPECT_TRUE(m[0].ends_with("  .....   .................")) << m[0];
  EXPECT_EQ(m[1].substr(0, 26), "10:00  MS         1/  6   ");
  EXPECT_TRUE(m[1].ends_with("  1       .................")) << m[1];
}

// No step opens a tournament, so the screen must refuse. End and Enter then still work on the main
// menu and end the program normally.
TEST_F(ScoreSheetSessionTest, TheScreenNeedsATournament) {
  open_screen();
  keys.then([this] { EXPECT_TRUE(keys.saw("No Tournament selected")); });
  keys.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
}

TEST(SheetItemOrder, TimeThenEventThenKindThenNumber) {
  const uint16_t ten = make_time(10, 0), nine = make_time(9, 0);
  struct Case {
    SheetItem a, b;
    bool a_first;
  };
  // In the first case match 3 at 9:00 comes before match 7 at 10:00, although the higher number
  // would go first at equal times. The second field is 0 for the main draw, 1 for the FIC and 2
  // for groups.
  const Case cases[] = {
      {{1, 0, 0, 3, nine}, {1, 0, 0, 7, ten}, true},  // time first
      {{1, 0, 0, 7, ten}, {1, 0, 0, 6, ten}, true},   // knockout: higher number first
      {{1, 2, 0, 2, ten}, {1, 2, 0, 5, ten}, true},   // groups: lower number first
      {{2, 0, 0, 9, ten}, {1, 1, 0, 1, ten}, false},  // event before kind
      {{1, 0, 0, 1, ten}, {1, 1, 0, 9, ten}, true},   // main draw before its FIC
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sheet_item_before(c.a, c.b), c.a_first) << c.a.match << " " << c.b.match;
    // Each pair is also compared the other way round, since a sort needs exactly one of two
    // different items to come first.
    EXPECT_EQ(sheet_item_before(c.b, c.a), !c.a_first) << c.a.match << " " << c.b.match;
  }
}

}  // namespace
}  // namespace kv
