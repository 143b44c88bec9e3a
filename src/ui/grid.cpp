// The grid editor: row text with its bracket or group figure, and the
// editing loop.

#include "ui/grid.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "data/bytes.h"
#include "data/home_state.h"
#include "data/player_file.h"
#include "data/tourn_file.h"
#include "platform/keys.h"
#include "ui/field.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {

// The keys of the draw editor, for its help.
const LoopKey kGridKeys[] = {
    {key::Enter, "pick the entry up; on another row: exchange the two"},
    {key::Up, "row above (Down: below; Page Up, Page Down: a page)"},
    {key::F1, "the player's details"},
    {key::Esc, "put the entry down, or leave (Save or Abandon)"},
    {key::Help, "this help (Esc then ?)"},
    {},
};

}  // namespace

namespace {

// Line characters of the code page.
constexpr char kLine = static_cast<char>(196);           // ─
constexpr char kBar = static_cast<char>(179);            // │
constexpr char kDownCorner = static_cast<char>(191);     // ┐
constexpr char kUpCorner = static_cast<char>(217);       // ┘
constexpr char kJoinFromAbove = static_cast<char>(193);  // ┴
constexpr char kJoinFromBelow = static_cast<char>(194);  // ┬
constexpr char kTee = static_cast<char>(180);            // ┤

// Where the group figure of a round robin row starts (0-based).
constexpr int kGroupFigure = 40;

// The frame takes columns 12 to 65. The cursor stands in 13 and the 50 characters of a row run
// from 14 to 63, so these columns and kGridRowWidth must change together.
constexpr int kBoxColumn = 12;
constexpr int kBoxRow = 8;
constexpr int kBoxWidth = 54;
constexpr int kRowColumn = 14;
constexpr int kFirstRow = kBoxRow + 1;
constexpr int kCursorColumn = 13;
// The footer starts at column 14, so "< Line " ends at 20 and the line number fills 21 to 23,
// inside the blanks kFooterFormat leaves for it. Rewording the footer means moving this column.
constexpr int kFooterNumberColumn = 21;
constexpr const char* kFooterFormat = "< Line     of %3u  F1 for Details >";

constexpr std::string_view kCantMoveSeeds = "Can't move seeds";
constexpr std::string_view kResultsExist = "Results already exists";
constexpr std::string_view kSaveQuestion = "Save or Abandon (S/A) ?";
// The answer values below match the zero-based places of S and A in this string, behind the Esc
// character.
constexpr std::string_view kEscSaveAbandon = "\33SA";
constexpr int kAnswerSave = 1;
constexpr int kAnswerAbandon = 2;

constexpr int kCursorBlock = 0;

// "S%2u " with the seed (or four blanks), then state, last and first name.
std::string entry_text(const GridRow& r) {
  // Truncation by snprintf keeps long names inside the buffer; grid_row_text later cuts or fills
  // the text to 50 characters.
  char text[kGridRowWidth * 2] = {};
  int n = r.seed != 0 ? std::snprintf(text, sizeof text, "S%2u ", static_cast<unsigned>(r.seed))
                      : std::snprintf(text, sizeof text, "    ");
  // A row without a player, or whose record is not found, shows just the seed part. The state is
  // padded or cut to three characters so that the last names line up.
  const PlayerRecord* p = r.player > 0 ? player_get(r.player) : nullptr;
  if (p != nullptr && n >= 0 && n < static_cast<int>(sizeof text))
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%-3.3s %s %s",
                  visitor_state(text_of(p->state), text_of(tourn_working().state)).c_str(),
                  p->sname, p->gname);
  return text;
}

// The slot number and the group's corner at the right of a round robin row.
void group_figure(std::string& line, const GridRow& r) {
  char figure[16];
  // Only the last digit of the slot number is shown, so slot 12 appears as 2. That keeps this part
  // three characters wide.
  std::snprintf(figure, sizeof figure, " %u ", static_cast<unsigned>(r.number % 10));
  std::string tail = figure;
  tail += kLine;
  // Each branch must add six characters, a corner or tee and five more. With the digit part and
  // the line character the tail is then 10 long and fills columns 40 to 49 exactly. A slot that is
  // both first and last takes the upper corner with the group number.
  if (r.flags & kGridFirstSlot) {
    std::snprintf(figure, sizeof figure, " G %2u", static_cast<unsigned>(r.group % 100));
    tail += kDownCorner;
    tail += figure;
  } else if (r.flags & kGridLastSlot) {
    tail += kUpCorner;
    tail += "     ";
  } else {
    tail += kTee;
    tail += "     ";
  }
  line.replace(kGroupFigure, tail.size(), tail);
}

// The bracket at the right of a knockout row, written from the last
// position leftwards: bars carrying earlier winners down to their next
// match, the row's corner, then a join for every match the row's line
// meets on its way.
void bracket_figure(std::string& line, const GridRow& r) {
  // The level mask (group) is read from its lowest bit as pos moves left. With group 1010 and
  // number 0001 in binary, the last position gets a bar, the next the corner, then comes a plain
  // line, then a join. Anything further left keeps what grid_row_text put there.
  int pos = kGridRowWidth - 1;
  const uint8_t shape = r.flags & kGridShape;
  // A row with neither half set has no match to lead to, so a star stands in place of the bracket.
  if (shape == 0) {
    line[static_cast<size_t>(pos)] = '*';
    return;
  }
  uint32_t v = r.group;
  uint32_t b = r.number;
  // The test for zero matters: an empty level mask has no set bit to stop at and would fill the
  // row with blanks and bars. Here it simply puts the corner at the last position.
  for (; v != 0 && (v & 1) == 0 && pos >= 0; v >>= 1, b >>= 1)
    line[static_cast<size_t>(pos--)] = (b & 1) ? kBar : ' ';
  if (pos < 0) return;
  const bool upper = shape == kGridUpper;
  line[static_cast<size_t>(pos--)] = upper ? kDownCorner : kUpCorner;
  for (v >>= 1; v != 0 && pos >= 0; v >>= 1)
    line[static_cast<size_t>(pos--)] = (v & 1) ? (upper ? kJoinFromAbove : kJoinFromBelow) : kLine;
}

// Runs the pop-up over the caller's Grid and changes its rows in place; Abandon returns -1 without
// exchanging anything back. Between keys, cur_ lies from top_ to top_ + visible_ - 1. Colours and
// footer number are refreshed by paint_current before each key, so the other methods only redraw
// row text and clear the old bar.
class GridEditor {
 public:
  // The members are initialised in the order they are declared: visible_ needs count_, and box_
  // needs visible_, so the declarations must keep that order. Twelve visible rows give a box 14
  // high, two of them for the frame.
  GridEditor(Grid& grid, GridDetails details)
      : grid_(grid),
        details_(details),
        count_(static_cast<int>(grid.rows.size())),
        visible_(std::min(count_, kGridVisibleRows)),
        box_{kBoxColumn, kBoxRow, kBoxWidth, static_cast<uint8_t>((visible_ + 2) | kFrame)} {}

  int run() {
    // An empty grid is turned away before a window is pushed, so neither early return has anything
    // to pop.
    if (count_ == 0 || push_window(box_) == 0) return -1;
    const int old_shape = set_cursor_shape(kCursorBlock);
    draw_box(box_, palette().fields);
    draw_frame(box_);
    char footer[48];
    std::snprintf(footer, sizeof footer, kFooterFormat, static_cast<unsigned>(count_));
    // The footer is written over the bottom line of the frame and therefore has to follow
    // draw_frame.
    put_text(kRowColumn, box_.row + box_.height() - 1, footer);
    draw_page();
    const int result = edit();
    set_cursor_shape(old_shape);
    pop_window();
    return result;
  }

 private:
  int screen_row(int index) const { return kFirstRow + index - top_; }
  bool holding() const { return grid_.held >= 0; }

  // Rows outside the page are skipped. The preview is asked for only on the cursor row, which is
  // how the entry in hand seems to travel with the cursor.
  void draw_row(int index) {
    if (index < top_ || index >= top_ + visible_) return;
    draw_grid_row(grid_, kRowColumn, screen_row(index), index, holding() && index == cur_);
  }

  void draw_page() {
    for (int i = top_; i < top_ + visible_; ++i) {
      draw_row(i);
      fill_attr(kRowColumn, screen_row(i), kGridRowWidth, palette().fields);
    }
  }

  void paint_current() {
    const int row = screen_row(cur_);
    fill_attr(kRowColumn, row, kGridRowWidth, holding() ? palette().csrbar : palette().browse);
    char number[8];
    std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(cur_ + 1));
    put_text(kFooterNumberColumn, box_.row + box_.height() - 1, number);
    set_cursor(kCursorColumn, row);
  }

  // Moves the current row, scrolling the page so that it stays visible.
  void move_to(int target) {
    // Clamping lets the page keys pass any target: Page Up from row 3 with 12 visible asks for -9
    // and lands on 0.
    target = std::clamp(target, 0, count_ - 1);
    if (target == cur_) return;
    const int old = cur_;
    int top = top_;
    if (target < top) top = target;
    // Scrolls just far enough: with 12 rows visible from 0, target 12 makes the top row 1.
    if (target >= top + visible_) top = target - visible_ + 1;
    // The old bar is cleared while top_ still has its old value, since screen_row depends on it.
    fill_attr(kRowColumn, screen_row(old), kGridRowWidth, palette().fields);
    cur_ = target;
    if (top != top_) {
      top_ = top;
      draw_page();
    } else if (holding()) {
      // While an entry is held the preview leaves the old row and appears on the new one, so both
      // texts change. This must follow the change of cur_, which draw_row compares with. With
      // nothing held, only the colours move.
      draw_row(old);
      draw_row(cur_);
    }
  }

  // The seed and lock tests apply to picking up as well as to exchanging, so a held row has passed
  // them too. After that, Enter picks up, puts down on the same row, or exchanges with the held
  // row.
  void enter() {
    GridRow& r = grid_.rows[static_cast<size_t>(cur_)];
    if (r.seed != 0) {
      show_message(kCantMoveSeeds);
      return;
    }
    if (r.flags & kGridLocked) {
      show_message(kResultsExist);
      return;
    }
    if (!holding()) {
      r.flags |= kGridHeld;
      grid_.held = cur_;
    } else if (grid_.held == cur_) {
      r.flags &= static_cast<uint8_t>(~kGridHeld);
      grid_.held = -1;
    } else {
      // The held row takes this row's entry, which is now the one in hand.
      GridRow& h = grid_.rows[static_cast<size_t>(grid_.held)];
      // Only the entry moves; source, bracket masks, flags and home_player stay with the row. If
      // row 2 holds A and Enter is pressed on row 5 with B, row 5 gets A and row 2 gets B. B is
      // now in hand and previewed on row 5, and a second Enter there undoes the exchange.
      std::swap(r.player, h.player);
      std::swap(r.partner, h.partner);
      std::swap(r.seed, h.seed);
    }
    draw_row(cur_);
  }

  // Esc while an entry is held: it goes back to its home row.
  void put_back() {
    // Exchanges already made stay. The hold is cleared first so that the redraw shows no preview,
    // and draw_page is needed because move_to does nothing when the cursor is already at home.
    const int home = grid_.held;
    grid_.rows[static_cast<size_t>(home)].flags &= static_cast<uint8_t>(~kGridHeld);
    grid_.held = -1;
    move_to(home);
    draw_page();
  }

  // Compares with home_player, which the caller must have filled in before run_grid. Entries
  // carried back to where they began count as unchanged, and Esc then leaves without a question.
  bool changed() const {
    return std::any_of(grid_.rows.begin(), grid_.rows.end(),
                       [](const GridRow& r) { return r.player != r.home_player; });
  }

  int edit() {
    for (;;) {
      paint_current();
      const int k = get_key();
      // A shut-down unwinds every screen with Esc: nothing is saved.
      if (shutdown_requested()) return -1;
      switch (k) {
        case key::Help:
          show_help(kGridKeys, nullptr);
          break;
        case key::Up:
          move_to(cur_ - 1);
          break;
        case key::Down:
          move_to(cur_ + 1);
          break;
        case key::PgUp:
          move_to(cur_ - visible_);
          break;
        case key::PgDn:
          move_to(cur_ + visible_);
          break;
        case key::Home:
          move_to(0);
          break;
        case key::End:
          move_to(count_ - 1);
          break;
        case key::F1:
          if (details_ != nullptr) {
            const GridRow& r = grid_.rows[static_cast<size_t>(cur_)];
            details_(r.player, r.partner);
          }
          break;
        case key::Enter:
          enter();
          break;
        case key::Esc:
          // Esc works in two steps: the first puts the entry down, and only a further one can
          // leave the editor.
          if (holding()) {
            put_back();
            break;
          }
          if (!changed()) return -1;
          switch (ask(kSaveQuestion, kEscSaveAbandon)) {
            case kAnswerSave:
              return 1;
            case kAnswerAbandon:
              return -1;
            // Any other answer goes back to editing with the exchanges intact.
            default:
              break;
          }
          break;
        default:
          break;
      }
    }
  }

  Grid& grid_;
  GridDetails details_;
  int count_;
  int visible_;
  BoxEntry box_;
  int top_ = 0;
  int cur_ = 0;
};

}  // namespace

std::string grid_row_text(const Grid& grid, int index, bool preview) {
  std::string line;
  const auto count = static_cast<int>(grid.rows.size());
  if (index < 0 || index >= count) return std::string(kGridRowWidth, ' ');
  const GridRow& r = grid.rows[static_cast<size_t>(index)];
  // A held index outside the rows is treated as nothing held.
  const bool held = grid.held >= 0 && grid.held < count;
  // The preview shows the held row's entry in place of the row's own. Without it, the held row is
  // left with no entry and becomes a plain line.
  if (preview && held) {
    line = entry_text(grid.rows[static_cast<size_t>(grid.held)]);
  } else if (!(held && grid.held == index)) {
    line = entry_text(r);
  }
  // Fixes the length at 50, cutting longer text. Both figure functions write over the right end at
  // fixed positions and rely on this length.
  line.resize(kGridRowWidth, kLine);
  if (r.flags & kGridGroup) {
    group_figure(line, r);
  } else {
    bracket_figure(line, r);
  }
  return line;
}

void draw_grid_row(const Grid& grid, int column, int row, int index, bool preview) {
  put_text(column, row, grid_row_text(grid, index, preview));
}

int run_grid(Grid& grid, GridDetails details) {
  return GridEditor(grid, details).run();
}

}  // namespace kv
