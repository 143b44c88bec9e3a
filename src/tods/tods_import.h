// A TODS tournament record into kv as a new tournament.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tods/tods_json.h"

namespace kv {

struct TodsImportReport {
  bool ran = false;      // the file was read and judged (its problems may refuse it)
  bool written = false;  // the tournament is on disk
  int tournament = 0;    // its slot when written
  int left_out = 0;      // draws kv cannot hold, left out with their reasons
  // What is matched, added, refused or left out, one line each.
  std::vector<std::string> lines;
  // Errors of the file, each naming its place; any of them refuses the file
  // and nothing is written.
  std::vector<TodsProblem> problems;
};

// Reads a TODS document into the open data files as a new tournament in
// the first free slot, as one change: all of it or nothing. A dry run
// goes through the same writing, so it meets every refusal and every draw
// left out, and commits nothing.
TodsImportReport tods_import(std::string_view text, bool dry_run);

}  // namespace kv
