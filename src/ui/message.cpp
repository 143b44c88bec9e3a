#include "ui/message.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "data/app_error.h"
#include "platform/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace kv {

namespace {
constexpr BoxEntry kMessageBox{14, 12, 47, 3 | kFrame};
int g_status_count = 0;
uint32_t g_message_delay = 0;

void wait_ms(int ms) {
  if (host().clock) host().clock->sleep_ms(ms);
}
}  // namespace

int show_message(std::string_view text) {
  if (!open_popup(kMessageBox)) return 0;
  put_text(16, 13, text.substr(0, 43));
  beep(100);
  update_clock();
  screen_present();
  wait_ms(static_cast<int>(g_message_delay) * 50);
  update_clock();
  close_popup();
  flush_keys();
  return 0;
}

int show_error(int code) {
  return show_message(app_error_text(code));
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
    if (open_popup(kMessageBox)) {
      ++g_status_count;
      if (text) put_text(16, 13, std::string_view(text).substr(0, 43));
    }
  } else if (mode == 0) {
    if (text && g_status_count > 0) {
      fill_chars(16, 13, 43, ' ');
      put_text(16, 13, std::string_view(text).substr(0, 43));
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
}

void highlight(const FieldEntry& item) {
  set_cursor(item.column, item.row);
  set_cursor_shape(0);
  fill_attr(item.column, item.row, item.width, palette().csrbar);
}

void unhighlight(const FieldEntry& item) {
  fill_attr(item.column, item.row, item.width, palette().fields);
}

int run_menu(const FieldEntry* table, int start, bool esc_allowed) {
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
      default:
        show_message("Press Enter to select");
        break;
    }
    if (next != cur) {
      unhighlight(table[cur]);
      cur = next;
    }
  }
}

}  // namespace kv
