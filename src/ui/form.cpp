// Field display and the two form loops.

#include "ui/form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/app_error.h"
#include "platform/keys.h"
#include "ui/help.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kv {

// Draws fields described by static tables and runs the two key loops that move a highlight over
// them. A typed character is pushed back into the key queue before the entry's handler is called,
// so the editor started there reads it as its first key. select_form ends when its lookup yields a
// result or Esc finds nothing left to reset; edit_form ends on Esc or when the other-key callback
// asks for it. The loops keep no record of their own: values are read through each entry's data
// pointer. Two file-wide hooks decide what F1 shows, and stay set until form_reset clears them.
void editors_reset();     // editors.cpp
int edit_text_end_key();  // editors.cpp

namespace {

FormHelp g_edit_form_help = nullptr;
bool (*g_tournament_selected)() = nullptr;

bool tournament_selected() {
  return g_tournament_selected != nullptr && g_tournament_selected();
}

// An entry with data but no handler is display only and does not end the table. The loops carry no
// count, so a table without this empty last entry would be read past its end.
bool at_end(const FieldEntry& e) {
  return e.handler == nullptr && e.data == nullptr;
}

// Copies the bytes instead of casting the pointer, since data is untyped and need not be aligned
// for T.
template <typename T>
T load(const void* data) {
  T v;
  std::memcpy(&v, data, sizeof v);
  return v;
}

bool required_empty(const FieldEntry& e) {
  return (e.flags & ff::Required) && field_empty(e);
}

}  // namespace

// ---------------------------------------------------------------- display

bool field_empty(const FieldEntry& e) {
  // An entry without data counts as empty, so marking it Required would block every forward move
  // from it.
  if (e.data == nullptr) return true;
  switch (e.flags & ff::TypeMask) {
    case ff::Date:
    case ff::Time:
    case ff::U16:
      return load<uint16_t>(e.data) == 0;
    case ff::U32:
      return load<uint32_t>(e.data) == 0;
    case ff::Set:
      return set_empty(*static_cast<const NumberSet*>(e.data));
    default:
      // Text and U8 share this test: a text is empty when its first byte is the terminator, a
      // number when its single byte is 0.
      return *static_cast<const uint8_t*>(e.data) == 0;
  }
}

void show_field(const FieldEntry& e) {
  if (e.data == nullptr || e.width <= 0 || e.column >= kScreenCols) return;
  const int width = std::min<int>(e.width, kScreenCols - e.column);
  // Blanking first removes the rest of a longer old value, and is all that a zero date, time or
  // number shows.
  fill_chars(e.column, e.row, width, ' ');
  char num[kScreenCols + 16];
  auto number = [&](unsigned long v) {
    // Right-aligns in the field: 42 in width 5 becomes three blanks and 42. The width is a
    // minimum, so a longer number keeps all its digits.
    std::snprintf(num, sizeof num, "%*lu", std::clamp<int>(e.width, 0, kScreenCols), v);
    return std::string_view(num);
  };
  std::string_view text;
  switch (e.flags & ff::TypeMask) {
    case 0: {
      const char* s = static_cast<const char*>(e.data);
      // The length is bounded by the field, so a text that fills it needs no terminator within
      // that width.
      text = std::string_view(s, strnlen(s, width));
      break;
    }
    case ff::Set:
      text = std::string_view(set_text(*static_cast<const NumberSet*>(e.data))).substr(0, width);
      break;
    case ff::Date:
      if (PackedDate d = load<uint16_t>(e.data)) text = date_text(d);
      break;
    case ff::Time:
      // Fields narrower than 8 columns get the short form, wider ones the 12-hour form.
      if (PackedTime t = load<uint16_t>(e.data))
        text = e.width < 8 ? time_text(t) : time_text_12(t);
      break;
    case ff::U16:
      if (unsigned long v = load<uint16_t>(e.data)) text = number(v);
      break;
    case ff::U8:
      if (unsigned long v = load<uint8_t>(e.data)) text = number(v);
      break;
    case ff::U32:
      if (unsigned long v = load<uint32_t>(e.data)) text = number(v);
      break;
    default:  // more than one type bit: nothing to show
      break;
  }
  put_text(e.column, e.row, text.substr(0, kScreenCols - e.column));
}

void show_fields(const FieldEntry* table) {
  for (const FieldEntry* e = table; !at_end(*e); ++e) {
    if (e->data != nullptr) show_field(*e);
  }
}

// ---------------------------------------------------------------- select_form

namespace {

// The entry a forward move from `cur` reaches (Enter and Tab: the next entry
// with a handler; Down: on a later row; Right: on the same row further right),
// or cur when the move is refused.
int select_forward(const FieldEntry* t, int cur, int key) {
  const FieldEntry& from = t[cur];
  // An empty required field holds the cursor against every forward key; backward moves make no
  // such check.
  if (required_empty(from)) return cur;
  int target = -1;
  for (int i = cur + 1; !at_end(t[i]); ++i) {
    const FieldEntry& e = t[i];
    if (e.handler == nullptr) continue;
    bool fits = true;
    if (key == key::Down) fits = e.row > from.row;
    if (key == key::Right) fits = e.row == from.row && e.column > from.column;
    if (fits) {
      target = i;
      break;
    }
  }
  if (target < 0) return cur;
  if (key == key::Down || key == key::Right) {
    // Down and Right can jump over entries, so an empty required one in between refuses the move.
    // Enter and Tab stop at the next handler and skip none.
    for (int i = cur + 1; i < target; ++i) {
      if (t[i].handler != nullptr && required_empty(t[i])) return cur;
    }
  }
  return target;
}

// The nearest earlier entry with a handler for Up (earlier row), Left (same
// row, further left) and Shift-Tab (any); cur when there is none.
int select_backward(const FieldEntry* t, int cur, int key) {
  const FieldEntry& from = t[cur];
  // Scanning from the nearest entry means Up lands on the last entry of the earlier row, whatever
  // the current column.
  for (int i = cur - 1; i >= 0; --i) {
    const FieldEntry& e = t[i];
    if (e.handler == nullptr) continue;
    if (key == key::Up && e.row >= from.row) continue;
    if (key == key::Left && (e.row != from.row || e.column >= from.column)) continue;
    return i;
  }
  return cur;
}

}  // namespace

// Returns 1 with the lookup's nonzero value in result, or 0 with result 0 after Esc. The first
// entry is highlighted unchecked, so the table must not be empty.
int select_form(const FieldEntry* t, int* result, FormReset reset, FormLookup lookup,
                FormFieldDone field_done, FormHelp help, FormOtherKey other_key) {
  if (reset != nullptr) reset();
  *result = 0;
  int cur = 0;
  while (*result == 0) {
    // Redrawn on every pass because a handler, lookup or reset may have changed fields other than
    // the current one.
    show_fields(t);
    highlight(t[cur]);
    const int key = get_key();
    const FieldEntry& e = t[cur];
    const bool action = (e.flags & ff::Action) != 0;
    int next = cur;
    switch (key) {
      case key::Enter:
      case key::Tab:
      case key::Right:
      case key::Down:
        if (action) {
          if (key != key::Enter) {
            next = select_forward(t, cur, key);
          } else if (e.handler != nullptr) {
            // The handler's return value is ignored: Enter on an action entry neither moves the
            // cursor nor ends the form.
            e.handler(e, key);
          }
        } else if (required_empty(e)) {
          // Only Enter opens the lookup on an empty required field; the other forward keys just
          // stay.
          if (key == key::Enter && lookup != nullptr) *result = lookup(e, key);
        } else if (field_done == nullptr || field_done(e) != 0) {
          next = select_forward(t, cur, key);
        }
        break;
      case key::Up:
      case key::Left:
      case key::ShiftTab:
        next = select_backward(t, cur, key);
        break;
      case key::Home:
        next = 0;
        break;
      case key::F2:
        if (action) break;
        if (lookup == nullptr) {
          show_error(AppError::kInvalidKey);
          break;
        }
        *result = lookup(e, key);
        // A lookup that returns 0 ends nothing, so the cursor moves on as with Tab, unless the
        // field is required and still empty.
        if (*result == 0) next = select_forward(t, cur, key::Tab);
        break;
      case key::F1:
        // The event list with a tournament chosen; else F1 has no other use.
        if (help != nullptr && tournament_selected()) {
          help();
        } else {
          show_help(kSelectFormKeys, &e);
        }
        break;
      case key::Help:
        show_help(kSelectFormKeys, &e);
        break;
      case key::Esc:
        // A nonzero reset keeps the form open at its first entry; Esc leaves only once reset
        // returns 0 or there is none.
        if (reset != nullptr && reset() != 0) {
          next = 0;
          break;
        }
        unhighlight(t[cur]);
        return 0;
      default:
        if (!action && e.handler != nullptr && char_accepted(key, e.flags) != 0) {
          push_key(key);
          // The cursor advances only if the handler took the value and field_done, when given,
          // agrees; a 0 from either keeps it here.
          if (e.handler(e, key) != 0 && (field_done == nullptr || field_done(e) != 0)) {
            next = select_forward(t, cur, key::Tab);
          }
        } else if (other_key == nullptr || other_key(e, key) < 0) {
          show_error(AppError::kInvalidKey);
        }
        break;
    }
    if (next != cur) {
      unhighlight(t[cur]);
      cur = next;
    }
  }
  show_fields(t);
  unhighlight(t[cur]);
  return 1;
}

// ---------------------------------------------------------------- edit_form

namespace {

// Up: back over the current row; on the row before, the entry in the same
// column, else that row's last entry; with no row before, the first entry.
int form_up(const FieldEntry* t, int cur) {
  if (cur == 0) return 0;
  const int row = t[cur].row;
  const int col = t[cur].column;
  int first = cur;
  while (first > 0 && t[first - 1].row == row) --first;
  // The current row is the table's first, so there is no row above to go to.
  if (first == 0) return 0;
  const int prev_row = t[first - 1].row;
  for (int i = first - 1; i >= 0 && t[i].row == prev_row; --i) {
    if (t[i].column == col) return i;
  }
  return first - 1;
}

// Down: forward over the current row; with no row after it, the next entry;
// else on the next row the first entry reaching the current column, if the
// column lies within it, otherwise that row's first entry.
int form_down(const FieldEntry* t, int count, int cur) {
  const int row = t[cur].row;
  const int col = t[cur].column;
  int next = cur + 1;
  while (next < count && t[next].row == row) ++next;
  if (next >= count) return cur + 1 < count ? cur + 1 : cur;
  const int next_row = t[next].row;
  for (int i = next; i < count && t[i].row == next_row; ++i) {
    const int end = t[i].column + t[i].width;
    // With entries at columns 5 (width 10) and 28 (width 6), column 30 passes the first, which
    // ends at 15, and picks the second. Column 20 also stops at the second, but lies left of it,
    // so the row's first entry is taken.
    if (end >= col) return (col >= t[i].column && col < end) ? i : next;
  }
  return next;
}

}  // namespace

// Returns 1 when left by Esc or when nothing is editable, and 0 when other_key ended it; in
// select_form Esc gives 0 instead.
int edit_form(const FieldEntry* t, FormOtherKey other_key, FormLookup lookup) {
  // The editable entries are those before the first one without a handler.
  int count = 0;
  while (t[count].handler != nullptr) ++count;
  show_fields(t);
  if (count == 0) return 1;
  int cur = 0;
  for (;;) {
    highlight(t[cur]);
    const int key = get_key();
    const FieldEntry& e = t[cur];
    const bool action = (e.flags & ff::Action) != 0;
    // On the last entry this is the entry itself, so moving on never leaves the table.
    const int after = cur + 1 < count ? cur + 1 : cur;
    int next = cur;
    switch (key) {
      case key::Tab:
      case key::Right:
        next = after;
        break;
      case key::ShiftTab:
      case key::Left:
        if (cur > 0) next = cur - 1;
        break;
      case key::Home:
        next = 0;
        break;
      case key::End:
        next = count - 1;
        break;
      case key::Up:
        next = form_up(t, cur);
        break;
      case key::Down:
        next = form_down(t, count, cur);
        break;
      case key::Enter:
        // The callback's result is dropped here, so Enter on an action entry cannot end the form,
        // unlike other keys passed to other_key below.
        if (action && other_key != nullptr) {
          other_key(e, key);
        } else if (field_empty(e) && lookup != nullptr) {
          if (lookup(e, key) != 0) next = after;
        } else {
          next = after;
        }
        break;
      case key::F1:
        if (g_edit_form_help != nullptr && tournament_selected()) {
          g_edit_form_help();
        } else {
          show_help(kEditFormKeys, &e);
        }
        break;
      case key::Help:
        show_help(kEditFormKeys, &e);
        break;
      case key::F2:
        if (lookup != nullptr) {
          // The result is ignored and the cursor stays, where Enter on an empty field moves on
          // after a nonzero lookup.
          lookup(e, key);
        } else {
          show_error(AppError::kInvalidKey);
        }
        break;
      case key::Esc:
        unhighlight(t[cur]);
        return 1;
      default:
        if (!action && char_accepted(key, e.flags) != 0) {
          push_key(key);
          // Must come right before the handler: the first edit started uses up this permission, so
          // a pop-up opened later does not inherit it.
          editor_esc_takes_field();
          const int taken = e.handler(e, key);
          // Called even if the handler started no edit, since it also withdraws the permission;
          // otherwise some later, unrelated edit would pick it up.
          const EscEnd esc = editor_esc_end();
          // Esc in the field: stored first when the handler took it; a
          // value it refused has had its message and the form stays.
          if ((esc == EscEnd::kTook && taken != 0) || esc == EscEnd::kNothing) {
            show_fields(t);
            unhighlight(t[cur]);
            return 1;
          }
          if (taken != 0) next = after;
        } else if (other_key != nullptr) {
          const int r = other_key(e, key);
          // Positive ends the form, zero means the key was dealt with and the form stays, negative
          // means the key is unknown here.
          if (r > 0) {
            show_fields(t);
            unhighlight(t[cur]);
            return 0;
          }
          if (r < 0) show_error(AppError::kInvalidKey);
        } else {
          show_error(AppError::kInvalidKey);
        }
        break;
    }
    if (next != cur) {
      unhighlight(t[cur]);
      cur = next;
    }
    show_fields(t);
  }
}

// ---------------------------------------------------------------- hooks

void set_edit_form_help(FormHelp help) {
  g_edit_form_help = help;
}

void set_tournament_selected_query(bool (*query)()) {
  g_tournament_selected = query;
}

// ---------------------------------------------------------------- ask_text

const char* ask_text(std::string_view prompt, const FieldEntry& field) {
  bool cancelled = false;
  return ask_text(prompt, field, cancelled);
}

const char* ask_text(std::string_view prompt, const FieldEntry& field, bool& cancelled) {
  // Set before anything can fail, so a pop-up that does not open is reported as cancelled.
  cancelled = true;
  // The prompt and the field behind it share the message box's line.
  const BoxEntry box = message_box(prompt.size() + field.width);
  const int column = message_text_column(box);
  if (open_popup(box) == 0) return nullptr;
  put_text(column, kMessageTextRow, prompt);
  FieldEntry f = field;
  // Clamped to the last screen column before narrowing, so a long prompt cannot wrap round the
  // 8-bit column.
  f.column = static_cast<uint8_t>(std::min<size_t>(column + prompt.size(), kScreenCols - 1));
  f.row = kMessageTextRow;
  // The result points into the editor's shared buffer, so the caller must use or copy it before
  // the next text edit.
  const char* text = edit_text(f);
  close_popup();
  // A null text alone is ambiguous: Enter on an untouched field returns it too. The end key tells
  // that apart from Esc.
  cancelled = text == nullptr && edit_text_end_key() != key::Enter;
  return text;
}

// Clears the editors' shared state along with both hooks; F1 then shows the key help until the
// hooks are set again.
void form_reset() {
  g_edit_form_help = nullptr;
  g_tournament_selected = nullptr;
  editors_reset();
}

}  // namespace kv
