/*
 * Drives the grid editor with a scripted keyboard and checks what it draws, what it answers and
 * how it leaves the rows. The fixture writes fourteen players to data files in a temporary
 * directory and builds a grid row for each. Keys and checks are queued first, in the order they
 * should happen, and run_grid then works through that queue, so a check sees the screen as the
 * keys before it left it. Tests of grid_row_text need no keys and compare the row text directly.
 */
#include "ui/grid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "platform/keys.h"
#include "ui/form_support.h"
#include "ui/screen.h"

namespace kv {
namespace {

using test::text_at;

// The same byte as the \xC4 in the expected row texts below.
constexpr char kLine = static_cast<char>(196);

// Strips only the right end, so the blank seed and state columns at the left stay in the
// comparison. A row without an entry is all fill and becomes "".
std::string trimmed_line(std::string s) {
  while (!s.empty() && (s.back() == kLine || s.back() == ' ')) s.pop_back();
  return s;
}

// The text shown on screen row r of the grid (0 = the first visible row),
// without the figure at the right.
std::string shown(int r) {
  return trimmed_line(text_at(14, 9 + r, 40));
}

// The F1 callback's calls.
std::vector<std::pair<int, int>> g_details;
void record_details(int player, int partner) {
  g_details.emplace_back(player, partner);
}

class GridTest : public test::FormTest {
 protected:
  // EXPECT rather than ASSERT throughout, because a fatal assertion returns from its function and
  // cannot be used in a constructor.
  GridTest() {
    set_data_dir(dir.str());
    EXPECT_TRUE(data_files_create());
    EXPECT_TRUE(data_files_open());
    for (int i = 1; i <= 14; ++i) {
      PlayerRecord p;
      std::snprintf(p.sname, sizeof p.sname, "PLAYER%02d", i);
      std::strcpy(p.gname, "Ann");
      std::strcpy(p.state, "VIC");
      std::memcpy(p.sex, "F", 1);
      // Numbers must come out as 1 to 14, since the rows below refer to players by number: row i
      // holds player i + 1.
      EXPECT_EQ(player_add(p), i);
    }
    // Two groups of seven; the first entry is seeded, the fourth locked.
    for (int i = 0; i < 14; ++i) {
      GridRow r;
      r.source = i;
      r.player = r.home_player = static_cast<int16_t>(i + 1);
      // Only row 5, PLAYER06, has a partner, so the F1 test can tell a pair (6, 9) from a single
      // entry (1, 0).
      r.partner = static_cast<int16_t>(i == 5 ? 9 : 0);
      r.seed = i == 0 ? 1 : 0;
      // Places count from 1 within a group: row 13 gives 13 % 7 + 1 = 7 in group 13 / 7 + 1 = 2.
      r.number = static_cast<uint32_t>(i % 7 + 1);
      r.group = static_cast<uint32_t>(i / 7 + 1);
      r.flags = kGridGroup;
      if (i % 7 == 0) r.flags |= kGridFirstSlot;
      if (i % 7 == 6) r.flags |= kGridLastSlot;
      if (i == 3) r.flags |= kGridLocked;
      grid.rows.push_back(r);
    }
    // The list is global and would otherwise carry calls over from an earlier test.
    g_details.clear();
  }
  // Runs before the members are destroyed, so the temporary directory still exists while the
  // program state is reset.
  ~GridTest() override { reset_program_state(); }

  // Queues the check for later, hence the capture by value: the parameter is gone when it runs.
  // Only as many rows as are given are compared, from the top of the page.
  void expect_shown(std::vector<std::string> want) {
    keys.then([want] {
      for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(shown(static_cast<int>(i)), want[i]) << i << "\n" << test::screen_dump();
    });
  }
  // The screen row counts from 0 within the page, the line from 1 within the whole grid: after End
  // they are 11 and 14. Testing columns 14 and 63 covers both ends of the 50-cell row.
  void expect_current(int screen_row, int line, uint8_t colour) {
    keys.then([screen_row, line, colour] {
      EXPECT_EQ(attr_at(14, 9 + screen_row), colour);
      EXPECT_EQ(attr_at(63, 9 + screen_row), colour);
      char number[8];
      std::snprintf(number, sizeof number, "%3d", line);
      EXPECT_EQ(text_at(21, 21, 3), number);
      int col = 0;
      int row = 0;
      get_cursor(col, row);
      EXPECT_EQ(col, 13);
      EXPECT_EQ(row, 9 + screen_row);
    });
  }
  std::vector<int16_t> players() const {
    std::vector<int16_t> out;
    for (const GridRow& r : grid.rows) out.push_back(r.player);
    return out;
  }

  test::TempDir dir;
  Grid grid;
};

TEST_F(GridTest, RowsShowTheEntryAndTheGroupFigure) {
  EXPECT_EQ(grid_row_text(grid, 0, false),
            "S 1 VIC PLAYER01 Ann" + std::string(20, kLine) + " 1 \xC4\xBF G  1");
  EXPECT_EQ(grid_row_text(grid, 1, false),
            "    VIC PLAYER02 Ann" + std::string(20, kLine) + " 2 \xC4\xB4     ");
  EXPECT_EQ(grid_row_text(grid, 13, false),
            "    VIC PLAYER14 Ann" + std::string(20, kLine) + " 7 \xC4\xD9     ");
  // A player that cannot be read shows no name.
  grid.rows[2].player = 99;
  // Four blanks and 36 fill characters keep the 40-cell width, so the figure stays in its column.
  EXPECT_EQ(grid_row_text(grid, 2, false), "    " + std::string(36, kLine) + " 3 \xC4\xB4     ");
  // The held row shows no entry; a preview shows the held entry.
  grid.held = 1;
  EXPECT_EQ(grid_row_text(grid, 1, false), std::string(40, kLine) + " 2 \xC4\xB4     ");
  // The preview borrows only the entry from row 1; the place number 7 and the closing corner
  // remain those of row 13.
  EXPECT_EQ(grid_row_text(grid, 13, true),
            "    VIC PLAYER02 Ann" + std::string(20, kLine) + " 7 \xC4\xD9     ");
}

TEST_F(GridTest, APlayerOfTheTournamentsOwnStateShowsNoState) {
  TournamentRecord t;
  t.number = 1;
  std::strcpy(t.state, "VIC");
  ASSERT_EQ(tourn_add(t), 1);
  ASSERT_TRUE(tourn_make_current(*tourn_get(1)));
  // All the players start in VIC, so one is moved to NSW to show that only a state equal to the
  // tournament's is blanked.
  PlayerRecord visitor = *player_get(2);
  std::strcpy(visitor.state, "NSW");
  ASSERT_EQ(player_update(visitor), 2);
  EXPECT_EQ(grid_row_text(grid, 0, false),
            "S 1     PLAYER01 Ann" + std::string(20, kLine) + " 1 \xC4\xBF G  1");
  EXPECT_EQ(grid_row_text(grid, 1, false),
            "    NSW PLAYER02 Ann" + std::string(20, kLine) + " 2 \xC4\xB4     ");
}

TEST_F(GridTest, TwelveRowsShowAndThePageScrollsWithTheCurrentRow) {
  keys.then([] {
    EXPECT_EQ(window_depth(), 1);
    EXPECT_EQ(char_at(12, 8), 201);  // a double frame, 54 wide, 12 rows inside
    EXPECT_EQ(char_at(65, 8), 187);
    EXPECT_EQ(char_at(12, 21), 200);
    EXPECT_EQ(text_at(14, 21, 35), "< Line   1 of  14  F1 for Details >");
    EXPECT_EQ(attr_at(40, 15), palette().fields);
  });
  expect_shown({"S 1 VIC PLAYER01 Ann", "    VIC PLAYER02 Ann"});
  expect_current(0, 1, palette().browse);
  keys.key(key::Down).key(key::Down);
  expect_current(2, 3, palette().browse);
  keys.then([] { EXPECT_EQ(attr_at(14, 9), palette().fields); });
  // With 14 rows and 12 visible, the last page starts at index 14 - 12 = 2, which is PLAYER03.
  keys.key(key::End);
  expect_current(11, 14, palette().browse);
  expect_shown({"    VIC PLAYER03 Ann"});  // the page starts two rows on
  keys.key(key::PgUp);
  expect_current(0, 2, palette().browse);  // above the page: the first visible row
  expect_shown({"    VIC PLAYER02 Ann"});
  keys.key(key::PgDn);
  expect_current(11, 14, palette().browse);
  keys.key(key::Up).key(key::Home).key(key::Up);
  expect_current(0, 1, palette().browse);
  expect_shown({"S 1 VIC PLAYER01 Ann"});
  keys.key(key::F1).then([] { EXPECT_EQ(g_details.size(), 1u); });
  keys.key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::Down).key(key::F1);
  keys.key('x').key(key::Esc);  // nothing changed: no question
  EXPECT_EQ(run_grid(grid, record_details), -1);
  EXPECT_EQ(window_depth(), 0);
  EXPECT_TRUE(keys.script_done());
  EXPECT_EQ(g_details, (std::vector<std::pair<int, int>>{{1, 0}, {6, 9}}));
}

TEST_F(GridTest, AnEntryIsCarriedExchangedAndPutDownAtItsHomeRow) {
  keys.key(key::Down).key(key::Enter);  // PLAYER02 picked up
  expect_current(1, 2, palette().csrbar);
  // On its home row the carried entry is drawn in place, so the text looks unchanged and only the
  // colour tells that it is held.
  expect_shown({"S 1 VIC PLAYER01 Ann", "    VIC PLAYER02 Ann"});
  keys.key(key::Down).key(key::Down).key(key::Down);
  // Carried: its home row shows no entry, the current row shows it.
  expect_shown({"S 1 VIC PLAYER01 Ann", "", "    VIC PLAYER03 Ann", "    VIC PLAYER04 Ann",
                "    VIC PLAYER02 Ann"});
  expect_current(4, 5, palette().csrbar);
  keys.key(key::Enter);
  // Exchanged: the displaced PLAYER05 is now the one held.
  expect_shown({"S 1 VIC PLAYER01 Ann", "", "    VIC PLAYER03 Ann", "    VIC PLAYER04 Ann",
                "    VIC PLAYER05 Ann"});
  keys.key(key::Down);
  // Moving on uncovers PLAYER02, now settled in row 4, while the carried PLAYER05 covers PLAYER06
  // without replacing it.
  expect_shown({"S 1 VIC PLAYER01 Ann", "", "    VIC PLAYER03 Ann", "    VIC PLAYER04 Ann",
                "    VIC PLAYER02 Ann", "    VIC PLAYER05 Ann"});
  // Esc puts it down at its home row, where the first entry stood.
  keys.key(key::Esc);
  expect_current(1, 2, palette().browse);
  expect_shown({"S 1 VIC PLAYER01 Ann", "    VIC PLAYER05 Ann", "    VIC PLAYER03 Ann",
                "    VIC PLAYER04 Ann", "    VIC PLAYER02 Ann", "    VIC PLAYER06 Ann"});
  // With nothing held any more, Esc leaves the editor, and the changed order brings up the
  // question as a second window.
  keys.key(key::Esc).then([] {
    EXPECT_EQ(window_depth(), 2);
    EXPECT_NE(test::row_text(13).find("Save or Abandon (S/A) ?"), std::string::npos);
  });
  keys.key(key::Esc).then([] { EXPECT_EQ(window_depth(), 1); });  // stays in the editor
  keys.key(key::Esc).type("s");
  EXPECT_EQ(run_grid(grid, nullptr), 1);
  EXPECT_EQ(window_depth(), 0);
  // The net effect is a plain swap of players 2 and 5.
  EXPECT_EQ(players(), (std::vector<int16_t>{1, 5, 3, 4, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(grid.held, -1);
  for (const GridRow& r : grid.rows) EXPECT_EQ(r.flags & kGridHeld, 0);
}

TEST_F(GridTest, AbandonAnswersMinusOneAndAnEntryPutBackIsNoChange) {
  // Picked up and put back on its own row: nothing changed, no question.
  keys.key(key::Down).key(key::Enter).key(key::Enter).key(key::Esc);
  EXPECT_EQ(run_grid(grid, nullptr), -1);
  EXPECT_EQ(keys.events.size(), 0u);

  keys.key(key::Down).key(key::Enter).key(key::Down).key(key::Enter).key(key::Esc);
  keys.key(key::Esc).type("a");
  // Abandoning gives the same answer as leaving without a change, so a caller cannot tell the two
  // apart by it.
  EXPECT_EQ(run_grid(grid, nullptr), -1);
  EXPECT_EQ(window_depth(), 0);
}

TEST_F(GridTest, SeedsAndLockedEntriesCannotBePickedUpOrExchanged) {
  keys.key(key::Enter);
  keys.key(key::Down).key(key::Down).key(key::Down).key(key::Enter);
  keys.then([this] {
    EXPECT_EQ(keys.events,
              (std::vector<std::string>{"Can't move seeds", "Results already exists"}));
    // Emptied so that the next comparison sees only the refusals made while an entry is held.
    keys.events.clear();
  });
  expect_current(3, 4, palette().browse);  // nothing held
  // Holding an entry, neither is a target.
  keys.key(key::Up).key(key::Enter).key(key::Down).key(key::Enter).key(key::Home).key(key::Enter);
  keys.then([this] {
    EXPECT_EQ(keys.events,
              (std::vector<std::string>{"Results already exists", "Can't move seeds"}));
  });
  // The carrying colour shows that a refused exchange leaves the entry in hand.
  expect_current(0, 1, palette().csrbar);
  // The first Esc puts PLAYER03 back on its own row; the second leaves without a question because
  // the order is unchanged.
  keys.key(key::Esc).key(key::Esc);
  EXPECT_EQ(run_grid(grid, nullptr), -1);
  EXPECT_EQ(players(), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST_F(GridTest, AGridWithoutRowsOrWithoutRoomForItsPopUpIsNotShown) {
  Grid empty;
  EXPECT_EQ(run_grid(empty, nullptr), -1);
  const BoxEntry box{0, 0, 10, 3};
  ASSERT_NE(push_window(box), 0);
  ASSERT_NE(push_window(box), 0);
  ASSERT_NE(push_window(box), 0);
  EXPECT_EQ(run_grid(grid, nullptr), -1);
  // The refused call neither closed one of the three windows already open nor left one of its own.
  EXPECT_EQ(window_depth(), 3);
  pop_window();
  pop_window();
  pop_window();
  EXPECT_TRUE(keys.script_done());
}

}  // namespace
}  // namespace kv
