// kvcheck's history commands over a data folder kv is not working on:
//
//   kvcheck --history [DIR]        the changes kept, newest first
//   kvcheck --undo [--yes] [DIR]   undoes the last change done
//   kvcheck --redo [--yes] [DIR]   does again the last change undone
//
// Undo and redo take the folder's lock (a folder a kv works on is refused,
// naming the process), put back a change that did not finish as kv does at
// start, show the change's line and ask "(Y/N)" when answers come from a
// terminal; --yes answers for a script. Exit status: 0 done (the history
// listed whole), 1 refused or answered no, nothing to undo, or a damaged
// history found, 2 could not run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kv {

struct HistoryToolIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool terminal = false;  // in is a terminal: the question may be asked
};

// args: the command-line words after the program's name, one of --history,
// --undo, --redo among them.
int kvhistory_main(const std::vector<std::string>& args, HistoryToolIo io);

// "2027-01-03 13:05": a history entry's time, local (UTC without a clock).
std::string history_time_text(int64_t ms);

// The history's lines as --history prints them, newest first.
std::vector<std::string> history_listing(const std::string& dir, bool& damaged, bool& ok);

}  // namespace kv
