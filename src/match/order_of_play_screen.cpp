/*
 * Shows one day's matches at a venue as a grid of courts and times, and lets the user move a bar
 * over it. The screen object asks for day and venue, builds a table for that choice and runs its
 * key loop until Esc, then asks again. Drawing goes through one routine that a resize also calls,
 * so the table pointer it uses must be set only while a table is running. After a match has been
 * opened the events are read again, since its result or allocation may have changed.
 */
#include "match/order_of_play_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/player_matches.h"
#include "data/app_error.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "logic/match_texts.h"
#include "logic/order_of_play.h"
#include "match/allocation.h"
#include "match/day_venue.h"
#include "match/results_screen.h"
#include "platform/keys.h"
#include "print/order_sheet.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// The table: a framed box across the screen under the day and venue, the
// courts' heads on its first line, then rows of four lines each; as many
// courts and rows as the screen has room for (four and three in 80 x 24).
constexpr int kTableTop = 7;
constexpr int kLeft = 1;
constexpr int kTimeWidth = 6;
constexpr int kCellWidth = 18;
constexpr std::string_view kHelp =
    " F2 venues  \x18\x19\x1b\x1a PgUp PgDn Home End move  Enter match  F3 matches  P print";

// clang-format off
const LabelEntry kLabels[] = {
    {6,  1, "Order of Play"},
    {4,  5, "Day"},
    {32, 5, "Venue"},
    {0,  0, nullptr},
};

constexpr BoxEntry kBoxes[] = {
    {9,  5, 2, 1},
    {39, 5, 2, 1},
    {0,  0, 0, 0},
};
// clang-format on

const ScreenLayout kScreen{kLabels, kBoxes};

// Callers pass kCellWidth - 1, which leaves a blank column between neighbouring courts.
std::string cut(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) s.resize(size_t(width));
  return s;
}

// Where the table stands on a screen of the size it has now.
struct TableGeometry {
  ScreenArea box;
  int head_row = 0;
  int first_cell_row = 0;
  int width = 0;  // inside the frame
  int courts_shown = 0;
  int rows_shown = 0;  // of kOrderCellLines lines
  int help_row = 0;

  static TableGeometry now() {
    TableGeometry g;
    const int rows = screen_rows_shown();
    // On 80 x 24 the box is 80 wide and 24 - 2 - 7 = 15 high, so the last screen row is free for
    // the help line.
    g.box = {0, kTableTop, screen_cols(), rows - 2 - kTableTop};
    g.head_row = kTableTop + 1;
    g.first_cell_row = kTableTop + 2;
    g.width = g.box.width - 2;
    // Inside the frame 78 columns remain, and (78 - 6) / 18 gives 4 courts. At least one court is
    // shown, however narrow the screen.
    g.courts_shown = std::max(1, (g.width - kTimeWidth) / kCellWidth);
    // The 3 lines taken off are the two frame lines and the heads: (15 - 3) / 4 gives 3 rows.
    g.rows_shown = std::max(1, (g.box.height - 3) / kOrderCellLines);
    g.help_row = rows - 1;
    return g;
  }
};

// ---------------------------------------------------------------- the table

// The day's table and where the bar stands in it.
class Table {
 public:
  Table(int day, PackedDate date, int venue) : day_(day), date_(date), venue_(venue) {}
  // Builds the table from the stored events in a fixed order: matches, then their rows, then the
  // layout, which needs the new row and court counts to put the bar back inside them.
  void load() {
    (void)load_play_events(events_);
    const std::vector<PlayEvent> list = events_.list();
    order_ = order_of_play(list, date_, venue_);
    rows_ = order_rows(order_);
    lay_out();
  }
  // Fits the table to the screen's size now.
  void lay_out() {
    // The geometry must be fresh before clamp, as a smaller screen may leave the bar outside the
    // part shown.
    at_ = TableGeometry::now();
    clamp();
  }
  void draw() const;
  // Runs the table until Esc; redraw draws the whole screen again.
  void run(const std::function<void()>& redraw);

 private:
  // Puts the bar inside the table first, then scrolls the window just far enough to hold it, then
  // keeps the window from running past the end. With 10 rows, 3 shown, top_ 0 and row_ 5, top_
  // becomes 5 - 3 + 1 = 3. An empty table ends with all four at 0.
  void clamp() {
    row_ = std::clamp(row_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
    court_ = std::clamp(court_, 0, std::max(0, static_cast<int>(order_.courts.size()) - 1));
    if (row_ < top_) top_ = row_;
    if (row_ >= top_ + at_.rows_shown) top_ = row_ - at_.rows_shown + 1;
    top_ = std::clamp(top_, 0, std::max(0, static_cast<int>(rows_.size()) - at_.rows_shown));
    if (court_ < left_) left_ = court_;
    if (court_ >= left_ + at_.courts_shown) left_ = court_ - at_.courts_shown + 1;
    left_ = std::clamp(left_, 0,
                       std::max(0, static_cast<int>(order_.courts.size()) - at_.courts_shown));
  }
  // Index into order_.matches of the match under the bar, negative when the table has no rows or
  // the cell is empty. Callers must test it before indexing.
  int selected() const {
    if (row_ < 0 || row_ >= static_cast<int>(rows_.size())) return -1;
    return order_cell(order_, rows_[size_t(row_)], court_);
  }

  int day_;
  PackedDate date_;
  int venue_;
  PlayEvents events_;
  OrderOfPlay order_;
  std::vector<OrderRow> rows_;
  TableGeometry at_;
  int row_ = 0, court_ = 0, top_ = 0, left_ = 0;
};

void Table::draw() const {
  const uint8_t attr = palette().fields;
  // Blanks the heads and the cell lines first, so that texts from the previous scroll position do
  // not show through.
  for (int r = at_.head_row; r < at_.first_cell_row + at_.rows_shown * kOrderCellLines; ++r)
    fill_cells(kLeft, r, at_.width, ' ', attr);
  if (order_.matches.empty()) {
    put_text(kLeft + 1, at_.head_row, "No matches are scheduled for the day");
    return;
  }
  const int courts = static_cast<int>(order_.courts.size());
  put_text(kLeft, at_.head_row, "Time");
  for (int i = 0; i < at_.courts_shown && left_ + i < courts; ++i)
    put_text(kLeft + kTimeWidth + i * kCellWidth, at_.head_row,
             cut(order_court_text(order_.courts[size_t(left_ + i)]), kCellWidth - 1));
  for (int j = 0; j < at_.rows_shown && top_ + j < static_cast<int>(rows_.size()); ++j) {
    const OrderRow& row = rows_[size_t(top_ + j)];
    const int y = at_.first_cell_row + j * kOrderCellLines;
    put_text(kLeft, y, order_time_text(order_, row));
    for (int i = 0; i < at_.courts_shown && left_ + i < courts; ++i) {
      const int x = kLeft + kTimeWidth + i * kCellWidth;
      const int m = order_cell(order_, row, left_ + i);
      if (m >= 0) {
        const std::vector<std::string> lines = order_cell_lines(order_.matches[size_t(m)]);
        for (int l = 0; l < kOrderCellLines && l < static_cast<int>(lines.size()); ++l)
          put_text(x, y + l, cut(lines[size_t(l)], kCellWidth - 1));
      }
      // Painted after the cell's text and over its full height, so the bar is visible on an empty
      // cell too.
      if (top_ + j == row_ && left_ + i == court_)
        for (int l = 0; l < kOrderCellLines; ++l)
          fill_attr(x, y + l, kCellWidth - 1, palette().csrbar);
    }
  }
  char b[32];
  std::snprintf(b, sizeof b, " %d matches ", static_cast<int>(order_.matches.size()));
  // Lays the frame's top line anew before the counts go on it, so a shorter text leaves nothing of
  // a longer one.
  fill_chars(at_.box.column + 1, at_.box.row, at_.box.width - 2, 0xCD);
  put_text(at_.box.column + 2, at_.box.row, b);
  if (!order_.clashes.empty()) {
    const int n = static_cast<int>(order_.clashes.size());
    std::snprintf(b, sizeof b, n == 1 ? " %d clash " : " %d clashes ", n);
    // Right-aligned, one column short of the corner: \" 2 clashes \" is 11 long, so in an 80-wide
    // box it starts at 80 - 2 - 11 = 67.
    put_text(at_.box.column + at_.box.width - 2 - static_cast<int>(std::strlen(b)), at_.box.row, b);
  }
}

// The movement keys change the position without checking it; the clamp after the switch brings it
// back into range before the table is drawn or the next key uses it.
void Table::run(const std::function<void()>& redraw) {
  draw();
  for (;;) {
    const int key = get_key();
    // Tested before the key is acted on, so a shutdown does not open a match or print.
    if (shutdown_requested()) return;
    const int rows = static_cast<int>(rows_.size());
    switch (key) {
      case key::Esc:
        return;
      case key::Up:
        --row_;
        break;
      case key::Down:
        ++row_;
        break;
      case key::Left:
        --court_;
        break;
      case key::Right:
        ++court_;
        break;
      case key::PgUp:
        // The window moves with the bar, which therefore keeps its line on the screen except near
        // the ends.
        row_ -= at_.rows_shown;
        top_ -= at_.rows_shown;
        break;
      case key::PgDn:
        row_ += at_.rows_shown;
        top_ += at_.rows_shown;
        break;
      case key::Home:
        row_ = court_ = 0;
        break;
      case key::End:
        // This gives -1 for an empty table, which clamp turns into 0.
        row_ = rows - 1;
        break;
      case key::Enter: {
        const int m = selected();
        if (m < 0) break;
        const PlayMatch p = order_.matches[size_t(m)];
        {
          // Match Results and Match Allocation keep their 80 x 25 screen.
          const ClassicScreen classic;
          open_match_screen(p.event, MatchKey{p.fic, p.number}, p.ready);
        }
        // The classic screen has ended with the block above, so the layout here measures the
        // terminal's own size again. The bar keeps its row and court as far as the new table
        // reaches.
        load();
        redraw();
        break;
      }
      case key::F3: {
        const int m = selected();
        if (m < 0) break;
        const PlayMatch& p = order_.matches[size_t(m)];
        show_side_players_matches(p.side[0], p.side[1]);
        redraw();
        break;
      }
      case 'P':
      case 'p':
        (void)print_order_of_play(order_, day_);
        redraw();
        break;
      default:
        break;
    }
    clamp();
    draw();
  }
}

// ---------------------------------------------------------------- the screen

// The screen: the day and the venue, then the day's table, on a screen of
// the terminal's size.
class OrderOfPlayScreen {
 public:
  int run();

 private:
  // Draws the whole screen at its size now (after a resize too).
  void draw_all();

  DayVenueChoice choice_{{9, 5, 13, 17, 39, 5, 43}};
  Table* table_ = nullptr;  // the table while it runs
  // Declared last, so the members its callback draws from are built before it and destroyed after
  // it.
  TerminalScreen screen_{[this] { draw_all(); }};
};

// The frame and fixed texts come first because the table is drawn inside the box. Laying out again
// here is what fits a running table to a resized screen.
void OrderOfPlayScreen::draw_all() {
  const TableGeometry at = TableGeometry::now();
  draw_screen(kScreen);
  draw_area(at.box, palette().fields, true);
  put_text(0, at.help_row, kHelp);
  choice_.show();
  if (table_ != nullptr) {
    table_->lay_out();
    table_->draw();
  }
}

int OrderOfPlayScreen::run() {
  // The first day is offered.
  if (tourn_working().start_date != 0) (void)choice_.take_day(1);
  draw_all();
  while (choice_.select()) {
    // Each choice gets a new table, with the bar back on the first row and court.
    Table table(choice_.day(), choice_.date(), choice_.venue());
    table.load();
    table_ = &table;
    table.run([this] { draw_all(); });
    // The table dies at the end of this pass, so the pointer must be cleared before draw_all looks
    // at it.
    table_ = nullptr;
    draw_all();
  }
  return 1;
}

}  // namespace

void open_match_screen(int event, const MatchKey& k, bool ready) {
  if (ready)
    (void)results_screen_at(event, k);
  else
    (void)allocation_screen_at(event, k);
}

int order_of_play_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  // Built only after the tournament check, so the error appears without switching to the
  // terminal-sized screen.
  OrderOfPlayScreen screen;
  return screen.run();
}

}  // namespace kv
