// One operation on the data files as one change: every file it writes
// reaches the disk, or none does (platform/journal.h does the work).
//
//   DataChange change;
//   ... the operation's reads and writes ...
//   if (!change.commit()) return failure;
//
// A commit that fails is reported as the failed call would be ("NAME:
// text") and every file is as before; so is a change during which a file
// call failed and was reported (a failed read may have misled it). A change left without commit (an
// early return) writes nothing. Either way the modules' memory (the
// indexes, TOURN.DTA's slots, the current tournament's venues and event
// headers) is read again from the disk, since the operation may have
// changed it before it failed. Changes nest; only the outermost writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/history.h"

namespace kv {

class DataChange {
 public:
  // The journal goes into dir; the data folder unless given.
  DataChange();
  explicit DataChange(const std::string& dir);
  ~DataChange();
  DataChange(const DataChange&) = delete;
  DataChange& operator=(const DataChange&) = delete;

  [[nodiscard]] bool commit();
  // The line the history keeps for the change ("Result: Men's Singles match
  // 12, 6-4 6-3"); as history_describe chooses among the lines given.
  void describe(std::string_view line);

 private:
  bool open_ = false;
  bool outermost_ = false;
  uint64_t start_ = 0;
  int tournament_ = 0;  // the current tournament at the start
  bool venue_open_ = false;
  bool events_loaded_ = false;
  bool tourn_open_ = false;
  std::string player_dir_;  // empty when the pair was not open
  std::string postcode_dir_;
};

// Undoes the last change stored in the data folder (or redoes the last one
// undone) through the history, as one change, then reads back what the
// modules keep in memory. line receives the change's line, reason why it
// was refused.
[[nodiscard]] UndoResult data_undo(std::string& line, std::string& reason);
[[nodiscard]] UndoResult data_redo(std::string& line, std::string& reason);

// Plays back a journal left in the data folder by a change that did not
// finish; reports a failure, naming the file. False when the folder could
// not be brought to a finished state.
[[nodiscard]] bool data_recover(const std::string& dir);

}  // namespace kv
