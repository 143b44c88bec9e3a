#include "platform/real_host.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <ncurses.h>

#include "platform/cp437.h"
#include "platform/key_map.h"
#include "platform/keys.h"

namespace kv {

namespace {

// Kept outside the class because the crash path has no object to ask.
bool g_curses_active = false;

class NcursesTerminal : public Terminal {
 public:
  bool start() override {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    // Only the character set follows the user's locale; the clock keeps
    // its fixed English form.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    if (!initscr()) return false;
    g_curses_active = true;
    raw();
    noecho();
    nonl();
    // The key decoder reads the terminal's sequences itself, so that every
    // family's keys arrive the same whatever TERM says; the terminal's own
    // description adds the sequences of terminals the fixed table lacks.
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    for (int i = 0; i < kKeyCapabilitiesSize; ++i) {
      const char* seq = tigetstr(const_cast<char*>(kKeyCapabilities[i].name));
      if (seq && seq != reinterpret_cast<char*>(-1))
        decoder_.add_sequence(seq, kKeyCapabilities[i].code);
    }
    const char* no_colour = std::getenv("NO_COLOR");
    colour_ = has_colors() && !(no_colour && *no_colour);
    if (colour_) {
      start_color();
      wide_colours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
      static constexpr short kPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
      for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < (wide_colours_ ? 16 : 8); ++fg) {
          const short f = static_cast<short>(kPc[fg & 7] + ((fg & 8) ? 8 : 0));
          const int pair = 1 + fg + (wide_colours_ ? 16 : 8) * bg;
          if (pair < COLOR_PAIRS) init_pair(static_cast<short>(pair), f, kPc[bg]);
        }
      }
    }
    shown_valid_ = false;
    return true;
  }

  void stop() override {
    if (!g_curses_active) return;
    curs_set(1);
    endwin();
    g_curses_active = false;
  }

  void present(const ScreenImage& image) override {
    if (!g_curses_active) return;
    if (too_small()) {
      show_size_notice();
      return;
    }
    // The image stands at the terminal's top left, the rest of the terminal
    // blank. A terminal one row short of the image (24 for the 25 of the
    // cell screen) shows its first rows, or follows a screen that uses the
    // last row; one that has just shrunk under a larger image (laid out
    // again once no pop-up is open) shows its top left.
    const int rows = std::min(LINES, image.rows);
    const int cols = std::min(COLS, image.cols);
    const int top = image.rows - rows <= 1 ? first_shown_row(image, rows) : 0;
    if (top != top_ || LINES != shown_rows_ || COLS != shown_cols_) {
      top_ = top;
      shown_valid_ = false;
    }
    if (!shown_valid_) {
      clearok(stdscr, TRUE);
      shown_rows_ = LINES;
      shown_cols_ = COLS;
      shown_.assign(size_t(LINES) * size_t(COLS), Cell{0, 0xFF});
      shown_valid_ = true;
    }
    const Cell blank{' ', 0x07};
    for (int r = 0; r < LINES; ++r) {
      for (int c = 0; c < COLS; ++c) {
        const Cell& cell = r < rows && c < cols ? image.at(c, r + top) : blank;
        Cell& was = shown_[size_t(r) * size_t(COLS) + size_t(c)];
        if (cell == was) continue;
        was = cell;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        colour_of(cell.attr, attrs, pair);
        put_cell(r, c, cell.ch, attrs, pair);
      }
    }
    const int cursor_row = image.cursor_row - top;
    if (image.cursor_row >= image.rows || image.cursor_shape == 2 || cursor_row < 0 ||
        cursor_row >= rows || image.cursor_col >= cols) {
      curs_set(0);
    } else {
      curs_set(image.cursor_shape == 0 ? 2 : 1);
      move(cursor_row, image.cursor_col);
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  TerminalSize size() override {
    if (!g_curses_active) return {};
    return {COLS, LINES};
  }

  int peek_key() override {
    poll_input(0);
    return keys_.empty() ? 0 : keys_.front();
  }

  int take_key() override {
    poll_input(0);
    if (keys_.empty()) return 0;
    const int k = keys_.front();
    keys_.pop_front();
    return k;
  }

  // Leaves the key in the queue and may return early without one, for instance after a resize, so
  // the caller has to look again.
  void wait_key(int timeout_ms) override {
    if (!keys_.empty()) return;
    poll_input(timeout_ms);
  }

  void bell() override {
    if (g_curses_active) ::beep();
  }
  bool has_colour() override { return colour_; }
  bool hung_up() override { return hung_up_; }

 private:
  // Writes one cell: its Unicode glyph in a UTF-8 locale, else the
  // terminal's line-drawing set or a plain ASCII stand-in.
  void put_cell(int row, int col, uint8_t code, attr_t attrs, short pair) const {
    // Codes 32 to 126 are plain ASCII and take the wide path in any locale. Here single and double
    // line styles fall together: 201 and 218 both become the same corner.
    if (!utf8_ && (code < 32 || code >= 127)) {
      chtype line = 0;
      switch (code) {
        case 201:
        case 218:
        case 213:
        case 214:
          line = ACS_ULCORNER;
          break;
        case 187:
        case 191:
        case 184:
        case 183:
          line = ACS_URCORNER;
          break;
        case 200:
        case 192:
        case 212:
        case 211:
          line = ACS_LLCORNER;
          break;
        case 188:
        case 217:
        case 190:
        case 189:
          line = ACS_LRCORNER;
          break;
        case 205:
        case 196:
          line = ACS_HLINE;
          break;
        case 186:
        case 179:
          line = ACS_VLINE;
          break;
        case 219:
        case 220:
        case 223:
        case 221:
        case 222:
          line = ACS_BLOCK;
          break;
        case 176:
        case 177:
        case 178:
          line = ACS_CKBOARD;
          break;
        default:
          line = code == 0 ? ' ' : '?';
          break;
      }
      mvaddch(row, col, line | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
      return;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(code)), 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &cc);
  }

  static bool too_small() { return LINES < kMinTerminalRows || COLS < kScreenCols; }

  void show_size_notice() {
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "kv needs a terminal of at least %dx%d (this one is %dx%d).",
                  kScreenCols, kMinTerminalRows, COLS, LINES);
    mvaddnstr(0, 0, text, COLS);
    curs_set(0);
    refresh();
    // The notice was drawn without updating shown_, so the next image must be painted in full.
    shown_valid_ = false;
  }

  // Reads what the terminal has sent, waiting up to timeout_ms for it.
  void poll_input(int timeout_ms) {
    if (!g_curses_active) return;
    // Tries curses first, because input it has already buffered would not wake poll. A hang-up is
    // noticed only in this branch, hence only when the caller waits with a positive timeout.
    if (!read_one(0) && timeout_ms > 0) {
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      const int r = ::poll(&pfd, 1, timeout_ms);
      if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // Whatever was typed before the hang-up is still taken.
        if (!read_one(0)) hung_up_ = true;
        return;
      }
      if (r > 0) {
        // Readable but nothing to read, again and again: the terminal is gone.
        if (read_one(0)) {
          // The count starts over here, so it takes 51 further failed reads to report a hang-up.
          empty_reads_ = 0;
        } else if (++empty_reads_ > 50) {
          hung_up_ = true;
        }
      } else if (r < 0 && errno == EINTR) {
        // A resize signal interrupts poll; this read lets curses report it as KEY_RESIZE.
        read_one(0);
      }
    }
    while (read_one(0)) {
    }
  }

  // Returns true when anything was consumed, even if it gave no key, so that the draining loop in
  // poll_input goes on.
  bool read_one(int timeout_ms) {
    timeout(timeout_ms);
    wint_t ch = 0;
    const int r = wget_wch(stdscr, &ch);
    if (r == ERR) return false;
    if (r == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) resized();
      return true;
    }
    decoder_.feed(static_cast<uint32_t>(ch));
    // The rest of a sequence follows at once; a lone Esc waits only briefly.
    while (decoder_.pending()) {
      timeout(kEscWaitMs);
      wint_t next = 0;
      const int n = wget_wch(stdscr, &next);
      if (n == ERR) {
        // The loop ends only when pending() turns false, so expire() has to settle the unfinished
        // sequence.
        decoder_.expire();
      } else if (n == KEY_CODE_YES) {
        if (next == KEY_RESIZE) resized();
      } else {
        decoder_.feed(static_cast<uint32_t>(next));
      }
    }
    // Keys are taken from the decoder even while the terminal is too small, and dropped, so they
    // do not act later on a screen the user could not see.
    while (const int k = decoder_.take())
      if (!too_small()) keys_.push_back(k);
    return true;
  }

  void resized() {
    shown_valid_ = false;
    if (!too_small()) {
      erase();
      refresh();
    }
  }

  void colour_of(uint8_t attr, attr_t& attrs, short& pair) const {
    attrs = A_NORMAL;
    pair = 0;
    // The low four bits are the foreground, the next three the background, the top bit blink: 0x1E
    // is foreground 14 on background 1.
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if (attr & 0x80) attrs |= A_BLINK;
    if (!colour_) {
      // Monochrome: bright foreground bold, a light background reversed.
      if (fg & 8) attrs |= A_BOLD;
      if (bg == 7 || (bg != 0 && fg == 0)) attrs |= A_REVERSE;
      if ((attr & 0x07) == 1 && bg == 0) attrs |= A_UNDERLINE;
      return;
    }
    if (wide_colours_) {
      pair = static_cast<short>(1 + fg + 16 * bg);
    } else {
      pair = static_cast<short>(1 + (fg & 7) + 8 * bg);
      // With eight colours the bright bit cannot select a pair, so bold carries it.
      if (fg & 8) attrs |= A_BOLD;
    }
  }

  KeyDecoder decoder_;
  std::deque<int> keys_;
  std::vector<Cell> shown_;  // what the terminal shows, LINES x COLS
  int shown_rows_ = 0, shown_cols_ = 0;
  bool shown_valid_ = false;
  int top_ = 0;  // the first cell row shown
  bool colour_ = false;
  bool wide_colours_ = false;
  bool hung_up_ = false;
  bool utf8_ = true;
  int empty_reads_ = 0;
};

class SystemClock : public Clock {
 public:
  int64_t monotonic_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  int64_t wall_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  int32_t utc_offset(int64_t wall) override {
    // The argument is taken as seconds, unlike the milliseconds wall_ms returns. The result is
    // seconds east of UTC, 3600 for one hour ahead.
    std::time_t t = static_cast<std::time_t>(wall);
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<int32_t>(tm.tm_gmtoff);
  }
  void sleep_ms(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

class StdRandom : public Random {
 public:
  void seed(uint32_t s) override { gen_.seed(s); }
  // The mask keeps results within 0 to 32767.
  int next() override { return static_cast<int>(gen_() & 0x7FFF); }

 private:
  // Starts from the library's fixed default seed, so the sequence repeats from run to run until
  // seed() is called.
  std::minstd_rand gen_;
};

}  // namespace

RealHost::RealHost()
    : terminal_(std::make_unique<NcursesTerminal>()),
      clock_(std::make_unique<SystemClock>()),
      random_(std::make_unique<StdRandom>()) {}

RealHost::~RealHost() {
  if (terminal_) terminal_->stop();
}

Host RealHost::host() {
  // The pointers are borrowed: the returned Host must not be used after this object is gone.
  return Host{terminal_.get(), clock_.get(), random_.get()};
}

void real_host_crash_restore() {
  if (g_curses_active) {
    endwin();
    // Cleared so that a later stop() does not end curses a second time.
    g_curses_active = false;
  }
}

}  // namespace kv
