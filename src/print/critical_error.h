// The critical-error prompt: a device or disk write that failed asks the
// user to abort the program, retry the operation or let it fail.
#pragma once

#include <string_view>

namespace kv {

// What the caller may offer.
constexpr int kCriticalAllowFail = 8;
constexpr int kCriticalAllowRetry = 16;

enum class CriticalAction { kRetry, kFail };

// Shows the DOS error text of code with "Abort to DOS or Retry/Fail
// (A/R/F) ?" (or "... Retry (A/R) ?" when fail is not allowed) and waits
// for an allowed key. A runs the abort routine, which ends the program
// with status 2 and the terminal restored; should it come back (a test's),
// the answer is kFail. detail, the host's own words for the failure (a
// spooler's message), follows the error text as far as the box has room,
// its control characters blanked.
CriticalAction critical_error_handler(int flags, int code, std::string_view detail = {});

// The routine A runs; the shell installs one that restores the terminal
// and exits. Without one, A answers kFail.
using CriticalAbort = void (*)();
void set_critical_abort(CriticalAbort abort);

}  // namespace kv
