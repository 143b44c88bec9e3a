#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/keys.h"
#include "support/session.h"
#include "ui/palette.h"

namespace kv {
namespace {

using ScreenTest = test::HeadlessTest;

TEST_F(ScreenTest, FrameUsesDoubleLines) {
  draw_frame(BoxEntry{2, 3, 5, 3 | kFrame});
  EXPECT_EQ(test::text_at(2, 3, 5), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(test::text_at(2, 4, 5), "\xBA   \xBA");
  EXPECT_EQ(test::text_at(2, 5, 5), "\xC8\xCD\xCD\xCD\xBC");
}

TEST_F(ScreenTest, ShadowKeepsBackgroundAndTakesLowBitsAsForeground) {
  fill_attr(0, 6, 80, 0x17);
  draw_shadow(BoxEntry{2, 3, 5, 3}, 0xF8);
  EXPECT_EQ(char_at(7, 3), 220);  // first cell of the right column
  EXPECT_EQ(char_at(7, 4), 219);
  EXPECT_EQ(char_at(7, 5), 219);
  EXPECT_EQ(char_at(3, 6), 223);  // row below
  EXPECT_EQ(char_at(7, 6), 223);
  EXPECT_EQ(char_at(2, 6), ' ');
  EXPECT_EQ(attr_at(3, 6), 0x18);
}

TEST_F(ScreenTest, TouchingShadowsMergeIntoFullBlocks) {
  // The lower box's right-column top cell lands on the upper box's bottom row.
  draw_shadow(BoxEntry{10, 10, 10, 3}, 0x08);  // row 13, columns 11..20 get upper halves
  draw_shadow(BoxEntry{5, 13, 15, 3}, 0x08);   // top of its right column at 20,13
  EXPECT_EQ(char_at(20, 13), 219);
  // And the other way: an upper half meeting an existing lower half.
  draw_shadow(BoxEntry{30, 10, 5, 3}, 0x08);  // lower half at 35,10
  draw_shadow(BoxEntry{31, 7, 5, 3}, 0x08);   // row below reaches 32..36 on row 10
  EXPECT_EQ(char_at(35, 10), 219);
  EXPECT_EQ(char_at(34, 10), 223);
  // A full block stays full under either kind of half block.
  put_char(45, 13, 219);
  put_char(50, 10, 219);
  draw_shadow(BoxEntry{44, 10, 6, 3}, 0x08);  // row below reaches 45 on row 13; corner at 50,10
  EXPECT_EQ(char_at(45, 13), 219);
  EXPECT_EQ(char_at(50, 10), 219);
  EXPECT_EQ(char_at(46, 13), 223);
}

TEST_F(ScreenTest, ShadowDropsTheBlinkBitOfTheCellBelow) {
  fill_attr(0, 6, 80, 0x97);  // blinking, background 1
  draw_shadow(BoxEntry{2, 3, 5, 3}, 0x08);
  EXPECT_EQ(attr_at(3, 6), 0x18);
}

TEST_F(ScreenTest, ThreePopupsNestAndTheFourthIsRefused) {
  clear_screen(0x17);
  put_text(0, 12, "underneath the pop-ups");
  const ScreenImage before = screen_image();
  const BoxEntry box{10, 10, 30, 5 | kFrame};
  EXPECT_EQ(open_popup(box), 1);
  EXPECT_EQ(open_popup(BoxEntry{12, 11, 30, 5 | kFrame}), 1);
  EXPECT_EQ(open_popup(BoxEntry{14, 12, 30, 5 | kFrame}), 1);
  const ScreenImage three = screen_image();
  EXPECT_EQ(open_popup(BoxEntry{0, 0, 20, 5 | kFrame}), 0);
  EXPECT_TRUE(three.cells == screen_image().cells);
  EXPECT_EQ(close_popup(), 1);
  EXPECT_EQ(close_popup(), 1);
  EXPECT_EQ(close_popup(), 1);
  EXPECT_EQ(close_popup(), 0);
  EXPECT_TRUE(before.cells == screen_image().cells);
}

TEST_F(ScreenTest, PopupThatDoesNotFitTheSaveBufferIsRefused) {
  // 201 x 41 cells of two bytes each need more than the 16384-byte buffer.
  EXPECT_EQ(push_window(BoxEntry{0, 0, 200, 40}), 0);
  EXPECT_EQ(window_depth(), 0);
  // Two areas of 120 x 60 (14400 bytes) fit, a third does not.
  EXPECT_EQ(push_window(BoxEntry{0, 0, 119, 59}), 1);
  EXPECT_EQ(push_window(BoxEntry{0, 0, 30, 10}), 1);
  EXPECT_EQ(push_window(BoxEntry{0, 0, 40, 20}), 0);
  EXPECT_EQ(window_depth(), 2);
}

TEST_F(ScreenTest, PopupSavesAndRestoresCursor) {
  set_cursor(5, 6);
  set_cursor_shape(1);
  ASSERT_EQ(open_popup(BoxEntry{10, 10, 20, 3 | kFrame}), 1);
  EXPECT_EQ(screen_image().cursor_shape, 2);
  set_cursor(40, 11);
  close_popup();
  EXPECT_EQ(screen_image().cursor_shape, 1);
  EXPECT_EQ(screen_image().cursor_col, 5);
  EXPECT_EQ(screen_image().cursor_row, 6);
}

TEST_F(ScreenTest, HeaderCentresTheTitle) {
  set_header_title(std::string(40, 'T'), true);
  draw_header();
  EXPECT_EQ(char_at(19, 2), ' ');
  EXPECT_EQ(char_at(20, 2), 'T');
  EXPECT_EQ(char_at(59, 2), 'T');
  EXPECT_EQ(char_at(4, 0), 201);
  EXPECT_EQ(attr_at(3, 1) & 0xFF, palette().header);
}

TEST_F(ScreenTest, ClockAndWorkingTime) {
  set_header_title("Club Open", true);
  set_working_seconds(3 * 3600 + 25 * 60 + 7);
  update_clock();
  // 01-01-1999 00:00:00 UTC is a Friday.
  EXPECT_EQ(test::text_at(52, 1, 22), "Fri 01-Jan-99 00:00:00");
  EXPECT_EQ(test::text_at(65, 2, 9), " 03:25:07");
}

TEST_F(ScreenTest, KeysAfterLongIdleAddNoWorkingTime) {
  term.key('a');
  for (int i = 0; i < 10; ++i) term.wait(1000).key('a');
  term.wait(200000).key('b');
  set_working_seconds(0);
  get_key();  // starts the tick count
  for (int i = 0; i < 10; ++i) EXPECT_EQ(get_key(), 'a');
  const uint32_t after_ten = working_seconds();
  EXPECT_GE(after_ten, 9u);
  EXPECT_LE(after_ten, 11u);
  EXPECT_EQ(get_key(), 'b');
  EXPECT_EQ(working_seconds(), after_ten);
}

TEST_F(ScreenTest, PushedKeyComesFirstAndOnlyOne) {
  term.type("x");
  EXPECT_EQ(push_key(key::F2), key::F2);
  EXPECT_EQ(push_key(key::F3), -1);
  EXPECT_EQ(peek_key(), key::F2);
  EXPECT_EQ(get_key(), key::F2);
  EXPECT_EQ(get_key(), 'x');
}

TEST_F(ScreenTest, DiagnosticModeTakesF10) {
  term.key(key::F10).key('z').key('q');
  EXPECT_EQ(get_key(), key::F10);  // diagnostic mode off: F10 is a key
  option_flags() |= kDiagnosticFlag;
  term.key(key::F10)
      .then([] { EXPECT_TRUE(test::screen_contains("Stack=")) << test::screen_dump(); })
      .key(' ')
      .key('y');
  EXPECT_EQ(get_key(), 'z');
  EXPECT_EQ(get_key(), 'q');
  // F10 opens the figures, the space closes them, then y arrives.
  EXPECT_EQ(get_key(), 'y');
  EXPECT_FALSE(test::screen_contains("Stack="));
}

TEST_F(ScreenTest, ScriptRunningOutAsksForShutDown) {
  EXPECT_EQ(get_key(), key::Esc);
  EXPECT_TRUE(shutdown_requested());
}

// The screen's size: 80 x 25 whatever the terminal, the terminal's while a
// TerminalScreen lives (never less than 80 x 25), 80 x 25 again inside a
// ClassicScreen and after.
TEST_F(ScreenTest, TheScreenTakesTheTerminalsSizeOnlyWhereAskedTo) {
  struct Case {
    int cols, rows;            // the terminal
    int want_cols, want_rows;  // the terminal-sized screen
    int shown;                 // the rows it lays out on
  };
  const Case cases[] = {
      {80, 24, 80, 25, 24},
      {80, 25, 80, 25, 25},
      {132, 43, 132, 43, 43},
      {100, 24, 100, 25, 24},
      {60, 20, 80, 25, 24},  // too small: the terminal shows a notice
      {2000, 900, kMaxScreenCols, kMaxScreenRows, kMaxScreenRows},
  };
  for (const Case& c : cases) {
    term.set_size(c.cols, c.rows);
    EXPECT_EQ(screen_cols(), 80);
    EXPECT_EQ(screen_rows(), 25);
    EXPECT_EQ(screen_rows_shown(), 24);
    {
      const TerminalScreen screen(nullptr);
      EXPECT_EQ(screen_cols(), c.want_cols) << c.cols << "x" << c.rows;
      EXPECT_EQ(screen_rows(), c.want_rows) << c.cols << "x" << c.rows;
      EXPECT_EQ(screen_rows_shown(), c.shown) << c.cols << "x" << c.rows;
      {
        const ClassicScreen classic;
        EXPECT_EQ(screen_cols(), 80);
        EXPECT_EQ(screen_rows(), 25);
        EXPECT_EQ(screen_rows_shown(), 24);
      }
      EXPECT_EQ(screen_cols(), c.want_cols);
    }
    EXPECT_EQ(screen_cols(), 80);
    EXPECT_EQ(screen_rows(), 25);
  }
}

TEST_F(ScreenTest, CellsBeyondTheClassicScreenAreKeptOnlyOnALargerOne) {
  term.set_size(132, 43);
  clear_screen(0x17);
  put_char(79, 24, 'a');
  put_char(100, 30, 'b');  // off the 80 x 25 screen: dropped
  EXPECT_EQ(char_at(100, 30), 0);
  {
    const TerminalScreen screen(nullptr);
    // What both sizes share stays; the rest is blank in the default colours.
    EXPECT_EQ(char_at(79, 24), 'a');
    EXPECT_EQ(char_at(100, 30), ' ');
    EXPECT_EQ(attr_at(100, 30), 0x07);
    put_char(100, 30, 'b');
    put_char(131, 42, 'c');
    EXPECT_EQ(char_at(100, 30), 'b');
    EXPECT_EQ(char_at(131, 42), 'c');
    put_char(132, 42, 'd');
    EXPECT_EQ(char_at(132, 42), 0);
    // A cleared screen parks the cursor below its last row.
    clear_screen(0x17);
    int col = 0, row = 0;
    get_cursor(col, row);
    EXPECT_EQ(row, 43);
    draw_area({0, 4, 132, 30}, 0x1F, true);
    EXPECT_EQ(char_at(131, 4), 187);
    EXPECT_EQ(char_at(0, 33), 200);
    EXPECT_EQ(char_at(1, 34), 223);  // the shadow under it
  }
  EXPECT_EQ(char_at(100, 30), 0);
  EXPECT_EQ(char_at(79, 24), ' ');
}

// A pop-up laid out for 80 x 25 stands centred on a terminal-sized screen:
// its frame, its shadow, the text written in it, what is read back and the
// cursor move by half the extra columns and rows; the screen under it comes
// back whole when it closes. Nothing moves at 80 x 24 or 80 x 25, nor on a
// ClassicScreen inside, nor on the screen itself under the pop-up level.
TEST_F(ScreenTest, APopUpStandsCentredOnATerminalSizedScreen) {
  struct Case {
    int cols, rows;  // the terminal
    int dx, dy;      // the pop-up's move
  };
  const Case cases[] = {
      {80, 24, 0, 0},   {80, 25, 0, 0}, {132, 43, 26, 9},
      {100, 24, 10, 0}, {60, 20, 0, 0}, {81, 27, 0, 1},
  };
  const auto raw = [](int col, int row) { return screen_image().at(col, row).ch; };
  for (const Case& c : cases) {
    term.set_size(c.cols, c.rows);
    const TerminalScreen screen(nullptr);
    clear_screen(0x17);
    put_char(12, 11, 'u');  // the screen's own cells stay where they are written
    EXPECT_EQ(raw(12, 11), 'u');
    ASSERT_EQ(open_popup(BoxEntry{10, 10, 30, 5 | kFrame}), 1);
    EXPECT_EQ(raw(10 + c.dx, 10 + c.dy), 201) << c.cols << "x" << c.rows;
    EXPECT_EQ(raw(40 + c.dx, 11 + c.dy), 219) << c.cols << "x" << c.rows;  // the shadow
    put_text(12, 12, "pop");
    EXPECT_EQ(raw(12 + c.dx, 12 + c.dy), 'p');
    EXPECT_EQ(char_at(12, 12), 'p');
    set_cursor(15, 12);
    EXPECT_EQ(screen_image().cursor_col, 15 + c.dx);
    EXPECT_EQ(screen_image().cursor_row, 12 + c.dy);
    int col = 0, row = 0;
    get_cursor(col, row);
    EXPECT_EQ(col, 15);
    EXPECT_EQ(row, 12);
    {
      const ClassicScreen classic;
      ASSERT_EQ(open_popup(BoxEntry{2, 2, 10, 3 | kFrame}), 1);
      EXPECT_EQ(raw(2, 2), 201);
      EXPECT_EQ(close_popup(), 1);
    }
    EXPECT_EQ(close_popup(), 1);
    EXPECT_EQ(raw(12, 11), 'u') << c.cols << "x" << c.rows;
    for (int r = 10; r < 16; ++r) {
      for (int x = 10; x < 41; ++x) {
        if (x + c.dx != 12 || r + c.dy != 11) {
          EXPECT_EQ(raw(x + c.dx, r + c.dy), ' ') << x << "," << r;
        }
      }
    }
  }
}

// The header band spans a wider screen, its title centred and the clock at
// its right end; under a pop-up the clock stays in the band.
TEST_F(ScreenTest, TheHeaderBandSpansAWiderScreen) {
  const auto raw = [](int col, int row) { return screen_image().at(col, row).ch; };
  const auto text = [&](int col, int row, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(raw(col + i, row));
    return t;
  };
  for (const int cols : {80, 132}) {
    term.set_size(cols, 43);
    const TerminalScreen screen(nullptr);
    set_header_title("Club", true);
    draw_screen(ScreenLayout{});
    const int extra = cols - 80;
    EXPECT_EQ(raw(4, 0), 201);
    EXPECT_EQ(raw(75 + extra, 0), 187) << cols;
    EXPECT_EQ(raw(76 + extra, 1), ' ') << cols;  // the band's last column
    EXPECT_EQ(raw(77 + extra, 0), 220) << cols;  // its shadow
    EXPECT_EQ(raw(77 + extra, 1), 219) << cols;
    EXPECT_EQ(raw(78 + extra, 1), ' ') << cols;
    EXPECT_EQ(text((cols - 4) / 2, 2, 4), "Club") << cols;
    ASSERT_EQ(open_popup(BoxEntry{10, 10, 30, 5 | kFrame}), 1);
    update_clock();
    EXPECT_EQ(text(52 + extra, 1, 3), "Fri") << cols;
    EXPECT_EQ(text(66 + extra, 2, 8), "00:00:00") << cols;
    EXPECT_EQ(close_popup(), 1);
  }
}

// A resize reaches a terminal-sized screen at its next key wait, with no
// key: the screen takes the new size and is redrawn, then the key typed
// after comes. Under a pop-up the resize waits until the pop-up closes;
// an 80 x 25 screen only shows itself again.
TEST_F(ScreenTest, AResizeRedrawsATerminalSizedScreenWhenNoPopupIsOverIt) {
  std::vector<int> redrawn;  // the width at each redraw
  const TerminalScreen screen([&] {
    redrawn.push_back(screen_cols());
    clear_screen(0x17);
  });
  EXPECT_EQ(screen_cols(), 80);
  term.resize(100, 30).key('a');
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(redrawn, std::vector<int>{100});
  EXPECT_EQ(screen_rows(), 30);
  EXPECT_EQ(term.presented().cols, 100);  // presented at the new size before the key
  ASSERT_EQ(open_popup(BoxEntry{10, 10, 30, 5 | kFrame}), 1);
  term.resize(120, 40).key('b');
  EXPECT_EQ(get_key(), 'b');
  EXPECT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(screen_cols(), 100);
  EXPECT_EQ(close_popup(), 1);
  term.key('c');
  EXPECT_EQ(get_key(), 'c');
  EXPECT_EQ(redrawn, (std::vector<int>{100, 120}));
  {
    const ClassicScreen classic;
    term.resize(90, 30).key('d');
    EXPECT_EQ(get_key(), 'd');
    EXPECT_EQ(screen_cols(), 80);
    EXPECT_EQ(redrawn.size(), 2u);
  }
  // Back on the outer screen, which was laid out for 120 x 40.
  EXPECT_EQ(screen_cols(), 120);
  term.key('e');
  EXPECT_EQ(get_key(), 'e');
  EXPECT_EQ(redrawn, (std::vector<int>{100, 120, 90}));
}

TEST_F(ScreenTest, TimerCounterStaysInRange) {
  for (int i = 0; i < 100; ++i) {
    clock.advance(7);
    const int v = read_timer_counter();
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
  }
}

}  // namespace
}  // namespace kv
