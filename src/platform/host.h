// The host services the program needs: a terminal to present the cell screen
// and read keys, a clock, and a source of random numbers. Everything outside
// platform/ reaches the host only through these interfaces, so tests can put a
// headless terminal and a virtual clock in their place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The cell screen every screen is laid out on: 80 x 25. The screens that
// show a whole draw or a day's courts take the terminal's size instead
// (never less than this).
constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenCols * kScreenRows;
// The fewest terminal rows kv works in: the last row of the cell screen
// holds only background and shadows, so a 24-row terminal loses nothing.
constexpr int kMinTerminalRows = 24;
// The largest cell screen kept; a larger terminal shows it at its top left.
constexpr int kMaxScreenCols = 512;
constexpr int kMaxScreenRows = 256;

// One cell of the text screen: a code page 437 character and an attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The cells row by row; a cursor on a row at or below `rows` is parked off
// the screen.
struct ScreenImage {
  int cols = kScreenCols;
  int rows = kScreenRows;
  std::vector<Cell> cells = std::vector<Cell>(kScreenCells);
  int cursor_col = 0;
  int cursor_row = 0;
  int cursor_shape = 0;  // 0 block, 1 underline, 2 hidden

  const Cell& at(int col, int row) const { return cells[size_t(row) * size_t(cols) + size_t(col)]; }
  Cell& at(int col, int row) { return cells[size_t(row) * size_t(cols) + size_t(col)]; }
  // Makes the image cols x rows: the cells both sizes share keep their
  // contents, the others are `fill`.
  void resize(int new_cols, int new_rows, Cell fill);
};

// The first row of the cell screen that a terminal of `rows` rows shows:
// 0, unless the cursor or anything but blanks and shadows stands on a row
// below what fits; then the view moves down just far enough to show it.
int first_shown_row(const ScreenImage& image, int rows);

// A terminal's size in character cells.
struct TerminalSize {
  int cols = kScreenCols;
  int rows = kMinTerminalRows;
  bool operator==(const TerminalSize&) const = default;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Takes over the terminal; false when it cannot be used.
  virtual bool start() = 0;
  // Gives the terminal back exactly as it was found.
  virtual void stop() = 0;
  // Shows the screen image (only changed cells need be sent).
  virtual void present(const ScreenImage& image) = 0;
  // The key waiting, without taking it; 0 when none.
  virtual int peek_key() = 0;
  // Takes the waiting key; 0 when none.
  virtual int take_key() = 0;
  // Blocks until a key is waiting or timeout_ms passes (time may be virtual).
  virtual void wait_key(int timeout_ms) = 0;
  virtual void bell() = 0;
  // True when no more keys can come (the terminal went away, or a test
  // script ran out): the program then shuts down in order.
  virtual bool hung_up() { return false; }
  // False when the terminal shows no colours (the monochrome set is used).
  virtual bool has_colour() = 0;
  // The terminal's size now. A change (the window was resized) ends a
  // wait_key as a key would.
  virtual TerminalSize size() { return {}; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a steady clock (not wall time).
  virtual int64_t monotonic_ms() = 0;
  // Wall time in milliseconds since 1970 (UTC).
  virtual int64_t wall_ms() = 0;
  int64_t wall_seconds() { return wall_ms() / 1000; }
  // Seconds east of UTC for the local time zone at the given wall time.
  virtual int32_t utc_offset(int64_t wall) = 0;
  // Waits; a virtual clock just advances.
  virtual void sleep_ms(int ms) = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  virtual void seed(uint32_t s) = 0;
  // A value 0..32767, as the standard generator gives.
  virtual int next() = 0;
};

struct Host {
  Terminal* terminal = nullptr;
  Clock* clock = nullptr;
  Random* random = nullptr;
};

Host& host();
void set_host(const Host& h);

// Ticks of the 18.2 Hz timer since local midnight, wrapping at midnight.
uint32_t bios_ticks();
// A fast-changing number 0..32767 (the 1.19 MHz timer counter's low bits).
int timer_counter();

}  // namespace kv
