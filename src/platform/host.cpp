/*
 * Keeps the one Host that set_host replaces, and derives a tick count and a timer value from its
 * clock, which must be set first; the ScreenImage helpers use none of it.
 */
#include "platform/host.h"

#include <utility>

namespace kv {

namespace {
Host g_host;
}

Host& host() {
  return g_host;
}
void set_host(const Host& h) {
  g_host = h;
}

// Cells outside the old image get `fill`; cols and rows change last because at() still reads the
// old layout.
void ScreenImage::resize(int new_cols, int new_rows, Cell fill) {
  if (new_cols == cols && new_rows == rows) return;
  std::vector<Cell> next(size_t(new_cols) * size_t(new_rows), fill);
  for (int r = 0; r < rows && r < new_rows; ++r)
    for (int c = 0; c < cols && c < new_cols; ++c)
      next[size_t(r) * size_t(new_cols) + size_t(c)] = at(c, r);
  cells = std::move(next);
  cols = new_cols;
  rows = new_rows;
}

int first_shown_row(const ScreenImage& image, int rows) {
  if (rows >= image.rows || rows <= 0) return 0;
  int lowest = -1;
  if (image.cursor_shape != 2 && image.cursor_row < image.rows) lowest = image.cursor_row;
  // Setting lowest to r also ends this loop: with 50 image rows, 25 shown and content last on row
  // 30, the result is 6.
  for (int r = image.rows - 1; r >= rows && r > lowest; --r) {
    for (int c = 0; c < image.cols; ++c) {
      const uint8_t ch = image.at(c, r).ch;
      // Blanks, and the full, upper and lower half blocks of shadows.
      if (ch != 0 && ch != ' ' && ch != 219 && ch != 220 && ch != 223) {
        lowest = r;
        break;
      }
    }
  }
  return lowest >= rows ? lowest - rows + 1 : 0;
}

uint32_t bios_ticks() {
  // 1193180 / 65536 ticks a second, counted from local midnight.
  const int64_t wall = g_host.clock->wall_ms();
  const int64_t local = wall + int64_t{g_host.clock->utc_offset(wall / 1000)} * 1000;
  // The second modulo keeps a negative local time within 0..86399999.
  const int64_t ms_of_day = ((local % 86400000) + 86400000) % 86400000;
  return static_cast<uint32_t>(ms_of_day * 1193180 / 65536 / 1000);
}

int timer_counter() {
  const int64_t us = g_host.clock->monotonic_ms() * 1000;
  const int64_t count = us * 1193180 / 1000000;
  // Counts down: 1 ms gives count 1193, hence 64342, masked to 31574.
  return static_cast<int>((65535 - (count & 0xFFFF)) & 0x7FFF);
}

}  // namespace kv
