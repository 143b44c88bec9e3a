// Demo data: fills empty data files with a believable sample through the
// ordinary data operations, so that a new user sees players, localities and
// a tournament on the first start. The sample is the same on every run (a
// fixed seed) but for what follows the clock: the stamps, the tournament's
// days (from the day it is made) and the birth dates, moved by as many
// years as that day is past the sample's own year.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kv {

struct DemoResult {
  bool ok = false;
  std::string failure;                // why nothing or not all was made
  std::vector<std::string> messages;  // what the data files reported meanwhile
  int postcodes = 0;
  int players = 0;
  int tournaments = 0;
  int venues = 0;
  int events = 0;
  int drawn = 0;  // events made into draws
  int entries = 0;
  int allocated = 0;  // matches given a venue, day, time and court
  int results = 0;    // matches given a result
};

// Fills the data folder dir: creates the data files when none are there,
// then adds the localities, the players and one sample tournament with its
// venues, events and entries, four of the events drawn and one of them
// played to its final. Refuses files that already hold players,
// postcodes or tournaments, and data files that are open in this process.
// The data files are closed again afterwards; messages of the data files
// are collected, not shown.
DemoResult make_demo_data(const std::string& dir);

// The kvdemo program: `kvdemo [DIR]`; answers the exit status (0 filled,
// 1 refused or failed, 2 usage).
int kvdemo_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv
