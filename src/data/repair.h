// The repair of a data folder (`kvcheck --repair`): mends what the primary
// data determine, and nothing else.
//
// It takes the folder's lock first (a folder a kv works on is refused) and
// puts back a change that did not finish, as kv does at start.
//
// What it mends, each only where the files it derives from are whole (no
// finding of the checker's kDamage kind):
//   - PLAYER.NDX and POSTCODE.NDX, rebuilt from the records of their data
//     file: a slot holding its own number is live, an all-zero slot is free
//     (the free numbers keep their old order where the old index knew them);
//   - the stamps of a pair, set to the later of the two; TOURN.DTA's header
//     stamp, set to the player files' stamp;
//   - the stamp TOURN.DTA keeps for a venue or event file that is newer than
//     it (the file was written, the tournament record not: a change that
//     never finished); an older file may be a copy from elsewhere and stays
//     refused;
//   - an event's entries and match counters, a tournament's events, entries,
//     players, matches and unplayed, each venue's matches and remaining, and
//     each player's tournament and event sets, from the entries and draws.
// Names, results, draws and entries are never changed.
//
// Before anything is written, every file that will change is copied into a
// new backup folder in the data folder ("REPAIR-20261223-204306", with "-2",
// "-3", ... when that exists already; an older backup is never touched).
// The writes go through the file layer, as one change: all of them reach
// the disk, or none.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "data/check.h"

namespace kv {

struct RepairResult {
  // False when the folder could not be repaired at all; `failure` says why
  // and nothing was changed.
  bool ran = false;
  std::string failure;
  std::string backup;                  // the backup folder's name; empty when nothing changed
  std::vector<std::string> backed_up;  // the files copied there
  std::vector<std::string> mended;     // one line for each thing mended
  CheckResult after;                   // the check of the folder afterwards: what is left
};

// Repairs the data folder dir.
RepairResult repair_data_folder(const std::string& dir);

// `kvcheck --repair [DIR]`: repairs, prints one line for each thing mended
// and for each finding left ("not mended: ..."), then the checker's summary
// of the folder as it is now. Exit status as kvcheck's: 0 sound, 1 problems
// left, 2 could not run.
int kvrepair_main(const std::string& dir, std::ostream& out, std::ostream& err);

}  // namespace kv
