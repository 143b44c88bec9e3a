// The last row of the cell screen holds only background and the shadows of
// boxes on every screen and pop-up, so a terminal of 24 rows loses nothing:
// every image the program presents is checked while whole sessions run on
// the demo data.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "config/settings.h"
#include "platform/keys.h"
#include "shell/demo_data.h"
#include "support/session.h"
#include "ui/screen.h"

namespace kv {
namespace {

constexpr int kLastRow = kScreenRows - 1;

// "" when the last row is background and shadows only, else what is wrong.
std::string last_row_fault(const ScreenImage& image) {
  const auto backgnd = static_cast<uint8_t>(settings().backgnd);
  const auto shadow = static_cast<uint8_t>((backgnd & 0x70) | (settings().shadow & 0x0F));
  for (int c = 0; c < kScreenCols; ++c) {
    const Cell& cell = image.cells[kLastRow * kScreenCols + c];
    if (cell.ch == ' ' && cell.attr == backgnd) continue;
    if ((cell.ch == 219 || cell.ch == 220 || cell.ch == 223) && cell.attr == shadow) continue;
    return "column " + std::to_string(c) + ": character " + std::to_string(cell.ch) +
           ", attribute " + std::to_string(cell.attr);
  }
  if (image.cursor_shape != 2 && image.cursor_row == kLastRow) return "the cursor";
  if (first_shown_row(image, kMinTerminalRows) != 0) return "a 24-row view would move";
  return "";
}

bool row_has(int row, uint8_t ch) {
  for (int c = 0; c < kScreenCols; ++c)
    if (char_at(c, row) == ch) return true;
  return false;
}

std::string trim(std::string s) {
  const auto blank = [](unsigned char c) { return c == ' ' || c == 186 || c == 205; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

class LastRowTest : public test::SessionTest {
 protected:
  LastRowTest() {
    const DemoResult demo = make_demo_data(dir.str());
    EXPECT_TRUE(demo.ok) << demo.failure;
    term.on_present = [this](const ScreenImage& image) {
      ++presents;
      const std::string title = trim(test::text_at(4, 1, 40));
      seen[title] = std::max(seen[title], window_depth());
      const std::string fault = last_row_fault(image);
      if (!fault.empty() && faults < 3) {
        ++faults;
        ADD_FAILURE() << "last row in use (" << fault << ") on\n" << test::screen_dump();
      }
    };
  }
  long presents = 0;
  int faults = 0;
  std::map<std::string, int> seen;  // screen title, deepest pop-up over it
};

// Every screen built so far with the pop-ups it opens: pick lists, the
// event list, questions and messages.
TEST_F(LastRowTest, EveryScreenAndPopUpLeavesTheLastRowFree) {
  const auto menu = [this](int right, int down) {
    term.key(key::Home);
    for (int i = 0; i < right; ++i) term.key(key::Right);
    for (int i = 0; i < down; ++i) term.key(key::Down);
    term.key(key::Enter);
  };
  int popups = 0;
  // A pop-up stands: saved on the window stack, or a framed box drawn over
  // the screen below the header band; a question shows its text.
  const auto popup_open = [this, &popups](const char* text = nullptr) {
    term.then([&popups, text] {
      bool framed = false;
      for (int r = 5; r < kLastRow; ++r) framed = framed || row_has(r, 201);
      EXPECT_TRUE(window_depth() > 0 || framed) << test::screen_dump();
      if (text) {
        EXPECT_TRUE(test::screen_contains(text)) << text << "\n" << test::screen_dump();
      }
      ++popups;
    });
  };
  // Diagnostic figures (F10 under -m) over the main menu.
  term.key(key::F10);
  // Tournament details: the tournament list, the event list, the delete question.
  menu(0, 0);
  term.key(key::F2);
  popup_open();
  term.key(key::Enter).key(key::F1);
  popup_open();
  term.key(key::Esc).key(key::CtrlF10);
  popup_open("Delete Tournament (Y/N) ?");
  term.key(key::Esc).key(key::Esc).key(key::Esc);
  // Event details: the event pick list, a refused key.
  menu(0, 1);
  term.key(key::F2);
  popup_open();
  term.key(key::Enter).key(key::Tab).key('!');
  term.key(key::Esc).key(key::Esc).key(key::Esc);
  // Venue details: a new venue, the delete question.
  menu(0, 2);
  term.type("9\r").key(key::CtrlF10);
  popup_open("Delete Venue (Y/N) ?");
  term.type("Y").key(key::Esc);
  // Player details: the player pick list, the postcode lookup, an entry list.
  menu(0, 3);
  term.key(key::F2);
  popup_open();
  term.key(key::Enter).key(key::Tab).key(key::Tab).key(key::F2);
  popup_open();
  term.key(key::Esc);
  for (int i = 0; i < 9; ++i) term.key(key::Tab);
  term.key(key::Enter);
  popup_open();
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // A player's doubles entries: the list, the events to enter, the partner
  // question, the partner screen and its pick list, the withdraw question.
  menu(0, 3);
  term.key(key::F2).type("AND").key(key::Enter);
  for (int i = 0; i < 11; ++i) term.key(key::Tab);
  term.key(key::Enter);
  popup_open();
  term.key(key::Enter);
  popup_open();
  term.key(key::Esc).key(key::Up).key(key::Enter);
  popup_open("Alter Partner (Y/N) ?");
  term.type("Y").then([] { EXPECT_EQ(test::text_at(6, 1, 15), "Partner Details"); });
  term.key(key::F2);
  popup_open();
  term.key(key::Esc).key(key::Esc).key(key::CtrlF10);
  popup_open("Withdraw entry (Y/N) ?");
  term.type("N").key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // Player seeding: the event list, then an event's entries.
  menu(0, 4);
  term.key(key::F2);
  popup_open();
  term.key(key::Enter).key(key::Esc).key(key::Esc).key(key::Esc);
  // Match allocation: the event list, then a drawn event's matches.
  menu(0, 5);
  term.key(key::F2);
  popup_open();
  term.key(key::Enter).key(key::F2);
  popup_open();
  term.key(key::Esc).key(key::Esc).key(key::Esc);
  // Draw events on the drawn event: a refused draw, the undraw question.
  menu(1, 1);
  term.key(key::F2);
  popup_open();
  term.type("2\r").key(key::Enter);
  for (int i = 0; i < 7; ++i) term.key(key::Down);
  term.key(key::Enter);
  popup_open("Confirm UNDRAW Event (Y/N)");
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv({"-m"}), 0);

  EXPECT_EQ(popups, 18);
  EXPECT_GT(presents, 50);
  for (const char* title :
       {"Main Menu", "Tournament Details", "Event Details", "Player Details", "Partner Details",
        "Player Seeding", "Draw Events", "Venue Details", "Match Allocation"}) {
    ASSERT_TRUE(seen.count(title)) << title;
    EXPECT_GE(seen[title], 1) << title << ": no pop-up over it";
  }
}

// The later screens: results, the print screens and their device menu,
// the postcodes and the player lists, each with a pop-up over it.
TEST_F(LastRowTest, TheResultsPrintAndListScreensLeaveTheLastRowFree) {
  // A pop-up stands over the screen.
  const auto popup_count_check = [this] {
    term.then([] { EXPECT_GE(window_depth(), 1) << test::screen_dump(); });
  };
  const auto menu = [this](int right, int down) {
    term.key(key::Home);
    for (int i = 0; i < right; ++i) term.key(key::Right);
    for (int i = 0; i < down; ++i) term.key(key::Down);
    term.key(key::Enter);
  };
  // Tournament 1 current.
  menu(0, 0);
  term.type("1\r").key(key::Esc).key(key::Esc);
  // Match results: the event list, then a drawn event's matches.
  menu(0, 6);
  term.key(key::F2).key(key::Enter).key(key::F2);
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // Print Event Data: the women's doubles, the device menu of its results.
  menu(1, 2);
  term.type("4\r");
  for (int i = 0; i < 6; ++i) term.key(key::Down);
  term.key(key::Enter).key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // Score sheets: day 1, the venue list.
  menu(1, 4);
  term.type("1\r").key(key::F2).key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // Advice labels: the device menu of the whole range.
  menu(1, 3);
  term.key(key::Enter).key(key::Enter).key(key::Enter);
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // Postcodes: the locality lookup.
  menu(1, 5);
  term.key(key::F2).key(key::Esc).key(key::Esc).key(key::Esc);
  // Player/Mailing List: a query that does not parse.
  menu(1, 0);
  term.type("SELECT NOSUCH = 1\r").key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // View Draw of the Compass draw and of the groups: the find question, a
  // player's matches, the message of a name not found.
  menu(1, 1);
  term.type("1\r");
  for (int i = 0; i < 9; ++i) term.key(key::Down);
  term.key(key::Enter).key(key::End).key(key::Tab).type("F").type("A").key(key::Enter);
  term.key(key::F3).key(key::Enter).key(key::Esc).type("F").type("ZZZ").key(key::Enter);
  term.key(key::Esc).key(key::Esc).key(key::Esc).type("6\r");
  for (int i = 0; i < 9; ++i) term.key(key::Down);
  term.key(key::Enter).key(key::Down).key(key::F3).key(key::Esc);
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  // Order of Play: the day's table, a player's matches, the device menu.
  menu(0, 7);
  term.key(key::Enter).key(key::Enter).key(key::F3);
  popup_count_check();
  term.key(key::Enter);
  popup_count_check();
  term.key(key::Esc).type("P");
  popup_count_check();
  term.key(key::Esc).key(key::Esc).key(key::Esc).key(key::Esc);
  term.key(key::End).key(key::Enter);
  EXPECT_EQ(run_kv(), 0);

  EXPECT_EQ(faults, 0);
  for (const char* title : {"Match Results", "Print Event Data", "Score Sheets", "Advice Labels",
                            "Post Codes", "Player Listing", "View Draw", "Order of Play"}) {
    ASSERT_TRUE(seen.count(title)) << title;
    // The query's error is marked in its line, not in a pop-up.
    if (std::string(title) != "Player Listing") {
      EXPECT_GE(seen[title], 1) << title;
    }
  }
}

// Random keys on every screen reach pop-ups no script thought of.
TEST_F(LastRowTest, RandomKeysNeverUseTheLastRow) {
  std::mt19937 gen(20261223);
  long sent = 0;
  constexpr long kKeys = 6000;
  static const int keys[] = {key::Enter,   key::Enter,    key::Esc,   key::Tab,  key::Down,
                             key::Up,      key::F1,       key::F2,    key::F2,   key::F3,
                             key::Home,    key::PgUp,     key::Right, key::Left, key::PgDn,
                             key::CtrlF10, key::CtrlHome, '1',        '2',       'a',
                             'y',          'n',           'S',        'M',       '!'};
  term.refill = [&](HeadlessTerminal& t) {
    if (sent++ >= kKeys) return false;
    t.key(keys[std::uniform_int_distribution<size_t>(0, std::size(keys) - 1)(gen)]);
    return true;
  };
  while (sent < kKeys) ASSERT_EQ(run_kv(), 0);
  EXPECT_GE(seen.size(), 4u);
}

}  // namespace
}  // namespace kv
