/*
 * Checks which screen row a terminal shows first when it has fewer rows than the 25-row screen.
 * Each case builds an image with one character on the last row and a cursor, then compares the row
 * chosen. Blanks, shadow glyphs and a hidden or parked cursor must not scroll the view.
 */
#include "platform/host.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ShownRows, ATerminalOf24RowsFollowsOnlyWhatUsesTheLastRow) {
  struct Case {
    const char* what;
    int rows;
    uint8_t last_row_char;  // put at column 10 of the last row
    int cursor_row;
    int cursor_shape;
    int first;
  };
  const Case cases[] = {
      {"blank last row", 24, ' ', 12, 1, 0},
      {"shadow glyphs", 24, 223, 12, 1, 0},
      {"full block of a shadow", 24, 219, 12, 1, 0},
      {"lower half block", 24, 220, 12, 1, 0},
      {"text on the last row", 24, 'A', 12, 1, 1},
      {"a line-drawing frame", 24, 205, 12, 1, 1},
      {"cursor on the last row", 24, ' ', 24, 1, 1},
      {"hidden cursor there", 24, ' ', 24, 2, 0},
      {"cursor parked off the screen", 24, ' ', 25, 1, 0},
      {"25 rows show everything", 25, 'A', 24, 1, 0},
      {"a taller terminal", 40, 'A', 24, 0, 0},
      {"22 rows, text on row 24", 22, 'A', 3, 1, 3},
      {"22 rows, cursor on row 23", 22, ' ', 23, 0, 2},
  };
  for (const auto& c : cases) {
    ScreenImage image;
    image.cells[(kScreenRows - 1) * kScreenCols + 10].ch = c.last_row_char;
    image.cursor_row = c.cursor_row;
    image.cursor_shape = c.cursor_shape;
    // Row 24 on a 22-row terminal needs 24 - 22 + 1 = 3; a cursor on row 23 needs 2.
    EXPECT_EQ(first_shown_row(image, c.rows), c.first) << c.what;
  }
}

}  // namespace
}  // namespace kv
