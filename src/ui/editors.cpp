// The field editors: text, date and time. Each edit starts from an empty
// buffer, so typing replaces the old value; the stored text comes back with
// Ctrl-Enter.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "data/app_error.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr int kMaxText = 80;
constexpr int kDateLength = 8;  // DD-MM-YY
constexpr int kTimeLength = 5;  // HH:MM
constexpr int kRefuseBeepMs = 100;

// Shared by all edits; valid until the next one.
char g_text[kMaxText + 1];
char g_date[kDateLength + 1];
char g_time[kTimeLength + 1];
bool g_insert = false;
// The key that ended the last edit_text: Enter, Esc, or 0 when its lookup
// dealt with the field.
int g_text_end_key = 0;
// Set by edit_form for the next edit: Esc then hands back what was typed, as
// Enter would, since the form ends and stores the record. Only the first
// edit a handler starts sees it, not the pop-ups the handler may open.
bool g_esc_takes_field = false;
EscEnd g_esc_end = EscEnd::kNone;

constexpr int kCursorBlock = 0;
constexpr int kCursorUnderline = 1;
constexpr int kCursorHidden = 2;

bool is_text_field(const FieldEntry& e) {
  return (e.flags & ff::TypeMask) == 0;
}

// The buffer from the field's column, blanks up to the width, the cursor at
// pos (or on the field's last column when pos lies beyond it).
void draw_buffer(const FieldEntry& e, const char* buf, int len, int pos) {
  int width = std::max<int>(e.width, 1);
  put_text(e.column, e.row, std::string_view(buf, len));
  if (len < width) fill_chars(e.column + len, e.row, width - len, ' ');
  set_cursor(e.column + std::min(pos, width - 1), e.row);
}

}  // namespace

int char_accepted(int key, FieldFlags flags) {
  if (key >= 'A' && key <= 'Z') {
    if ((flags & ff::YesNo) && key != 'Y' && key != 'N') return 0;
    if (flags & ff::Upper) return key;
    if (flags & ff::Lower) return key - 'A' + 'a';
    return 0;
  }
  if (key >= 'a' && key <= 'z') {
    if ((flags & ff::YesNo) && key != 'y' && key != 'n') return 0;
    if (flags & ff::Lower) return key;
    if (flags & ff::Upper) return key - 'a' + 'A';
    return 0;
  }
  if (key >= 128 && key <= 165 && cp437_is_accented_letter(static_cast<uint8_t>(key))) {
    // Accented letters follow the rules of A-Z where the code page has the
    // other case; a small letter without a capital stays as typed.
    if (flags & ff::YesNo) return 0;
    const auto code = static_cast<uint8_t>(key);
    const bool upper = cp437_is_upper(code);
    const int other = cp437_other_case(code);
    if (upper ? (flags & ff::Upper) : (flags & ff::Lower)) return key;
    if (upper ? (flags & ff::Lower) : (flags & ff::Upper)) return other != 0 ? other : key;
    return 0;
  }
  // The currency signs among them go where any character may.
  if (key >= 128 && key <= 165 && (flags & ff::AnyChar)) return key;
  if (key >= '0' && key <= '9' && (flags & ff::Digits)) return key;
  if (key == ' ' && (flags & ff::Space)) return key;
  if (key >= 32 && key <= 127 && (flags & ff::AnyChar)) return key;
  if (key == key::Enter && (flags & ff::Action)) return key;
  if ((key == '\'' || key == '-' || key == '.' || key == '`') && (flags & ff::Punct)) return key;
  return 0;
}

int edit_text_end_key() {
  return g_text_end_key;
}

void editor_esc_takes_field() {
  g_esc_takes_field = true;
  g_esc_end = EscEnd::kNone;
}

EscEnd editor_esc_end() {
  g_esc_takes_field = false;
  return g_esc_end;
}

const char* edit_text(const FieldEntry& e, TextLookup lookup) {
  const bool esc_takes = std::exchange(g_esc_takes_field, false);
  const int max_len = std::clamp<int>(e.width, 0, kMaxText);
  const bool accepts_space = char_accepted(' ', e.flags) != 0;
  int len = 0;
  int pos = 0;
  bool typed = false;  // the buffer was changed in this edit
  g_text[0] = '\0';
  g_insert = false;
  const int old_shape = set_cursor_shape(kCursorUnderline);
  // A resize redraws the screen with the stored value: the typed text again.
  const ResizeRedraw typed_again{[&] { draw_buffer(e, g_text, len, pos); }};

  auto erase = [&](int from, int count) {
    std::memmove(g_text + from, g_text + from + count, len - from - count + 1);
    len -= count;
    typed = true;
  };
  auto finish = [&](const char* result) {
    set_cursor_shape(old_shape);
    return result;
  };

  for (;;) {
    draw_buffer(e, g_text, len, pos);
    int key = get_key();
    switch (key) {
      case 0:
        break;
      case key::Esc:
        g_text_end_key = key::Esc;
        if (!esc_takes) return finish(nullptr);
        g_esc_end = typed ? EscEnd::kTook : EscEnd::kNothing;
        if (!typed) return finish(nullptr);
        [[fallthrough]];
      case key::Enter:
        if (key == key::Enter) g_text_end_key = key::Enter;
        while (len > 0 && static_cast<unsigned char>(g_text[len - 1]) <= ' ') g_text[--len] = '\0';
        draw_buffer(e, g_text, len, pos);
        return finish(typed ? g_text : nullptr);
      case key::Backspace:
        if (pos == 0) break;
        if (!g_insert && pos < len && accepts_space) {
          g_text[pos - 1] = ' ';
          typed = true;
        } else {
          erase(pos - 1, 1);
        }
        --pos;
        break;
      case key::Del:
        if (pos < len) erase(pos, 1);
        break;
      case key::Ins:
        g_insert = !g_insert;
        set_cursor_shape(g_insert ? kCursorBlock : kCursorUnderline);
        break;
      case key::Left:
        if (pos > 0) --pos;
        break;
      case key::Right:
        if (pos < len) ++pos;
        break;
      case key::Home:
        pos = 0;
        break;
      case key::End:
        pos = len;
        break;
      case key::CtrlLeft:
        if (pos > 0) --pos;
        while (pos > 0 && g_text[pos] == ' ') --pos;
        while (pos > 0 && g_text[pos - 1] != ' ') --pos;
        break;
      case key::CtrlRight:
        while (pos < len && g_text[pos] != ' ') ++pos;
        while (pos < len && g_text[pos] == ' ') ++pos;
        break;
      case key::CtrlEnd:
        if (pos < len) erase(pos, len - pos);
        break;
      case key::CtrlHome:
        if (pos > 0) erase(0, pos);
        pos = 0;
        break;
      case key::CtrlEnter:
        if (!is_text_field(e) || e.data == nullptr) {
          show_error(AppError::kInvalidKey);
          break;
        }
        len = static_cast<int>(strnlen(static_cast<const char*>(e.data), max_len));
        std::memcpy(g_text, e.data, len);
        g_text[len] = '\0';
        if (pos == 0 || pos > len) pos = len;
        g_insert = false;
        set_cursor_shape(kCursorUnderline);
        typed = true;
        break;
      case key::Help:
        show_help(kTextEditKeys, &e);
        break;
      case key::F2:
        if (lookup == nullptr) {
          show_error(AppError::kInvalidKey);
          break;
        }
        set_cursor_shape(kCursorHidden);
        if (lookup(e, g_text) != 0) {
          g_text_end_key = 0;
          return finish(nullptr);
        }
        set_cursor_shape(g_insert ? kCursorBlock : kCursorUnderline);
        break;
      default: {
        int ch = key < 256 ? char_accepted(key, e.flags) : 0;
        if (ch == 0) {
          show_error(AppError::kInvalidKey);
          break;
        }
        if (pos < len && !g_insert) {
          g_text[pos++] = static_cast<char>(ch);
          typed = true;
          break;
        }
        if (len >= max_len) {
          beep(kRefuseBeepMs);
          break;
        }
        std::memmove(g_text + pos + 1, g_text + pos, len - pos + 1);
        g_text[pos++] = static_cast<char>(ch);
        ++len;
        typed = true;
        break;
      }
    }
  }
}

namespace {

// The date and time editors: digits in a fixed pattern whose separators are
// written automatically after the digits before them. `unknown` is the lone
// character that stands for kUnknownValue on Enter (0 when none).
struct PatternEdit {
  char* buf;
  int length;         // 8 for DD-MM-YY, 5 for HH:MM
  char separator;     // '-' or ':'
  char lone_letter;   // 'A' when a lone A may be typed first, else 0
  char lone_unknown;  // the lone character that means "unknown" on Enter
  uint16_t (*parse)(std::string_view);
};

// The keys that may stand between the parts of a typed date or time.
bool is_separator_key(int key) {
  return key == '-' || key == '/' || key == '.' || key == ':';
}

bool separator_at(const PatternEdit& p, int i) {
  return i == 2 || (p.length == 8 && i == 5);
}

uint16_t run_pattern_edit(const FieldEntry& e, const PatternEdit& p) {
  const bool esc_takes = std::exchange(g_esc_takes_field, false);
  bool esc_refused = false;  // the last key was an Esc whose value was refused
  int len = 0;
  p.buf[0] = '\0';
  fill_chars(e.column, e.row, std::max<int>(e.width, 1), ' ');
  const ResizeRedraw typed_again{[&] { draw_buffer(e, p.buf, len, len); }};
  for (;;) {
    draw_buffer(e, p.buf, len, len);
    int key = get_key();
    if (key == 0) continue;
    if (key == key::Help) {
      show_help(kPatternEditKeys, &e);
      continue;
    }
    // The form is about to end: what was typed is taken first, or refused
    // as Enter would refuse it, and the edit goes on. Esc again at once
    // drops it and the form stays; so does every Esc while the program
    // shuts down, when every screen must be left.
    const bool refused_before = std::exchange(esc_refused, false);
    if (key == key::Esc && esc_takes && len > 0 && !refused_before && !shutdown_requested()) {
      g_esc_end = EscEnd::kTook;
      esc_refused = true;
    } else if (key == key::Esc) {
      if (esc_takes) g_esc_end = len == 0 ? EscEnd::kNothing : EscEnd::kNone;
      fill_chars(e.column, e.row, std::max<int>(e.width, 1), ' ');
      return 0;
    }
    if (key == key::Enter || key == key::Esc) {
      if (key == key::Enter) g_esc_end = EscEnd::kNone;
      if (len == p.length) {
        uint16_t v = p.parse(std::string_view(p.buf, len));
        if (v != 0) return v;
      } else if (len == 1 && p.buf[0] == p.lone_unknown) {
        return kUnknownValue;
      } else if (len == 0) {
        return 0;
      }
      show_error(AppError::kFieldInvalid);
      continue;
    }
    if (key == key::Backspace) {
      if (len == 0) continue;
      // A separator goes together with the digit before it.
      len -= (len >= 2 && separator_at(p, len - 1)) ? 2 : 1;
      p.buf[len] = '\0';
      continue;
    }
    const bool lone_letter =
        p.lone_letter != 0 && (key == p.lone_letter || key == p.lone_letter + 32);
    const bool digit = key >= '0' && key <= '9';
    if (lone_letter && len == 0) {
      p.buf[len++] = p.lone_letter;
      p.buf[len] = '\0';
      continue;
    }
    const bool after_lone_letter = p.lone_letter != 0 && len == 1 && p.buf[0] == p.lone_letter;
    if (is_separator_key(key) && !after_lone_letter && len > 0 && len < p.length) {
      // A date or time typed as it is shown: the separator ends the part
      // being typed (a lone digit gets its leading zero) and moves to the
      // next; right after a separator already written it changes nothing.
      if (p.buf[len - 1] == p.separator) continue;
      const int last_part = p.length - 2;  // where the last part begins
      if (len - 1 < last_part && (len == 1 || p.buf[len - 2] == p.separator)) {
        p.buf[len] = p.buf[len - 1];
        p.buf[len - 1] = '0';
        ++len;
        p.buf[len++] = p.separator;
        p.buf[len] = '\0';
        continue;
      }
    }
    if (!digit) {
      show_error(AppError::kInvalidKey);
      continue;
    }
    if (len >= p.length || after_lone_letter) {
      beep(kRefuseBeepMs);
      continue;
    }
    p.buf[len++] = static_cast<char>(key);
    if (len < p.length && separator_at(p, len)) p.buf[len++] = p.separator;
    p.buf[len] = '\0';
  }
}

}  // namespace

PackedDate edit_date(const FieldEntry& e) {
  const PatternEdit p{g_date, kDateLength, '-', (e.flags & ff::Upper) ? 'A' : '\0',
                      'A',    parse_date};
  return run_pattern_edit(e, p);
}

PackedTime edit_time(const FieldEntry& e) {
  const PatternEdit p{g_time, kTimeLength, ':', '\0', '0', parse_time};
  return run_pattern_edit(e, p);
}

void editors_reset() {
  g_text[0] = '\0';
  g_date[0] = '\0';
  g_time[0] = '\0';
  g_insert = false;
  g_text_end_key = 0;
  g_esc_takes_field = false;
  g_esc_end = EscEnd::kNone;
}

}  // namespace kv
