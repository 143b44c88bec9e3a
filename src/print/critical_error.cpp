/*
 * Asks in a popup what to do about a failed operation and loops until an allowed key arrives. Both
 * ways out close the popup and restore the cursor shape before acting, because the abort routine
 * is allowed to return.
 */
#include "print/critical_error.h"

#include <cctype>
#include <string_view>

#include "data/file_error.h"
#include "print/printer.h"
#include "ui/field.h"
#include "ui/screen.h"

namespace kv {

namespace {

constexpr BoxEntry kCriticalBox{14, 12, 47, 4 | kFrame};
constexpr int kTextColumn = 16;
constexpr int kTextEnd = kCriticalBox.column + kCriticalBox.width - 2;  // a blank before the frame
constexpr std::string_view kAskRetryFail = "Abort to DOS or Retry/Fail (A/R/F) ?";
constexpr std::string_view kAskRetry = "Abort to DOS or Retry (A/R) ?";
// The header band's clock, blanked while the prompt waits.
constexpr int kClockColumn = 52;
constexpr int kClockRow = 1;
constexpr int kClockWidth = 22;

CriticalAbort g_abort = nullptr;

CriticalAction run_abort() {
  if (g_abort) g_abort();
  return CriticalAction::kFail;
}

}  // namespace

void set_critical_abort(CriticalAbort abort) {
  g_abort = abort;
}

CriticalAction critical_error_handler(int flags, int code, std::string_view detail) {
  // With no popup there is no way to ask, so the failure is treated as an abort.
  if (!open_popup(kCriticalBox)) return run_abort();
  const bool may_fail = (flags & kCriticalAllowFail) != 0;
  const bool may_retry = (flags & kCriticalAllowRetry) != 0;
  const std::string_view text = dos_error_text(code);
  put_text(kTextColumn, 13, text);
  // The last 2 is for the colon and blank. With the text area ending at column 59, a 20-character
  // error text leaves 59 - 16 - 20 - 2 = 21 for the detail.
  const int room = kTextEnd - kTextColumn - static_cast<int>(text.size()) - 2;
  if (!detail.empty() && room > 0)
    put_text(kTextColumn + static_cast<int>(text.size()), 13,
             ": " + data_text(detail.substr(0, static_cast<size_t>(room))));
  const std::string_view question = may_fail ? kAskRetryFail : kAskRetry;
  put_text(kTextColumn, 14, question);
  set_cursor(kTextColumn + static_cast<int>(question.size()) + 1, 14);
  const int old_shape = set_cursor_shape(0);
  fill_chars(kClockColumn, kClockRow, kClockWidth, ' ');
  for (;;) {
    beep(50);
    // Drops keys typed ahead, so that they cannot answer a question the user has not seen. A key
    // that is not allowed comes back here and beeps again.
    flush_keys();
    // A terminal that has gone away can answer nothing: the program ends.
    const int k = shutdown_requested() ? 'A' : std::toupper(read_key_raw());
    if (k == 'A') {
      close_popup();
      set_cursor_shape(old_shape);
      return run_abort();
    }
    if ((k == 'R' && may_retry) || (k == 'F' && may_fail)) {
      close_popup();
      set_cursor_shape(old_shape);
      return k == 'R' ? CriticalAction::kRetry : CriticalAction::kFail;
    }
  }
}

}  // namespace kv
