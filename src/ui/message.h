// Messages, questions, the status pop-up, highlighting and the bar menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/app_error.h"
#include "data/file_error.h"
#include "ui/field.h"

namespace kv {

// The message box, used by show_message, status_box and ask_text: its text
// stands on row 13 from the box's column + 2. A text up to 43 characters
// wide gets the standard box at column 14; a wider one gets a box widened
// around the same centre, so the whole text shows.
constexpr int kMessageTextRow = 13;
constexpr int kMessageTextWidth = 43;
BoxEntry message_box(size_t text_width);
inline int message_text_column(const BoxEntry& box) {
  return box.column + 2;
}
// Characters of a text that fit the box (all of it, unless wider than the screen allows).
size_t message_text_room(const BoxEntry& box);

// How long show_message stands, in 50 ms units (the shell sets it from the
// settings).
void set_message_delay(uint32_t units);
int show_message(std::string_view text);
int show_error(AppError code);
// show_error for a failed data call, except for "Undefined error" when the
// data files have shown a message since the mark: they have said what
// failed, and a second pop-up would only repeat it without the reason.
int show_unreported_error(AppError code, const ReportMark& since);
// Returns the position in keys of the key pressed; with no keys any key
// ends the question and the answer is 0.
int ask(std::string_view text, std::string_view keys = {});
int message_printf(std::string_view keys, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int status_box(const char* text, int mode);
int status_count();
// Forgets open status pop-ups (start of a run, tests).
void message_reset();
void highlight(const FieldEntry& item);
void unhighlight(const FieldEntry& item);
// Returns the index chosen with Enter, or -1 for Esc when allowed. A key
// of keys (a table ending at key 0) runs its entry on the item under the
// bar; the menu's screen is drawn again when it answers > 0.
int run_menu(const FieldEntry* table, int start, bool esc_allowed, const ScreenKey* keys = nullptr,
             const ScreenLayout* screen = nullptr);

}  // namespace kv
