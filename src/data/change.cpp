#include "data/change.h"

#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/venue_file.h"
#include "platform/journal.h"

namespace kv {

DataChange::DataChange() : DataChange(data_dir()) {}

DataChange::DataChange(const std::string& dir) {
  outermost_ = change_depth() == 0;
  if (outermost_) {
    tournament_ = tourn_current();
    tourn_open_ = tourn_is_open();
    venue_open_ = tournament_ != 0 && venue_is_open() && venue_tournament() == tournament_;
    events_loaded_ = tournament_ != 0 && event_cache_owner() == tournament_;
    if (player_is_open()) player_dir_ = player_dir();
    if (postcode_is_open()) postcode_dir_ = postcode_dir();
  }
  begin_change(dir);
  start_ = change_mutations();
  open_ = true;
}

namespace {

// Shows a failed change or playback: "NAME: reason" where the journal said
// why in words, else "NAME: text" of the DOS code.
void report_fault(const FileFault& fault) {
  if (fault.reason.empty()) {
    report_file_error(fault.name, fault.code);
  } else {
    data_message(fault.name + ": " + fault.reason);
  }
}

// Reads back what the modules keep in memory, as the disk now has it. A file
// that cannot be opened again has been reported by the file layer; the
// module then stays closed.
void reload(const std::string& player, const std::string& postcode, bool tourn, int t, bool venue,
            bool events) {
  if (!player.empty()) {
    player_close();
    (void)player_open(player);
  }
  if (!postcode.empty()) {
    postcode_close();
    (void)postcode_open(postcode);
  }
  if (!tourn) return;
  venue_close();
  event_forget_all();
  tourn_close();
  if (!tourn_open() || t == 0) return;
  const auto record = tourn_get(t);
  if (!record || !tourn_make_current(*record)) return;
  if (venue) (void)venue_open(t);
  if (events) (void)event_load_all();
}

}  // namespace

DataChange::~DataChange() {
  if (!open_) return;
  open_ = false;
  // A failed read may have left the modules' memory wrong, too.
  const bool stale = change_mutations() != start_ || change_failed();
  abandon_change();
  if (outermost_ && stale) {
    reload(player_dir_, postcode_dir_, tourn_open_, tournament_, venue_open_, events_loaded_);
  }
}

bool DataChange::commit() {
  if (!open_) return false;
  open_ = false;
  FileFault fault;
  const ChangeResult r = commit_change(fault);
  if (r == ChangeResult::kApplied) {
    // Said once: the change itself is stored, and so is its history entry.
    if (history_take_dropped())
      data_message(std::string(kHistoryName) +
                   ": damaged changes were dropped from the history of changes");
    return true;
  }
  if (r == ChangeResult::kFailed || r == ChangeResult::kRollbackFailed) report_fault(fault);
  reload(player_dir_, postcode_dir_, tourn_open_, tournament_, venue_open_, events_loaded_);
  return false;
}

void DataChange::describe(std::string_view line) {
  if (open_) history_describe(line);
}

namespace {

UndoResult undo_or_redo(bool undo, std::string& line, std::string& reason) {
  const int t = tourn_current();
  const bool tourn = tourn_is_open();
  const bool venue = t != 0 && venue_is_open() && venue_tournament() == t;
  const bool events = t != 0 && event_cache_owner() == t;
  const std::string player = player_is_open() ? player_dir() : std::string{};
  const std::string postcode = postcode_is_open() ? postcode_dir() : std::string{};
  const UndoResult r =
      undo ? history_undo(data_dir(), line, reason) : history_redo(data_dir(), line, reason);
  if (r == UndoResult::kDone || r == UndoResult::kFailed) {
    reload(player, postcode, tourn, t, venue, events);
  }
  if (r == UndoResult::kFailed && !reason.empty()) report_file_error(reason, dos::kWriteFault);
  return r;
}

}  // namespace

UndoResult data_undo(std::string& line, std::string& reason) {
  return undo_or_redo(true, line, reason);
}

UndoResult data_redo(std::string& line, std::string& reason) {
  return undo_or_redo(false, line, reason);
}

bool data_recover(const std::string& dir) {
  FileFault fault;
  if (play_back_journal(dir, fault) != Playback::kFailed) return true;
  report_fault(fault);
  return false;
}

}  // namespace kv
