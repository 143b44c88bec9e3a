// The Order of Play on the sample tournament: the first day's table on
// the screen cell for cell with a clash marked, Enter on a match opening
// Match Results or Match Allocation, a player's matches, and the printed
// sheet as a golden file and as a PDF.
#include "match/order_of_play_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_files.h"
#include "data/event_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "logic/draw_matches.h"
#include "logic/order_of_play.h"
#include "match/allocation.h"
#include "platform/keys.h"
#include "print/order_sheet.h"
#include "print/pdf_pages.h"
#include "print/pdf_tools.h"
#include "print/report_fixture.h"
#include "shell/demo_data.h"
#include "support/sample.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

class OrderOfPlayDemo : public test::ReportTest {
 protected:
  OrderOfPlayDemo() {
    EXPECT_TRUE(test::make_sample(dir.str()).ok);
    set_data_dir(dir.str());
    EXPECT_TRUE(data_files_open());
    EXPECT_TRUE(tourn_make_current(*tourn_get(1)));
    EXPECT_TRUE(venue_open(1));
    EXPECT_TRUE(event_load_all());
    make_clash();
  }
  // The men's singles' first match at 14:30 onto court 1, where another
  // stands at that time.
  static void make_clash() {
    EventRecord e;
    e.number = 1;
    ASSERT_TRUE(event_get(e));
    DrawData d;
    ASSERT_TRUE(event_load_draw(e, d));
    Draw draw;
    ASSERT_TRUE(draw_decode(e, d, draw));
    DrawMatches m(e, draw, false);
    std::vector<MatchPlace> late;
    for (const MatchPlace& p : m.matches())
      if (m.schedule(p).time == make_time(14, 30)) late.push_back(p);
    ASSERT_EQ(late.size(), 2u);
    MatchSchedule s = m.schedule(late[1]);
    s.court = 1;
    ASSERT_TRUE(store_allocation(e, d, m, late[1], s));
  }
  static OrderOfPlay day(int n, int venue = 0) {
    PlayEvents events;
    EXPECT_TRUE(load_play_events(events));
    const std::vector<PlayEvent> list = events.list();
    return order_of_play(list, add_days(tourn_working().start_date, n - 1), venue);
  }
  void menu_order_of_play() {
    term.key(key::Home).key(key::Enter).type("1\r").key(key::Esc).key(key::Esc);
    term.key(key::Home);
    for (int i = 0; i < 7; ++i) term.key(key::Down);
    term.key(key::Enter);
  }
};

TEST_F(OrderOfPlayDemo, TheClashIsMarkedOnBothMatches) {
  const OrderOfPlay o = day(1);
  ASSERT_EQ(o.clashes.size(), 1u);
  EXPECT_EQ(o.clashes[0].kind, ClashKind::kCourt);
  int marked = 0;
  for (const PlayMatch& m : o.matches) marked += m.court_clash;
  EXPECT_EQ(marked, 2);
  const std::vector<OrderRow> rows = order_rows(o);
  // 9:00 and 13:00 one row each; 14:30 two, the clash sharing court 1.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].time, 2);
  EXPECT_EQ(rows[3].k, 1);
}

TEST_F(OrderOfPlayDemo, PrintedSheet) {
  const OrderOfPlay o = day(1);
  const std::string text =
      report([&] { EXPECT_EQ(print_order_of_play(o, 1, test::start_on_fake), 1); });
  test::expect_golden_file("order_of_play_day1_generic.txt", text);
  EXPECT_EQ(test::count_of(text, "ORDER OF PLAY  Day 1"), 1);
  EXPECT_EQ(test::count_of(text, "CLASH court"), 2);
  EXPECT_EQ(test::count_of(text, " v "), 10);
}

TEST_F(OrderOfPlayDemo, PrintedToPdf) {
  ASSERT_TRUE(test::pdf_tools_installed());
  const OrderOfPlay o = day(1);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  ASSERT_EQ(
      printer_start_on_pages(std::make_unique<PdfPages>("FILE.001.pdf", kPaperA4), "FILE.001.pdf"),
      0);
  const int printed = print_order_of_play(o, 1, [] { return 0; });
  EXPECT_EQ(printed, 1);
  const std::string text = test::run("pdftotext -layout FILE.001.pdf -");
  std::filesystem::current_path(old);
  // pdftotext gives the words back, runs of blanks as one.
  EXPECT_NE(text.find("ORDER OF PLAY Day 1"), std::string::npos) << text;
  EXPECT_NE(text.find("v ST. JOHN Brian"), std::string::npos) << text;
  EXPECT_NE(text.find("CLASH court"), std::string::npos) << text;
}

TEST_F(OrderOfPlayDemo, TheScreenShowsTheDay) {
  data_files_close();
  menu_order_of_play();
  term.then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Order of Play");
    EXPECT_EQ(text_at(9, 5, 2), " 1");
    EXPECT_EQ(text_at(13, 5, 12), "Sat 10-01-26");
  });
  term.key(key::Enter).key(key::Enter);
  term.then([] { test::expect_golden_file("order_of_play_day1.screen", test::screen_cells()); });
  // The clash: 14:30 on court 1 of the third venue, two rows.
  term.key(key::Right).key(key::Right).key(key::Down).key(key::Down).key(key::Down);
  term.then([] {
    // The second match of the cell, its four lines under the bar.
    EXPECT_EQ(text_at(43, 17, 9), "MS R1 #42") << test::screen_dump();
    EXPECT_EQ(text_at(43, 20, 11), "CLASH court");
    EXPECT_EQ(attr_at(43, 20), settings().csrbar);
  });
  // Enter on a match ready to play: Match Results on it.
  term.key(key::Up).key(key::Up).key(key::Enter).then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Match Results") << test::screen_dump();
    EXPECT_EQ(text_at(13, 7, 3), " 48");
  });
  term.key(key::Esc).key(key::Esc).key(key::Esc);
  term.then([] { EXPECT_EQ(text_at(6, 1, 13), "Order of Play") << test::screen_dump(); });
  // F3: a player's matches; P: the device menu.
  term.key(key::F3).key(key::Enter).then([] {
    EXPECT_TRUE(test::screen_contains("When / Result")) << test::screen_dump();
  });
  term.key(key::Esc).key(key::Esc);
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

// A terminal of 132 x 43: six courts across and seven rows of matches; a
// match opened from it has its 80 x 25 screen, and the table its size again
// after. Resized back to 80 x 24 the table is the one of that size.
TEST_F(OrderOfPlayDemo, ALargerTerminalShowsMoreCourtsAndTimes) {
  data_files_close();
  term.set_size(132, 43);
  menu_order_of_play();
  term.key(key::Enter).key(key::Enter);
  term.then([] {
    EXPECT_EQ(screen_cols(), 132);
    test::expect_golden_file("order_of_play_day1_132x43.screen", test::screen_cells());
  });
  term.key(key::Enter).then([] {
    EXPECT_EQ(text_at(6, 1, 13), "Match Results") << test::screen_dump();
    EXPECT_EQ(screen_cols(), 80);
    EXPECT_EQ(screen_rows(), 25);
  });
  term.key(key::Esc).key(key::Esc).key(key::Esc);
  term.then([] {
    EXPECT_EQ(screen_cols(), 132);
    test::expect_golden_file("order_of_play_day1_132x43.screen", test::screen_cells());
  });
  term.resize(80, 24).then([] {
    EXPECT_EQ(screen_cols(), 80);
    test::expect_golden_file("order_of_play_day1.screen", test::screen_cells());
  });
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

// A resize while the day and venue are being chosen: the screen is laid out
// again around the fields, and the table that follows has the new size.
TEST_F(OrderOfPlayDemo, AResizeWhileTheDayIsChosen) {
  data_files_close();
  menu_order_of_play();
  term.resize(132, 43).then([] {
    EXPECT_EQ(screen_cols(), 132);
    EXPECT_EQ(char_at(131, 7), 187) << test::screen_dump();  // the table's frame
    EXPECT_EQ(text_at(13, 5, 12), "Sat 10-01-26");
    EXPECT_EQ(text_at(0, 42, 6), " F2 ve");
  });
  term.key(key::Enter).key(key::Enter).then([] {
    test::expect_golden_file("order_of_play_day1_132x43.screen", test::screen_cells());
  });
  term.key(key::Esc).key(key::Esc).then([] {
    EXPECT_EQ(screen_cols(), 80);  // the main menu again
    EXPECT_EQ(screen_rows(), 25);
  });
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

// A resize while the day is being typed: the screen is laid out again with
// the day stored, and the digits typed so far stand over it at once (before
// any other key), the cursor behind them; Enter takes them.
TEST_F(OrderOfPlayDemo, AResizeDuringTheDaysEditKeepsWhatIsTyped) {
  data_files_close();
  menu_order_of_play();
  term.type("2").resize(132, 43).then([] {
    EXPECT_EQ(screen_cols(), 132);
    EXPECT_EQ(text_at(9, 5, 2), "2 ") << test::screen_dump();
    EXPECT_EQ(text_at(13, 5, 12), "Sat 10-01-26");  // the stored day's date
    int col = 0, row = 0;
    get_cursor(col, row);
    EXPECT_EQ(col, 10);
    EXPECT_EQ(row, 5);
  });
  term.key(key::Enter).then([] {
    EXPECT_EQ(text_at(9, 5, 2), " 2") << test::screen_dump();
    EXPECT_EQ(text_at(13, 5, 12), "Sun 11-01-26");
  });
  term.key(key::Esc).key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

// A pop-up over the 132 x 43 table stands centred on it: the list of a
// player's matches (F3), moved by 26 columns and 9 rows from its place on
// the 80 x 25 screen, over the table that stays as it was around it; when
// it closes the table is whole again.
TEST_F(OrderOfPlayDemo, APopUpOverTheLargerTableIsCentred) {
  data_files_close();
  term.set_size(132, 43);
  menu_order_of_play();
  term.key(key::Enter).key(key::Enter).key(key::F3);
  term.then([] {
    EXPECT_EQ(screen_cols(), 132);
    test::expect_golden_file("order_of_play_f3_132x43.screen", test::screen_cells());
  });
  term.key(key::Esc).then(
      [] { test::expect_golden_file("order_of_play_day1_132x43.screen", test::screen_cells()); });
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);
}

}  // namespace
}  // namespace kv
