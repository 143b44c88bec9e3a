#include "ui/message.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "data/app_error.h"
#include "platform/keys.h"
#include "ui/help.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {
constexpr BoxEntry kMessageBox{14, 12, 47, 3 | kFrame};
// Frame and one blank on each side of the text.
constexpr int kMessageMargin = 4;
static_assert(kMessageBox.width == kMessageTextWidth + kMessageMargin);

// The status pop-ups open, innermost last: each one's box and the pop-up
// depth it made. Pop-ups nest at most three deep.
struct StatusPopup {
  BoxEntry box = kMessageBox;
  int depth = 0;
};
std::array<StatusPopup, 3> g_status;
int g_status_count = 0;
uint32_t g_message_delay = 0;

void wait_ms(int ms) {
  if (host().clock) host().clock->sleep_ms(ms);
}

// Writes text into the open box, blanking the rest of its line.
void put_message_text(const BoxEntry& box, std::string_view text) {
  const size_t room = message_text_room(box);
  fill_chars(message_text_column(box), kMessageTextRow, static_cast<int>(room), ' ');
  put_text(message_text_column(box), kMessageTextRow, text.substr(0, room));
}

// Opens a status pop-up sized for text as status pop-up number `slot`;
// false when no pop-up is free.
bool open_status_box(int slot, std::string_view text) {
  if (slot < 0 || slot >= static_cast<int>(g_status.size())) return false;
  const BoxEntry box = message_box(text.size());
  if (!open_popup(box)) return false;
  g_status[slot] = StatusPopup{box, window_depth()};
  put_message_text(box, text);
  return true;
}
}  // namespace

BoxEntry message_box(size_t text_width) {
  if (text_width <= static_cast<size_t>(kMessageTextWidth)) return kMessageBox;
  const int width =
      static_cast<int>(std::min<size_t>(text_width + kMessageMargin, size_t{kScreenCols}));
  // Grow by half the extra width on each side (the odd column to the left).
  const int grow = width - kMessageBox.width;
  const int column = std::clamp(kMessageBox.column - (grow + 1) / 2, 0, kScreenCols - width);
  return BoxEntry{static_cast<uint8_t>(column), kMessageBox.row, static_cast<uint8_t>(width),
                  kMessageBox.hf};
}

size_t message_text_room(const BoxEntry& box) {
  return static_cast<size_t>(std::max(box.width - kMessageMargin, 0));
}

int show_message(std::string_view text) {
  const BoxEntry box = message_box(text.size());
  if (!open_popup(box)) return 0;
  put_text(message_text_column(box), kMessageTextRow, text.substr(0, message_text_room(box)));
  beep(100);
  update_clock();
  screen_present();
  wait_ms(static_cast<int>(g_message_delay) * 50);
  update_clock();
  close_popup();
  // Keys typed while the message stood are kept for what comes next.
  return 0;
}

int show_error(AppError code) {
  return show_message(app_error_text(code));
}

int show_unreported_error(AppError code, const ReportMark& since) {
  return code == AppError::kUndefinedError && since.reported() ? 0 : show_error(code);
}

int ask(std::string_view text, std::string_view keys) {
  const int n = static_cast<int>(std::min<size_t>(text.size(), 74));
  const BoxEntry box{static_cast<uint8_t>((74 - n) / 2), 12, static_cast<uint8_t>(n + 6),
                     3 | kFrame};
  if (!open_popup(box)) return 0;
  put_text(box.column + 2, 13, text.substr(0, static_cast<size_t>(n)));
  set_cursor_shape(0);
  set_cursor(box.column + n + 3, 13);
  flush_keys();
  for (;;) {
    beep(50);
    int k = get_key();
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    if (keys.empty()) {
      close_popup();
      return 0;
    }
    // Only character keys answer: an extended key's low byte could match
    // a letter of the list (F7 is 321, whose low byte is "A").
    const auto pos = k < 256 ? keys.find(static_cast<char>(k)) : std::string_view::npos;
    if (pos != std::string_view::npos) {
      close_popup();
      return static_cast<int>(pos);
    }
  }
}

int message_printf(std::string_view keys, const char* format, ...) {
  char text[80];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return ask(text, keys);
}

int status_box(const char* text, int mode) {
  if (mode > 0) {
    if (open_status_box(g_status_count, text ? text : "")) ++g_status_count;
  } else if (mode == 0) {
    if (text && g_status_count > 0) {
      const std::string_view t(text);
      const StatusPopup& open = g_status[g_status_count - 1];
      // A text too wide for the open box gets a wider one, when the box is
      // still the top pop-up and can be put back in its place.
      if (t.size() > message_text_room(open.box) && message_box(t.size()).width > open.box.width &&
          window_depth() == open.depth) {
        close_popup();
        if (!open_status_box(g_status_count - 1, t)) --g_status_count;
      } else {
        put_message_text(open.box, t);
      }
    }
  } else {
    if (g_status_count == 0) return 0;
    close_popup();
    --g_status_count;
  }
  update_clock();
  screen_present();
  int k = 0;
  if (peek_key() != 0) k = read_key_raw();
  return k;
}

int status_count() {
  return g_status_count;
}

void set_message_delay(uint32_t units) {
  g_message_delay = units;
}

void message_reset() {
  g_status_count = 0;
  g_status = {};
}

void highlight(const FieldEntry& item) {
  set_cursor(item.column, item.row);
  set_cursor_shape(0);
  fill_attr(item.column, item.row, item.width, palette().csrbar);
}

void unhighlight(const FieldEntry& item) {
  fill_attr(item.column, item.row, item.width, palette().fields);
}

int run_menu(const FieldEntry* table, int start, bool esc_allowed, const ScreenKey* keys,
             const ScreenLayout* screen) {
  int count = 0;
  while (table[count].handler != nullptr) ++count;
  if (count == 0) return -1;
  int cur = std::clamp(start, 0, count - 1);
  for (;;) {
    highlight(table[cur]);
    const int k = get_key();
    if (shutdown_requested()) {
      unhighlight(table[cur]);
      return -1;
    }
    int next = cur;
    switch (k) {
      case key::Enter:
        unhighlight(table[cur]);
        return cur;
      case key::Esc:
        if (esc_allowed) {
          unhighlight(table[cur]);
          return -1;
        }
        break;
      case key::Home:
        next = 0;
        break;
      case key::End:
        next = count - 1;
        break;
      case key::Up:
        if (cur > 0) next = cur - 1;
        break;
      case key::Down:
        if (cur + 1 < count) next = cur + 1;
        break;
      case key::Left: {
        int i = cur - 1;
        while (i >= 0 && table[i].column >= table[cur].column) --i;
        while (i >= 0 && table[i].row > table[cur].row) --i;
        if (i >= 0) next = i;
        break;
      }
      case key::Right: {
        int i = cur + 1;
        while (i < count && table[i].column <= table[cur].column) ++i;
        while (i < count && table[i].row < table[cur].row) ++i;
        if (i < count) next = i;
        break;
      }
      case key::F1:
      case key::Help:
        show_help(kMenuKeys, &table[cur]);
        break;
      default: {
        const int r = keys != nullptr ? run_screen_key(keys, table[cur], k) : -1;
        if (r < 0) {
          show_message("Press Enter to select");
        } else if (r > 0 && screen != nullptr) {
          draw_screen(*screen);
        }
        break;
      }
    }
    if (next != cur) {
      unhighlight(table[cur]);
      cur = next;
    }
  }
}

}  // namespace kv
