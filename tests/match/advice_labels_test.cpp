/*
 * Tests the advice labels that tell a player when and against whom he plays next. The fixture
 * stores an event of eight entries with its draw, FIC and match times, and its helpers load event
 * and draw afresh on each call, so changes pass through storage as they do for advice_label. The
 * range tests run advice_labels on a fake printer or in check mode, where the result is the number
 * of labels, or -1 for a run that was stopped. The last test drives the same job through the whole
 * program with scripted keys.
 */
#include "match/advice_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/match_result.h"
#include "data/venue_file.h"
#include "logic/draw_matches.h"
#include "logic/progression.h"
#include "match/allocation.h"
#include "platform/keys.h"
#include "print/report_fixture.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::count_of;
using test::lines_of;

// Eight entries make seven matches numbered back from the final, so 7 to 4 are the first round and
// the winners of 7 and 6 meet in match 3. The hours given here are what the tests read to tell
// which match a label chose.
class AdviceLabelsTest : public test::ReportTest {
 protected:
  AdviceLabelsTest() {
    open_tournament();
    VenueRecord v;
    v.number = 1;
    std::strcpy(v.name, "Central Park");
    std::strcpy(v.contact1, "Jo 5555 1234");
    std::strcpy(v.contact2, "Al 5555 9876");
    EXPECT_EQ(venue_add(v), 1);
    add_event(1, "S", "Men's Singles", "Open", "MS");
    static const char* names[] = {"Walsh", "Baker", "Moore", "Evans",
                                  "Adams", "Young", "Clark", "Price"};
    for (int i = 0; i < 8; ++i) {
      single.push_back(add_player(names[i], i % 2 ? "Bob" : "Ann"));
      EXPECT_EQ(event_add_entry(1, single.back(), 0), AppError::kOk);
    }
    EXPECT_FALSE(test::draw_event_ta(1).empty());
    test::add_fic(1);
    allocate(1, false, 7, 10, 0);
    allocate(1, false, 6, 10, 0);
    allocate(1, false, 5, 14, 30);
    allocate(1, false, 3, 16, 0);  // match 4 has neither day nor time
    allocate(1, true, 3, 11, 0);
  }

  // The event is fetched by its number and its draw decoded to find where the match stands before
  // day and time are stored. A failed ASSERT leaves this helper but not the calling test, which
  // then goes on with a match that has no time.
  static void allocate(int n, bool fic, int match, int hour, int minute) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    Draw draw;
    ASSERT_TRUE(draw_decode(e, d, draw));
    DrawMatches m(e, draw, fic);
    const std::optional<MatchPlace> p = m.find(match);
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(
        store_allocation(e, d, m, *p, {1, tourn_working().start_date, make_time(hour, minute), 0}));
  }

  // Match `match` of event n won by its first side 6/3 6/4.
  static void win(int n, int match) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    MatchResult r{};
    r[0] = 6, r[1] = 3, r[2] = 6, r[3] = 4;
    const ResultWrite w = store_result(e, d, {false, match}, 0, r);
    ASSERT_EQ(w.answer, ResultAnswer::kStored);
    ASSERT_TRUE(w.written);
  }

  // The players of match m's sides (first, second).
  static std::pair<int, int> sides(int n, int match) {
    // ASSERT needs a void function, so these are EXPECT and the code runs on after a failure. The
    // match number must be one of the main draw's, as the result of find is dereferenced directly.
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    EXPECT_TRUE(event_get(e));
    DrawData d;
    EXPECT_TRUE(event_load_draw(e, d));
    Draw draw;
    EXPECT_TRUE(draw_decode(e, d, draw));
    DrawMatches m(e, draw, false);
    const MatchPlace p = *m.find(match);
    return {m.side(p, 0).player, m.side(p, 1).player};
  }

  std::vector<std::string> left(int player) {
    LabelPair pair;
    EXPECT_TRUE(advice_label(player, false, pair)) << player;
    return pair.left;
  }
};

TEST_F(AdviceLabelsTest, TheMatchAdviceNamesTheOpponentOrWhereHeComesFrom) {
  const auto [a, b] = sides(1, 7);
  win(1, 7);
  const std::string rule(11, '\xC4');
  // The winner of match 7 is due in match 3 at 16:00. Match 6 is still unplayed, so its number
  // stands where the opponent's name would be.
  const std::vector<std::string> winner = {
      "Men's Singles             Sat 10-01-26  4:00 PM",
      "             " + std::string(player_get(a)->sname) + " " + player_get(a)->gname,
      "    " + rule + " Versus " + rule,
      "             Winner of Match 6",
      "Venue:Central Park",
  };
  EXPECT_EQ(left(a), winner);
  // The loser goes on in the FIC, where the other place still waits for a
  // loser.
  const std::vector<std::string> loser = left(b);
  ASSERT_EQ(loser.size(), 5u);
  EXPECT_EQ(loser[0], "Plate Singles             Sat 10-01-26 11:00 AM");
  EXPECT_EQ(loser[3], "             Winner from Previous Round");
  // A first-round player sees the opponent.
  const auto [c, d] = sides(1, 6);
  EXPECT_EQ(left(c)[3],
            "             " + std::string(player_get(d)->sname) + " " + player_get(d)->gname);
}

TEST_F(AdviceLabelsTest, AMatchWithoutDateOrTimeGivesTheNotRequiredLabel) {
  const auto [a, b] = sides(1, 4);
  for (int p : {a, b}) {
    const std::vector<std::string> l = left(p);
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], "YOU ARE NOT REQUIRED FOR DAY ONE OF THE");
    EXPECT_EQ(l[1], "Club Championships");
    EXPECT_EQ(l[3], "        Jo 5555 1234  Al 5555 9876");
    EXPECT_EQ(l[4], "        AFTER 4 PM Sat 10-01-26");
  }
}

TEST_F(AdviceLabelsTest, ALoserWithoutAFurtherMatchGetsNoLabel) {
  add_event(2, "S", "Veterans", "", "V");
  const int p = add_player("Zed", "Ann"), q = add_player("Zoe", "Bob");
  ASSERT_EQ(event_add_entry(2, p, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, q, 0), AppError::kOk);
  ASSERT_FALSE(test::draw_event_ta(2).empty());
  allocate(2, false, 1, 9, 0);
  const auto [a, b] = sides(2, 1);
  EXPECT_EQ(left(a)[0], "Veterans                  Sat 10-01-26  9:00 AM");
  // Two entries make a single match and this event has no FIC, so once it is won neither player
  // has anything left to play.
  win(2, 1);
  LabelPair pair;
  EXPECT_FALSE(advice_label(b, false, pair));
  EXPECT_FALSE(advice_label(a, false, pair));  // the final is played: none left
}

TEST_F(AdviceLabelsTest, APlayerInTwoEventsGetsOneLabelForTheEarlierMatch) {
  add_event(2, "S", "Veterans", "", "V");
  const auto [a, b] = sides(1, 6);  // at 10:00 in event 1
  const int other = add_player("Zed", "Ann");
  ASSERT_EQ(event_add_entry(2, a, 0), AppError::kOk);
  ASSERT_EQ(event_add_entry(2, other, 0), AppError::kOk);
  ASSERT_FALSE(test::draw_event_ta(2).empty());
  allocate(2, false, 1, 9, 0);
  // Event 2 was added later, but its 9:00 comes before the 10:00 of event 1. The opponent plays in
  // event 1 alone and keeps 10:00.
  EXPECT_EQ(left(a)[0], "Veterans                  Sat 10-01-26  9:00 AM");
  EXPECT_EQ(left(b)[0], "Men's Singles             Sat 10-01-26 10:00 AM");
}

TEST_F(AdviceLabelsTest, PrintedLabelsStandSideBySideAndFillTheirHeight) {
  const std::string text =
      report([] { EXPECT_EQ(advice_labels("", "", false, test::start_on_fake), 8); });
  test::expect_golden_file("advice_labels_generic.txt", text);
  // Eight pairs of nine lines; the mailing label 48 columns in, so the
  // advice's first line keeps its time whole.
  EXPECT_EQ(count_of(text, "\n"), 8 * 9);
  // The size test comes first because substr throws when it starts past the end of the string, as
  // it would on a short line.
  int titles = 0;
  for (const std::string& l : lines_of(text))
    titles += l.size() > 48 && l.substr(48) == "Club Championships" ? 1 : 0;
  EXPECT_EQ(titles, 8);
  // The advice's first line is 47 characters, 26 for the event name, 12 for the date, 1 space and
  // 8 for the time, so a single space remains before the mailing label.
  EXPECT_NE(text.find("Sat 10-01-26 10:00 AM Club Championships"), std::string::npos);
}

TEST_F(AdviceLabelsTest, StoppingTheJobEndsTheRunAndItsFileGoes) {
  log.on_byte = [](size_t at) {
    if (at == 100) push_key('x');
  };
  term.type("n");
  EXPECT_EQ(advice_labels("", "", false, test::start_on_fake), -1);
  EXPECT_TRUE(log.discarded);
  // The key arrives at byte 100. Eight title lines of 66 characters would alone exceed 500 bytes,
  // so staying below 200 shows the run broke off soon after the key.
  EXPECT_LT(log.bytes.size(), 200u);
  EXPECT_FALSE(printer_active());
}

TEST_F(AdviceLabelsTest, ANameRangeTakesThePlayersWhoseNamesBeginWithIt) {
  struct Case {
    const char* start;
    const char* end;
    int labels;
  };
  // The end is matched as a beginning too, so A to C takes in Clark, and case does not count, as b
  // finds Baker. With an empty end the start alone must match: Mo gives Moore but not the names
  // after it.
  const Case cases[] = {
      {"", "", 8},   {"b", "", 1}, {"A", "C", 3},  // Adams, Baker, Clark
      {"Mo", "", 1}, {"X", "", 0}, {"w", "z", 2},  // Walsh, Young
  };
  for (const Case& c : cases) {
    const std::string text = report([&] {
      EXPECT_EQ(advice_labels(c.start, c.end, false, test::start_on_fake), c.labels)
          << c.start << "-" << c.end;
    });
    EXPECT_EQ(count_of(text, "\n"), 9 * c.labels);
  }
}

TEST_F(AdviceLabelsTest, TheCheckWarnsOfAMatchWithoutDateOrTime) {
  // Space goes on past the two warnings (the players of match 4), Esc at
  // the first ends the run.
  term.key(' ').key(' ');
  EXPECT_EQ(advice_labels("", "", true), 8);
  term.then([] {
    EXPECT_NE(test::row_text(13).find("Warning: Missing Date/Time for Event  1 Match   4"),
              std::string::npos);
  });
  term.key(key::Esc);
  EXPECT_EQ(advice_labels("", "", true), -1);
}

// Records the message row at every beep, so timed messages can be checked
// after they have gone.
class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;
  void bell() override {
    HeadlessTerminal::bell();
    if (window_depth() > 0) rows.push_back(test::row_text(13));
  }
  bool saw(const std::string& text) const {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
  }
  std::vector<std::string> rows;
};

class AdviceLabelsSessionTest : public test::ReportTest {
 protected:
  AdviceLabelsSessionTest() {
    set_host(Host{&keys, &clock, &random});
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/examples/GENERIC.PDF", "GENERIC.PDF");
    std::ofstream("KV.PRM") << "[Printer]\nPdf = \"GENERIC.PDF\"\n";
  }
  // A check queued behind a key the program did not ask for would not run and so could not fail;
  // counting the leftovers turns that into a failure.
  ~AdviceLabelsSessionTest() override { EXPECT_EQ(keys.pending_checks(), 0); }
  RecordingTerminal keys{clock};
  test::FakePrinterLog no_log;
  test::FakePorts no_ports{no_log, {}};
};

TEST_F(AdviceLabelsSessionTest, TheScreenPrintsTheRangeToTheNextFileAndChecks) {
  // Everything up to run_kv is a script: keys and checks are queued in order and played once the
  // program runs, so this step fills the tournament from inside the session.
  keys.then([] {
    open_tournament();
    add_event(1, "S", "Men's Singles", "Open", "MS");
    for (const char* n : {"Smith", "Smart", "Brown"})
      ASSERT_EQ(event_add_entry(1, add_player(n, "Ann"), 0), AppError::kOk);
    ASSERT_FALSE(test::draw_event_ta(1).empty());
  });
  keys.key(key::Right);
  for (int i = 0; i < 3; ++i) keys.key(key::Down);
  keys.key(key::Enter);
  keys.then([] {
    EXPECT_EQ(test::text_at(6, 1, 13), "Advice Labels");
    EXPECT_EQ(test::text_at(15, 11, 5), "Check");
  });
  // No match has a day or time yet: the check warns of each, and every
  // player is told he is not required.
  keys.type("sm").key(key::Enter).key(key::Enter);
  keys.key(key::Down).key(key::Enter);  // Check
  keys.then(
      [] { EXPECT_NE(test::row_text(13).find("Warning: Missing Date/Time"), std::string::npos); });
  keys.key(' ');
  keys.then(
      [] { EXPECT_NE(test::row_text(13).find("Warning: Missing Date/Time"), std::string::npos); });
  keys.key(' ');
  keys.then([this] { EXPECT_TRUE(keys.saw("    2 labels x 2 to print")); });
  keys.key(key::Up).key(key::Enter);  // Print
  keys.key(key::Enter);               // FILE.001
  keys.then([this] { EXPECT_TRUE(keys.saw("    2 labels x 2 printed")); });
  keys.key(key::Esc).key(key::Esc);
  keys.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-i"}), 0);
  std::ifstream in("FILE.001", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(count_of(text, "YOU ARE NOT REQUIRED"), 2);
  EXPECT_EQ(count_of(text, "Ann Smith"), 1);
  EXPECT_EQ(count_of(text, "Ann Smart"), 1);
  EXPECT_EQ(count_of(text, "Brown"), 0);
}

}  // namespace
}  // namespace kv
