#include "ui/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/sysinfo.h"
#include "ui/message.h"
#include "ui/palette.h"

namespace kv {

namespace {

constexpr int kMaxWindows = 3;
// A box covering the whole 80x25 screen saves 81 x 26 cells of 2 bytes, 4212 bytes with its
// shadow, so three of them take 12636 and fit.
constexpr size_t kSaveBufferSize = 16384;

struct SavedWindow {
  int col = 0, row = 0, w = 0, h = 0;  // area saved, shadow included
  size_t offset = 0;                   // where its copy starts in the buffer
  int shape = 0;
  int cursor_col = 0, cursor_row = 0;
};

// A TerminalScreen or ClassicScreen living: the screen's size it keeps and,
// for a terminal-sized one, what follows a resize.
struct SizeScope {
  bool terminal = false;
  int base_depth = 0;  // the pop-ups open when it began
  std::function<void()> redraw;
  int cols = kScreenCols;       // the size the screen was laid out for
  int rows = kMinTerminalRows;  // (the terminal's rows, at least 24)
};

struct ScreenState {
  ScreenImage image;
  std::vector<SizeScope> scopes;  // innermost last
  bool mono = false;
  uint8_t border = 0;
  std::vector<uint8_t> save_buffer;
  SavedWindow windows[kMaxWindows];
  int depth = 0;
  size_t used = 0;
  char title[81] = {};
  bool has_tournament = false;
  int pending_key = 0;
  uint32_t work_seconds = 0;
  uint16_t work_fraction = 0;
  uint32_t last_ticks = 0;
  bool ticks_started = false;
  uint8_t options = 0;
  bool shutdown = false;
  int shutdown_escapes = 0;
  bool in_stack_check = false;
  int unshifted = 0;                                // > 0 while the header and clock are drawn
  std::vector<std::function<void()>> after_resize;  // innermost last
};

ScreenState g;

bool on_screen(int col, int row) {
  return col >= 0 && col < g.image.cols && row >= 0 && row < g.image.rows;
}

Cell* cell(int col, int row) {
  return on_screen(col, row) ? &g.image.at(col, row) : nullptr;
}

// Where an 80 x 25 pop-up stands on a terminal-sized screen: centred on it.
// A pop-up is laid out for the 80 x 25 screen; at `depth` pop-ups open over
// a terminal-sized screen its cells move by this much (none at 80 x 24).
struct Shift {
  int cols = 0, rows = 0;
};
Shift popup_shift_at(int depth) {
  if (g.unshifted > 0 || g.scopes.empty() || !g.scopes.back().terminal) return {};
  const SizeScope& s = g.scopes.back();
  if (depth <= s.base_depth) return {};
  return {std::max(0, (s.cols - kScreenCols) / 2), std::max(0, (s.rows - kMinTerminalRows) / 2)};
}

// A cell addressed by a writer or reader of the public interface.
Cell* placed_cell(int col, int row) {
  const Shift d = popup_shift_at(g.depth);
  return cell(col + d.cols, row + d.rows);
}

// The size a terminal-sized screen takes now.
SizeScope terminal_size_now() {
  SizeScope s;
  const TerminalSize t = host().terminal ? host().terminal->size() : TerminalSize{};
  s.cols = std::clamp(t.cols, kScreenCols, kMaxScreenCols);
  s.rows = std::clamp(t.rows, kMinTerminalRows, kMaxScreenRows);
  return s;
}

// Gives the image the size of the innermost scope (80 x 25 without one).
void apply_scope_size() {
  int cols = kScreenCols, rows = kMinTerminalRows;
  if (!g.scopes.empty()) {
    cols = g.scopes.back().cols;
    rows = g.scopes.back().rows;
  }
  g.image.resize(cols, std::max(rows, kScreenRows), Cell{' ', 0x07});
}

// The terminal-sized screen that a resize of the terminal would change now:
// the innermost scope, when no pop-up is open over it.
SizeScope* resizable_scope() {
  if (g.scopes.empty() || !g.scopes.back().terminal) return nullptr;
  SizeScope& s = g.scopes.back();
  if (s.base_depth != g.depth) return nullptr;
  const SizeScope now = terminal_size_now();
  return now.cols != s.cols || now.rows != s.rows ? &s : nullptr;
}

// Makes the screen the terminal's new size and has it redrawn; false when
// nothing changed.
bool follow_terminal_size() {
  SizeScope* s = resizable_scope();
  if (s == nullptr) return false;
  const SizeScope now = terminal_size_now();
  s->cols = now.cols;
  s->rows = now.rows;
  apply_scope_size();
  if (g.image.cursor_row >= g.image.rows) g.image.cursor_row = g.image.rows;
  const std::function<void()> redraw = s->redraw;
  if (redraw) redraw();
  // What is being typed stands over the stored value the screen drew.
  if (!g.after_resize.empty() && g.after_resize.back()) {
    const std::function<void()> again = g.after_resize.back();
    again();
  }
  return true;
}

}  // namespace

int screen_cols() {
  return g.image.cols;
}

int screen_rows() {
  return g.image.rows;
}

int screen_rows_shown() {
  if (!g.scopes.empty() && g.scopes.back().terminal) return g.scopes.back().rows;
  return kMinTerminalRows;
}

TerminalScreen::TerminalScreen(std::function<void()> redraw) {
  SizeScope s = terminal_size_now();
  s.terminal = true;
  s.base_depth = g.depth;
  s.redraw = std::move(redraw);
  g.scopes.push_back(std::move(s));
  apply_scope_size();
}

TerminalScreen::~TerminalScreen() {
  if (!g.scopes.empty()) g.scopes.pop_back();
  apply_scope_size();
}

ResizeRedraw::ResizeRedraw(std::function<void()> draw) {
  g.after_resize.push_back(std::move(draw));
}

ResizeRedraw::~ResizeRedraw() {
  if (!g.after_resize.empty()) g.after_resize.pop_back();
}

ClassicScreen::ClassicScreen() {
  SizeScope s;
  s.base_depth = g.depth;
  g.scopes.push_back(std::move(s));
  apply_scope_size();
}

ClassicScreen::~ClassicScreen() {
  if (!g.scopes.empty()) g.scopes.pop_back();
  apply_scope_size();
}

int screen_start() {
  g.mono = host().terminal && !host().terminal->has_colour();
  g.save_buffer.assign(kSaveBufferSize, 0);
  g.depth = 0;
  g.used = 0;
  g.border = 0;
  g.image = ScreenImage{};
  apply_scope_size();
  for (auto& c : g.image.cells) c = Cell{' ', 0x07};
  g.image.cursor_shape = 0;
  return g.mono ? 7 : 3;
}

// Releases the buffer, after which push_window refuses until screen_start runs again. The screen
// image itself is kept.
void screen_restore() {
  g.save_buffer.clear();
  g.save_buffer.shrink_to_fit();
  g.depth = 0;
  g.used = 0;
}

void screen_present() {
  if (host().terminal) host().terminal->present(g.image);
}

const ScreenImage& screen_image() {
  return g.image;
}

// A shape outside 0 to 2 changes nothing, so such a call only reads the current one.
int set_cursor_shape(int shape) {
  const int old = g.image.cursor_shape;
  if (shape >= 0 && shape <= 2) g.image.cursor_shape = shape;
  return old;
}

void set_cursor(int col, int row) {
  // A row below the screen parks the cursor off it, shifted or not.
  const Shift d = row >= kScreenRows ? Shift{} : popup_shift_at(g.depth);
  g.image.cursor_col = col + d.cols;
  g.image.cursor_row = row + d.rows;
}

void get_cursor(int& col, int& row) {
  const Shift d = popup_shift_at(g.depth);
  col = g.image.cursor_col - d.cols;
  row = g.image.cursor_row - d.rows;
}

void put_char(int col, int row, uint8_t ch) {
  if (Cell* c = placed_cell(col, row)) c->ch = ch;
}

void put_attr(int col, int row, uint8_t attr) {
  if (Cell* c = placed_cell(col, row)) c->attr = attr;
}

void put_cell(int col, int row, uint8_t ch, uint8_t attr) {
  if (Cell* c = placed_cell(col, row)) *c = Cell{ch, attr};
}

void put_text(int col, int row, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    put_char(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]));
}

void put_text_attr(int col, int row, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    put_cell(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

void fill_chars(int col, int row, int count, uint8_t ch) {
  for (int i = 0; i < count; ++i) put_char(col + i, row, ch);
}

void fill_attr(int col, int row, int count, uint8_t attr) {
  for (int i = 0; i < count; ++i) put_attr(col + i, row, attr);
}

void fill_cells(int col, int row, int count, uint8_t ch, uint8_t attr) {
  for (int i = 0; i < count; ++i) put_cell(col + i, row, ch, attr);
}

uint8_t char_at(int col, int row) {
  const Cell* c = placed_cell(col, row);
  return c ? c->ch : 0;
}

uint8_t attr_at(int col, int row) {
  const Cell* c = placed_cell(col, row);
  return c ? c->attr : 0;
}

void clear_screen(uint8_t attr) {
  for (auto& c : g.image.cells) c = Cell{' ', attr};
  const uint8_t border = (attr >> 4) & 0x07;
  if (border != g.border) g.border = border;
  set_cursor(0, g.image.rows);
}

uint8_t border_colour() {
  return g.border;
}

namespace {

void frame_area(const ScreenArea& a) {
  const int x = a.column, y = a.row, w = a.width, h = a.height;
  if (w < 2 || h < 2) return;
  put_char(x, y, 201);
  fill_chars(x + 1, y, w - 2, 205);
  put_char(x + w - 1, y, 187);
  for (int r = y + 1; r <= y + h - 2; ++r) {
    put_char(x, r, 186);
    fill_chars(x + 1, r, w - 2, ' ');
    put_char(x + w - 1, r, 186);
  }
  put_char(x, y + h - 1, 200);
  fill_chars(x + 1, y + h - 1, w - 2, 205);
  put_char(x + w - 1, y + h - 1, 188);
}

void shadow_area(const ScreenArea& a, uint8_t s) {
  const int x = a.column, y = a.row, w = a.width, h = a.height;
  const uint8_t fg = s & 0x0F;
  auto shade = [fg](Cell* c, uint8_t ch) {
    if (!c) return;
    c->ch = ch;
    c->attr = static_cast<uint8_t>((c->attr & 0x70) | fg);
  };
  // Row below the box: upper half blocks, joining a lower half into a full block.
  for (int col = x + 1; col <= x + w; ++col) {
    Cell* c = placed_cell(col, y + h);
    if (!c) continue;
    shade(c, (c->ch == 220 || c->ch == 219) ? 219 : 223);
  }
  // Column right of the box.
  for (int row = y + 1; row <= y + h - 1; ++row) shade(placed_cell(x + w, row), 219);
  if (Cell* c = placed_cell(x + w, y)) shade(c, (c->ch == 223 || c->ch == 219) ? 219 : 220);
}

ScreenArea area_of(const BoxEntry& box) {
  return {box.column, box.row, box.width, box.height()};
}

}  // namespace

void draw_frame(const BoxEntry& box) {
  frame_area(area_of(box));
}

void draw_shadow(const BoxEntry& box, uint8_t s) {
  shadow_area(area_of(box), s);
}

void draw_box(const BoxEntry& box, uint8_t attr) {
  draw_area(area_of(box), attr, box.framed());
}

void draw_area(const ScreenArea& a, uint8_t attr, bool framed) {
  for (int r = a.row; r < a.row + a.height; ++r) fill_cells(a.column, r, a.width, ' ', attr);
  if (framed) frame_area(a);
  shadow_area(a, palette().shadow);
}

int push_window(const BoxEntry& box) {
  if (g.depth >= kMaxWindows || g.save_buffer.empty()) return 0;
  SavedWindow win;
  const Shift d = popup_shift_at(g.depth + 1);
  win.col = box.column + d.cols;
  win.row = box.row + d.rows;
  win.w = box.width + 1;
  win.h = box.height() + 1;
  win.offset = g.used;
  const size_t bytes = static_cast<size_t>(win.w) * static_cast<size_t>(win.h) * 2;
  if (win.offset + bytes > kSaveBufferSize) return 0;
  uint8_t* out = g.save_buffer.data() + win.offset;
  for (int r = 0; r < win.h; ++r) {
    for (int c = 0; c < win.w; ++c) {
      const Cell* src = cell(win.col + c, win.row + r);
      *out++ = src ? src->ch : 0;
      *out++ = src ? src->attr : 0;
    }
  }
  win.cursor_col = g.image.cursor_col;
  win.cursor_row = g.image.cursor_row;
  win.shape = g.image.cursor_shape;
  if (win.shape != 2) set_cursor_shape(2);
  g.used += bytes;
  g.windows[g.depth++] = win;
  return 1;
}

int pop_window() {
  if (g.depth == 0) return 0;
  const SavedWindow win = g.windows[--g.depth];
  if (g.image.cursor_shape != win.shape) set_cursor_shape(win.shape);
  g.image.cursor_col = win.cursor_col;  // saved as it stood on the screen
  g.image.cursor_row = win.cursor_row;
  const uint8_t* in = g.save_buffer.data() + win.offset;
  for (int r = 0; r < win.h; ++r) {
    for (int c = 0; c < win.w; ++c) {
      const uint8_t ch = *in++;
      const uint8_t attr = *in++;
      if (Cell* dst = cell(win.col + c, win.row + r)) *dst = Cell{ch, attr};
    }
  }
  g.used = win.offset;
  return 1;
}

int window_depth() {
  return g.depth;
}

int open_popup(const BoxEntry& box) {
  // The area has to be saved before the first cell of the pop-up is drawn, or closing it would
  // restore the pop-up itself.
  if (!push_window(box)) return 0;
  for (int r = box.row; r < box.row + box.height(); ++r)
    fill_cells(box.column, r, box.width, ' ', palette().errmsg);
  draw_shadow(box, palette().shadow);
  draw_frame(box);
  return 1;
}

int close_popup() {
  return pop_window();
}

// Boxes end at an entry of width 0 and labels at one with a null text. Labels come last because a
// box blanks its area, and they take the box's colours since put_text leaves attributes alone.
void draw_screen(const ScreenLayout& layout) {
  clear_screen(palette().backgnd);
  draw_header();
  if (layout.boxes)
    for (const BoxEntry* b = layout.boxes; b->width != 0; ++b) draw_box(*b, palette().fields);
  if (layout.labels)
    for (const LabelEntry* l = layout.labels; l->text != nullptr; ++l)
      put_text(l->column, l->row, l->text);
}

void set_header_title(std::string_view title, bool has_tournament) {
  // Cuts the title to 80 characters, leaving room for the terminating zero.
  const size_t n = std::min(title.size(), sizeof g.title - 1);
  std::memcpy(g.title, title.data(), n);
  g.title[n] = 0;
  g.has_tournament = has_tournament;
}

namespace {

// The header and its clock stand at the top of the screen, never shifted
// with a pop-up; on a wider screen the band spans its width.
struct Unshifted {
  Unshifted() { ++g.unshifted; }
  ~Unshifted() { --g.unshifted; }
  Unshifted(const Unshifted&) = delete;
  Unshifted& operator=(const Unshifted&) = delete;
};

int header_extra_cols() {
  return std::max(0, g.image.cols - kScreenCols);
}

}  // namespace

void draw_header() {
  const Unshifted unshifted;
  const int extra = header_extra_cols();
  const ScreenArea band{3, 0, 74 + extra, 4};
  for (int r = 0; r < 4; ++r) fill_cells(band.column, r, band.width, ' ', palette().header);
  shadow_area(band, palette().shadow);
  frame_area(ScreenArea{4, 0, 72 + extra, 4});
  fill_chars(19 + extra / 2, 2, 43, ' ');
  const int len = static_cast<int>(std::strlen(g.title));
  put_text((kScreenCols + extra - len) / 2, 2, g.title);
}

void update_clock() {
  if (!host().clock) return;
  const Unshifted unshifted;
  const int extra = header_extra_cols();
  const int64_t wall = host().clock->wall_seconds();
  const int64_t local = wall + host().clock->utc_offset(wall);
  std::time_t t = static_cast<std::time_t>(local);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[33];
  if (std::strftime(text, sizeof text, "%a %d-%b-%y %X", &tm) > 0) put_text(52 + extra, 1, text);
  if (g.has_tournament) {
    char w[32];
    std::snprintf(w, sizeof w, " %02u:%02u:%02u", g.work_seconds / 3600, (g.work_seconds / 60) % 60,
                  g.work_seconds % 60);
    put_text(65 + extra, 2, w);
  }
}

namespace {

// Adds the time since the previous key to the working time. The first call only sets the starting
// point.
void advance_working_time() {
  const uint32_t now = bios_ticks();
  if (!g.ticks_started) {
    g.ticks_started = true;
    g.last_ticks = now;
    return;
  }
  const uint32_t d = now - g.last_ticks;  // wraps at midnight into a huge value
  g.last_ticks = now;
  // Gaps of 3240 ticks, about 178 seconds, or longer are not counted as work, and this also
  // discards the wrapped value at midnight.
  if (d >= 3240) {
    g.work_fraction = 0;
    return;
  }
  // At 65536 ticks to the hour, one tick is 3600/65536 second. 18 ticks from zero give 64800, no
  // full second yet; 18 more give 129600, one second and a remainder of 64064. The largest sum,
  // 3239 ticks with a full fraction, stays far below 32 bits.
  const uint32_t t = d * 3600u + g.work_fraction;
  g.work_fraction = static_cast<uint16_t>(t % 65536);
  g.work_seconds += t / 65536;
}

// Waits for a key while keeping the clock on the screen current.
void wait_with_clock() {
  Terminal* term = host().terminal;
  while (!shutdown_requested() && peek_key() == 0) {
    update_clock();
    screen_present();
    const int64_t ms = host().clock->wall_ms();
    const int timeout = static_cast<int>(1000 - ((ms % 1000) + 1000) % 1000);
    term->wait_key(std::max(timeout, 1));
    if (platform_signal_pending() || term->hung_up()) request_shutdown();
    // A resize the screen follows ends the wait (the screen is redrawn).
    if (resizable_scope() != nullptr) return;
  }
}

}  // namespace

int peek_key() {
  if (g.pending_key) return g.pending_key;
  return host().terminal ? host().terminal->peek_key() : 0;
}

int read_key_raw() {
  if (g.pending_key) {
    const int k = g.pending_key;
    g.pending_key = 0;
    return k;
  }
  Terminal* term = host().terminal;
  // Whatever the program has drawn is on the terminal before it waits: a
  // question put up just before (the critical-error box) is seen.
  if (term->peek_key() == 0) screen_present();
  while (term->peek_key() == 0 && !shutdown_requested()) {
    const TerminalSize size = term->size();
    term->wait_key(1000);
    if (platform_signal_pending() || term->hung_up()) request_shutdown();
    // A resized terminal shows the screen again at once.
    if (!(term->size() == size)) screen_present();
  }
  const int k = term->take_key();
  if (k != 0) advance_working_time();
  return k;
}

int get_key() {
  for (;;) {
    if (shutdown_requested()) {
      // Every screen treats Esc as "leave"; after too many the program stops.
      if (++g.shutdown_escapes > 2000) platform_emergency_exit();
      return key::Esc;
    }
    if ((g.options & kDiagnosticFlag) && !g.in_stack_check) {
      const size_t free_stack = platform_free_stack();
      if (free_stack < 1000) {
        g.in_stack_check = true;
        message_printf("", "Stack low %5u", static_cast<unsigned>(free_stack));
        g.in_stack_check = false;
      }
    }
    if (follow_terminal_size()) continue;
    if (peek_key() == 0) wait_with_clock();
    if (shutdown_requested() && peek_key() == 0) continue;
    if (peek_key() == 0) continue;  // the terminal was resized
    const int k = read_key_raw();
    if (k == 0) continue;
    if (k == key::F10 && (g.options & kDiagnosticFlag)) {
      message_printf("", "Stack=%u  Mem %lu", static_cast<unsigned>(platform_free_stack()),
                     static_cast<unsigned long>(platform_free_memory()));
      continue;
    }
    return k;
  }
}

// Holds a single key: returns -1 and keeps the earlier one if the slot is taken.
int push_key(int k) {
  if (g.pending_key) return -1;
  g.pending_key = k;
  return k;
}

void flush_keys() {
  g.pending_key = 0;
  if (Terminal* term = host().terminal)
    while (term->peek_key() != 0) term->take_key();
}

void beep(int ms) {
  if (host().terminal) host().terminal->bell();
  if (host().clock) host().clock->sleep_ms(ms);
}

int read_timer_counter() {
  return timer_counter();
}

uint32_t working_seconds() {
  return g.work_seconds;
}
void set_working_seconds(uint32_t s) {
  g.work_seconds = s;
}

uint8_t& option_flags() {
  return g.options;
}

// Only sets a flag, which stays set until screen_reset; the waiting loops and get_key act on it.
void request_shutdown() {
  g.shutdown = true;
}
bool shutdown_requested() {
  return g.shutdown;
}

void screen_reset() {
  g = ScreenState{};
  message_reset();
}

}  // namespace kv
