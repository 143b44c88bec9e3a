// The cell screen (80 x 25, or the terminal's size for the screens that
// use it), its pop-up window stack, the header band with its clock, the
// keyboard and the working-time counter.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/host.h"
#include "ui/field.h"

namespace kv {

// Video. screen_start returns 7 for a monochrome terminal, else 3.
int screen_start();
void screen_restore();
// Presents the cells on the terminal now (done before every key wait).
void screen_present();
const ScreenImage& screen_image();

// The size of the cell screen: 80 x 25, or while a TerminalScreen lives
// (and no ClassicScreen inside it) the terminal's, at least 80 x 25.
int screen_cols();
int screen_rows();
// The rows a screen may lay itself out on: 24 of the 80 x 25 screen (a
// 24-row terminal shows no more), all the rows of a terminal-sized one.
int screen_rows_shown();

// While one lives, the cell screen takes the terminal's size, and follows
// it when the terminal is resized: the next key wait with no pop-up open
// over the screen makes the screen the new size and calls `redraw`, which
// lays the screen out again and draws it whole (it must not wait for a
// key). Made larger, the screen keeps the cells it had; the new ones are
// blank in the default colours. Everything else keeps the 80 x 25 screen,
// which the terminal shows at its top left.
class TerminalScreen {
 public:
  explicit TerminalScreen(std::function<void()> redraw);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;
};

// While one lives, a resize that redraws the terminal-sized screen calls
// `draw` after the screen's own redraw: a field being edited draws the text
// typed so far over the stored value the screen shows.
class ResizeRedraw {
 public:
  explicit ResizeRedraw(std::function<void()> draw);
  ~ResizeRedraw();
  ResizeRedraw(const ResizeRedraw&) = delete;
  ResizeRedraw& operator=(const ResizeRedraw&) = delete;
};

// Pop-ups are laid out for the 80 x 25 screen; over a terminal-sized one
// each stands centred on it (its writes, reads and cursor move with it).

// An 80 x 25 screen opened from a terminal-sized one (a match opened from
// the order of play): the screen is 80 x 25 while it lives; afterwards it
// has the outer screen's size again and the outer screen redraws itself.
class ClassicScreen {
 public:
  ClassicScreen();
  ~ClassicScreen();
  ClassicScreen(const ClassicScreen&) = delete;
  ClassicScreen& operator=(const ClassicScreen&) = delete;
};

// Cursor shape 0 block, 1 underline, 2 hidden; returns the previous shape.
int set_cursor_shape(int shape);
// A row below the screen (25 on the 80 x 25 one) parks the cursor off it.
void set_cursor(int col, int row);
void get_cursor(int& col, int& row);

// Cell writers; column and row first. Writes off the screen are dropped.
void put_char(int col, int row, uint8_t ch);
void put_attr(int col, int row, uint8_t attr);
void put_cell(int col, int row, uint8_t ch, uint8_t attr);
void put_text(int col, int row, std::string_view text);
void put_text_attr(int col, int row, std::string_view text, uint8_t attr);
void fill_chars(int col, int row, int count, uint8_t ch);
void fill_attr(int col, int row, int count, uint8_t attr);
void fill_cells(int col, int row, int count, uint8_t ch, uint8_t attr);
uint8_t char_at(int col, int row);
uint8_t attr_at(int col, int row);

void clear_screen(uint8_t attr);
uint8_t border_colour();

void draw_frame(const BoxEntry& box);
void draw_shadow(const BoxEntry& box, uint8_t colour);
void draw_box(const BoxEntry& box, uint8_t attr);
// A box of any size on a terminal-sized screen (a BoxEntry ends at 255
// columns and 63 rows): filled with attr, framed when asked, with its shadow.
struct ScreenArea {
  int column = 0;
  int row = 0;
  int width = 0;
  int height = 0;
};
void draw_area(const ScreenArea& area, uint8_t attr, bool framed);

[[nodiscard]] int push_window(const BoxEntry& box);
int pop_window();
int window_depth();
[[nodiscard]] int open_popup(const BoxEntry& box);
int close_popup();

void draw_screen(const ScreenLayout& layout);
void draw_header();
void update_clock();

// Name shown centred in the header band (the current tournament's title);
// has_tournament switches the working-time display on.
void set_header_title(std::string_view title, bool has_tournament);

// Keyboard. get_key waits with the clock running; read_key_raw takes the
// next key as it comes (no clock, no diagnostic keys). Both present the
// screen before they wait.
int get_key();
int read_key_raw();
int peek_key();
int push_key(int key);
void flush_keys();

void beep(int ms);
int read_timer_counter();

// Working-time counter of the current tournament, in seconds.
uint32_t working_seconds();
void set_working_seconds(uint32_t s);

// Process-wide option flags (bit 2: diagnostic mode of -m).
constexpr uint8_t kDiagnosticFlag = 2;
uint8_t& option_flags();

// Shut-down request (SIGTERM, SIGHUP, end of a test script): get_key then
// answers Esc so every screen unwinds to the main menu, which quits.
void request_shutdown();
bool shutdown_requested();

// Puts the screen module back to its state at start (tests).
void screen_reset();

}  // namespace kv
