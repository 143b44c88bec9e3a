#include "match/order_of_play_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "admin/field_values.h"
#include "admin/pick_lists.h"
#include "admin/player_matches.h"
#include "data/app_error.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "logic/match_texts.h"
#include "logic/order_of_play.h"
#include "match/allocation.h"
#include "match/results_screen.h"
#include "platform/keys.h"
#include "print/list_page.h"
#include "print/order_sheet.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr int kLargestDay = 99;
constexpr std::string_view kAllVenues = "** ALL VENUES **";

// The table: a framed box, the courts' heads on its first line, then rows
// of four lines each.
constexpr BoxEntry kTableBox{0, 7, 80, 15 | kFrame};
constexpr int kHeadRow = 8;
constexpr int kFirstCellRow = 9;
constexpr int kLeft = 1;
constexpr int kTimeWidth = 6;
constexpr int kCellWidth = 18;
constexpr int kCourtsShown = (78 - kTimeWidth) / kCellWidth;  // 4
constexpr int kRowsShown = 3;                                 // of kOrderCellLines lines
constexpr int kHelpRow = 23;
constexpr std::string_view kHelp =
    " F2 venues  \x18\x19\x1b\x1a PgUp PgDn Home End move  Enter match  F3 matches  P print";

char g_day_text[3] = {};
char g_venue_text[3] = {};
char g_weekday[4] = {};
char g_date[9] = {};
char g_venue_name[27] = {};
int g_day = 0;
int g_venue = 0;
int g_chosen = 0;

void show_shown();

void show_venue(int v) {
  g_venue = v;
  if (v == 0) {
    g_venue_text[0] = 0;
    store_text(g_venue_name, kAllVenues);
    return;
  }
  VenueRecord r;
  r.number = static_cast<int16_t>(v);
  store_text(g_venue_text, text_printf("%2d", v));
  store_text(g_venue_name, venue_get(r) != 0 ? stored_text(r.name, sizeof r.name) : "");
}

bool take_day(long n) {
  const PackedDate first = tourn_working().start_date;
  if (n < 1 || n > kLargestDay) {
    show_error(AppError::kFieldInvalid);
    return false;
  }
  if (first == 0) {
    show_error(AppError::kInvalidDate);
    return false;
  }
  g_day = static_cast<int>(n);
  const PackedDate d = add_days(first, g_day - 1);
  store_text(g_day_text, text_printf("%2d", g_day));
  store_text(g_weekday, day_name(d));
  store_text(g_date, date_text(d));
  return true;
}

int day_field(const FieldEntry& e, int) {
  const char* text = edit_text(e);
  if (text == nullptr) return 0;
  if (!take_day(decimal_value(text))) return 0;
  show_shown();
  return 1;
}

int take_venue(long n) {
  if (n > kVenueCount) {
    show_error(AppError::kBadVenueNumber);
    return 0;
  }
  VenueRecord r;
  r.number = static_cast<int16_t>(n);
  if (n != 0 && venue_get(r) == 0) {
    show_venue(g_venue);
    show_shown();
    return 0;
  }
  show_venue(static_cast<int>(n));
  show_shown();
  return 1;
}

int venue_picked() {
  const int n = pick_venue();
  return n != 0 ? take_venue(n) : 0;
}

int venue_text_lookup(const FieldEntry&, const char*) {
  return venue_picked();
}

int venue_field(const FieldEntry& e, int) {
  const char* text = edit_text(e, venue_text_lookup);
  if (text == nullptr) return 0;
  return take_venue(decimal_value(text));
}

int form_lookup(const FieldEntry& e, int) {
  if (e.data != g_venue_text) {
    show_error(AppError::kInvalidKey);
    return 0;
  }
  return venue_picked();
}

// The form ends once a day is there and the venue field accepted.
int field_done(const FieldEntry& e) {
  if (e.data == g_venue_text && g_day != 0) g_chosen = 1;
  return 1;
}

int form_reset() {
  const int held = g_chosen;
  g_chosen = 0;
  return held;
}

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
    kTableBox,
    {0,  0, 0, 0},
};

const ScreenLayout kScreen{kLabels, kBoxes};

const FieldEntry kFields[] = {
    {day_field,   g_day_text,   9,  5, 2, ff::Digits, "The day, 1 for the tournament's first"},
    {venue_field, g_venue_text, 39, 5, 2, ff::Digits, "The venue, empty or 0 for all (F2 lists them)"},
    {nullptr,     nullptr,      0,  0, 0, 0},
};
const FormTableRegistration k_help_kFields("order_of_play kFields", kFields);

const FieldEntry kShown[] = {
    {nullptr, g_weekday,    13, 5, 3,  0},
    {nullptr, g_date,       17, 5, 8,  0},
    {nullptr, g_venue_name, 43, 5, 25, 0},
    {nullptr, nullptr,      0,  0, 0,  0},
};
// clang-format on

void show_shown() {
  show_fields(kShown);
}

void show_all() {
  show_fields(kFields);
  show_shown();
}

void draw_all() {
  draw_screen(kScreen);
  put_text(0, kHelpRow, kHelp);
  show_all();
}

std::string cut(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) s.resize(size_t(width));
  return s;
}

// ---------------------------------------------------------------- the table

class Table {
 public:
  void load() {
    (void)load_play_events(events_);
    const std::vector<PlayEvent> list = events_.list();
    order_ = order_of_play(list, add_days(tourn_working().start_date, g_day - 1), g_venue);
    rows_ = order_rows(order_);
    row_ = std::clamp(row_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
    court_ = std::clamp(court_, 0, std::max(0, static_cast<int>(order_.courts.size()) - 1));
    scroll();
  }
  void draw() const;
  // Runs the table until Esc.
  void run();

 private:
  void scroll() {
    if (row_ < top_) top_ = row_;
    if (row_ >= top_ + kRowsShown) top_ = row_ - kRowsShown + 1;
    top_ = std::clamp(top_, 0, std::max(0, static_cast<int>(rows_.size()) - kRowsShown));
    if (court_ < left_) left_ = court_;
    if (court_ >= left_ + kCourtsShown) left_ = court_ - kCourtsShown + 1;
    left_ =
        std::clamp(left_, 0, std::max(0, static_cast<int>(order_.courts.size()) - kCourtsShown));
  }
  int selected() const {
    if (row_ < 0 || row_ >= static_cast<int>(rows_.size())) return -1;
    return order_cell(order_, rows_[size_t(row_)], court_);
  }

  PlayEvents events_;
  OrderOfPlay order_;
  std::vector<OrderRow> rows_;
  int row_ = 0, court_ = 0, top_ = 0, left_ = 0;
};

void Table::draw() const {
  const uint8_t attr = palette().fields;
  for (int r = kHeadRow; r < kFirstCellRow + kRowsShown * kOrderCellLines; ++r)
    fill_cells(kLeft, r, 78, ' ', attr);
  if (order_.matches.empty()) {
    put_text(kLeft + 1, kHeadRow, "No matches are scheduled for the day");
    return;
  }
  const int courts = static_cast<int>(order_.courts.size());
  put_text(kLeft, kHeadRow, "Time");
  for (int i = 0; i < kCourtsShown && left_ + i < courts; ++i)
    put_text(kLeft + kTimeWidth + i * kCellWidth, kHeadRow,
             cut(order_court_text(order_.courts[size_t(left_ + i)]), kCellWidth - 1));
  for (int j = 0; j < kRowsShown && top_ + j < static_cast<int>(rows_.size()); ++j) {
    const OrderRow& row = rows_[size_t(top_ + j)];
    const int y = kFirstCellRow + j * kOrderCellLines;
    put_text(kLeft, y, order_time_text(order_, row));
    for (int i = 0; i < kCourtsShown && left_ + i < courts; ++i) {
      const int x = kLeft + kTimeWidth + i * kCellWidth;
      const int m = order_cell(order_, row, left_ + i);
      if (m >= 0) {
        const std::vector<std::string> lines = order_cell_lines(order_.matches[size_t(m)]);
        for (int l = 0; l < kOrderCellLines && l < static_cast<int>(lines.size()); ++l)
          put_text(x, y + l, cut(lines[size_t(l)], kCellWidth - 1));
      }
      if (top_ + j == row_ && left_ + i == court_)
        for (int l = 0; l < kOrderCellLines; ++l)
          fill_attr(x, y + l, kCellWidth - 1, palette().csrbar);
    }
  }
  char b[32];
  std::snprintf(b, sizeof b, " %d matches ", static_cast<int>(order_.matches.size()));
  fill_chars(kTableBox.column + 1, kTableBox.row, kTableBox.width - 2, 0xCD);
  put_text(kTableBox.column + 2, kTableBox.row, b);
  if (!order_.clashes.empty()) {
    const int n = static_cast<int>(order_.clashes.size());
    std::snprintf(b, sizeof b, n == 1 ? " %d clash " : " %d clashes ", n);
    put_text(kTableBox.column + kTableBox.width - 2 - static_cast<int>(std::strlen(b)),
             kTableBox.row, b);
  }
}

void Table::run() {
  draw();
  for (;;) {
    const int key = get_key();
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
        row_ -= kRowsShown;
        top_ -= kRowsShown;
        break;
      case key::PgDn:
        row_ += kRowsShown;
        top_ += kRowsShown;
        break;
      case key::Home:
        row_ = court_ = 0;
        break;
      case key::End:
        row_ = rows - 1;
        break;
      case key::Enter: {
        const int m = selected();
        if (m < 0) break;
        const PlayMatch p = order_.matches[size_t(m)];
        open_match_screen(p.event, MatchKey{p.fic, p.number}, p.ready);
        draw_all();
        load();
        break;
      }
      case key::F3: {
        const int m = selected();
        if (m < 0) break;
        const PlayMatch& p = order_.matches[size_t(m)];
        show_side_players_matches(p.side[0], p.side[1]);
        draw_all();
        break;
      }
      case 'P':
      case 'p':
        (void)print_order_of_play(order_, g_day);
        draw_all();
        break;
      default:
        break;
    }
    row_ = std::clamp(row_, 0, std::max(0, rows - 1));
    court_ = std::clamp(court_, 0, std::max(0, static_cast<int>(order_.courts.size()) - 1));
    scroll();
    draw();
  }
}

}  // namespace

void open_match_screen(int event, const MatchKey& k, bool ready) {
  if (ready)
    (void)results_screen_at(event, k);
  else
    (void)allocation_screen_at(event, k);
}

void order_of_play_reset() {
  g_day = 0;
  g_day_text[0] = g_weekday[0] = g_date[0] = 0;
  show_venue(0);
  g_chosen = 0;
}

int order_of_play_screen() {
  if (tourn_current() == 0) {
    show_error(AppError::kNoTournament);
    return 0;
  }
  order_of_play_reset();
  // The first day is offered.
  if (tourn_working().start_date != 0) (void)take_day(1);
  draw_all();
  while (select_form(kFields, &g_chosen, form_reset, form_lookup, field_done) == 1) {
    Table table;
    table.load();
    table.run();
    draw_all();
    g_chosen = 0;
  }
  order_of_play_reset();
  return 1;
}

}  // namespace kv
