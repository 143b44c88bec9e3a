/*
 * Turns the command line into one mode and runs it on a data folder. A listing only reads the
 * history; an undo or redo takes the folder lock, puts back an unfinished change, reads the
 * history, asks, moves one change and checks the folder, in that order under the one lock. The
 * number returned is the exit status.
 */
#include "data/history_tool.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "data/check.h"
#include "data/values.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/history.h"
#include "platform/host.h"
#include "platform/journal.h"

namespace kv {

namespace {

constexpr const char* kUsage =
    "Usage: kvcheck --history [DIR]\n"
    "       kvcheck --undo [--yes] [DIR]\n"
    "       kvcheck --redo [--yes] [DIR]\n";

}  // namespace

std::string history_time_text(int64_t ms) {
  int64_t s = ms / 1000;
  if (host().clock != nullptr) s += host().clock->utc_offset(s);
  // Rounds down rather than toward zero, so a time before 1970 still gives seconds in 0..86399: s
  // = -1 is day -1, second 86399, shown as 23:59.
  int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  const int64_t secs = s - days * 86400;
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  days += 719468;
  // The shift has put day 0 at 0000-03-01, so a leap day ends its year; an era is 400 years of
  // 146097 days. For 2027-01-03, day 20821 becomes 740289: era 5, doe 9804, yoe 26, doy 308.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February of the next calendar year.
  // With doy 308, mp is 10, d is 308 - 306 + 1 = 3, m is 1 and y is 26 + 2000 + 1 = 2027.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return text_printf("%04lld-%02lld-%02lld %02lld:%02lld", static_cast<long long>(y),
                     static_cast<long long>(m), static_cast<long long>(d),
                     static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60));
}

namespace {

// The history's text as the data files hold it (code page 437) for the
// terminal.
std::string shown(const std::string& line) {
  return cp437_to_utf8(line);
}

std::string damage_line() {
  return std::string(kHistoryName) +
         ": damaged: the changes from the damaged one on were dropped (the data files are as "
         "they are)";
}

enum class Mode { kNone, kList, kUndo, kRedo };

int list(const std::string& dir, HistoryToolIo io) {
  bool damaged = false;
  bool ok = false;
  const std::vector<std::string> lines = history_listing(dir, damaged, ok);
  if (!ok) {
    io.err << "kvcheck: cannot read " << join_path(dir, kHistoryName) << "\n";
    return 2;
  }
  for (const std::string& l : lines) io.out << l << "\n";
  if (damaged) io.out << damage_line() << "\n";
  io.out << "kvcheck: " << dir << ": " << lines.size()
         << (lines.size() == 1 ? " change kept" : " changes kept") << "\n";
  return damaged ? 1 : 0;
}

int move(const std::string& dir, bool undo, bool yes, HistoryToolIo io) {
  const char* verb = undo ? "undo" : "redo";
  const FolderLock lock = lock_folder(dir);
  if (lock.result == LockResult::kBusy) {
    io.err << "kvcheck: cannot " << verb << " in " << dir
           << ": the data folder is in use by another kv";
    if (lock.holder > 0) io.err << " (process " << lock.holder << ")";
    io.err << "\n";
    return 2;
  }
  if (lock.result != LockResult::kLocked) {
    io.err << "kvcheck: cannot " << verb << " in " << dir << ": " << lock.name << ": "
           << lock.reason << "\n";
    return 2;
  }
  // Declared only once the lock is held, so the refusals above release nothing, while each return
  // below lets the folder go.
  struct Unlock {
    ~Unlock() { unlock_folder(); }
  } unlock;
  FileFault fault;
  // Must come before the history is read: a half-written change would otherwise be the state the
  // undo or redo starts from.
  if (play_back_journal(dir, fault) == Playback::kFailed) {
    io.err << "kvcheck: cannot " << verb << " in " << dir << ": cannot put back the change in "
           << kJournalName << ": " << fault.name
           << (fault.reason.empty() ? "" : ": " + fault.reason) << "\n";
    return 2;
  }
  HistoryList h;
  if (!history_read(dir, h)) {
    io.err << "kvcheck: cannot read " << join_path(dir, kHistoryName) << "\n";
    return 2;
  }
  if (h.damaged) io.out << damage_line() << "\n";
  const std::string next = undo ? history_next_undo(dir) : history_next_redo(dir);
  if (next.empty()) {
    io.out << "kvcheck: " << dir << ": nothing to " << verb << "\n";
    return 1;
  }
  io.out << (undo ? "last change: " : "last change undone: ") << shown(next) << "\n";
  if (!yes) {
    if (!io.terminal) {
      io.err << "kvcheck: --" << verb << " asks before it changes the folder: give --yes\n";
      return 2;
    }
    io.out << (undo ? "Undo" : "Redo") << " it (Y/N) ? " << std::flush;
    std::string answer;
    // Just a lone y or Y goes ahead; end of input, an empty line or "yes" counts as no.
    if (!std::getline(io.in, answer) || (answer != "y" && answer != "Y")) {
      io.out << "not " << (undo ? "undone" : "redone") << "\n";
      return 1;
    }
  }
  // Installed for this one move if the caller has not done so, and taken out before the result is
  // looked at, so each outcome leaves it as found.
  const bool was_installed = history_installed();
  if (!was_installed) history_install();
  std::string line, reason;
  const UndoResult r = undo ? history_undo(dir, line, reason) : history_redo(dir, line, reason);
  if (!was_installed) history_uninstall();
  switch (r) {
    case UndoResult::kDone:
      break;
    case UndoResult::kNothing:
      io.out << "kvcheck: " << dir << ": nothing to " << verb << "\n";
      return 1;
    case UndoResult::kNotKept:
      io.out << "refused: the change was too large to " << verb << "\n";
      return 1;
    case UndoResult::kChanged:
      io.out << "refused: " << reason << "\n";
      return 1;
    case UndoResult::kFailed:
      io.err << "kvcheck: the " << verb << " was not written"
             << (reason.empty() ? "" : " (" + reason + ")") << "; the files are as before\n";
      return 2;
  }
  io.out << (undo ? "undone: " : "redone: ") << shown(line) << "\n";
  // The move is already done here; the exit status is now the check's, not the move's.
  const CheckResult after = check_data_folder(dir);
  for (const CheckFinding& f : after.findings) io.out << check_finding_line(f) << "\n";
  io.out << check_summary_line(after, dir) << "\n";
  return check_exit_status(after);
}

}  // namespace

std::vector<std::string> history_listing(const std::string& dir, bool& damaged, bool& ok) {
  std::vector<std::string> lines;
  HistoryList h;
  ok = history_read(dir, h);
  damaged = h.damaged;
  if (!ok) return lines;
  // Entries from the cursor on are the undone ones: with 5 entries and cursor 3, indexes 4 and 3
  // come first, marked undone, then 2 to 0. Testing before the decrement lets the unsigned index
  // stop at 0.
  for (size_t i = h.entries.size(); i-- > 0;) {
    const HistoryEntry& e = h.entries[i];
    std::string l = history_time_text(e.time_ms) + "  " + shown(e.line);
    if (i >= h.cursor) l += "  (undone)";
    if (!e.kept) l += "  (too large to undo)";
    lines.push_back(std::move(l));
  }
  return lines;
}

int kvhistory_main(const std::vector<std::string>& args, HistoryToolIo io) {
  Mode mode = Mode::kNone;
  bool yes = false;
  std::string dir;
  for (const std::string& a : args) {
    Mode m = Mode::kNone;
    if (a == "--history") m = Mode::kList;
    if (a == "--undo") m = Mode::kUndo;
    if (a == "--redo") m = Mode::kRedo;
    // Only the first command word is taken; a second one, a repeated --yes, a second folder or an
    // unknown option falls through to the usage error. A lone "-" passes as a folder name.
    if (m != Mode::kNone && mode == Mode::kNone) {
      mode = m;
    } else if (a == "--yes" && !yes) {
      yes = true;
    } else if (m == Mode::kNone && dir.empty() && !(a.size() > 1 && a[0] == '-')) {
      dir = a;
    } else {
      io.err << "kvcheck: unexpected argument \"" << a << "\"\n" << kUsage;
      return 2;
    }
  }
  if (mode == Mode::kNone || (yes && mode == Mode::kList)) {
    io.err << kUsage;
    return 2;
  }
  if (dir.empty()) dir = ".";
  {
    // A folder that is not there is no empty history.
    FileSystem& fs = files();
    // Opened just for the error code: a missing TOURN.DTA in an existing folder passes, and only a
    // missing path stops here.
    const FileHandle h = fs.open_read(join_path(dir, "TOURN.DTA"));
    if (h != kNoFile) {
      fs.close(h);
    } else if (fs.last_error() == dos::kPathNotFound) {
      io.err << "kvcheck: " << dir << ": no such folder\n";
      return 2;
    }
  }
  if (mode == Mode::kList) return list(dir, io);
  return move(dir, mode == Mode::kUndo, yes, io);
}

}  // namespace kv
