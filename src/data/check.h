// The data checker: reads every data file of a folder read-only, through the
// file layer and the record codecs, and judges what the files say against
// one another: headers and lengths, stamps, both record indexes, every
// tournament with its venue and event files, and the players' tournament and
// event sets. It never writes and never touches the open files of the
// running program's modules, so it can judge a folder that is in use.
//
// Findings name the file and the record they concern:
//   "PLAYER.NDX entry 4: player 12 is out of key order after player 9"
//   "T01/E03.DTA header: stamp 1700000123 differs from TOURN.DTA (1700000100)"
// A warning is something the program accepts all the same (a postcode pair
// whose stamps differ); it does not make the folder unsound.
//
// Each finding also says what kind of fault it is, which decides what the
// program does with it at start (refuse the file, or warn and go on) and
// what `kvcheck --repair` can mend.
#pragma once

#include <array>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "data/values.h"

namespace kv {

enum class CheckSeverity { kProblem, kWarning };

enum class CheckFault {
  kDamage,      // layout, lengths, header counts, own numbers, references to
                // players, venues or matches: the program refuses the file, and
                // nothing else in the folder says what the bytes should be
  kIndex,       // an index disagrees with its data file: rebuilt from the records
  kStamp,       // files that belong together carry different stamps
  kDerived,     // a counter or set that the entries and draws determine
  kValue,       // a field outside its values, or a file nothing refers to: the
                // program works around it; only the user can say what it should be
  kUnreadable,  // the file is missing or cannot be read; opening it says why
};

struct CheckFinding {
  CheckSeverity severity = CheckSeverity::kProblem;
  std::string file;   // "TOURN.DTA", "T01/E03.DTA"
  std::string where;  // "header", "entry 4", "player 17", "node 12"; may be empty
  std::string text;
  CheckFault fault = CheckFault::kDamage;
};

// What the entries and draws of one event say its counters should be, as
// counted by the checker.
struct CountedEvent {
  bool counted = false;  // its blocks were read and counted
  int entries = 0;
  int main_matches = 0;
  int main_unplayed = 0;
  int fic_matches = 0;
  int fic_unplayed = 0;
  // The match numbers seen are exactly 1 to the count: a counter that
  // differs is the counter's fault, not a lost match number's.
  bool main_whole = true;
  bool fic_whole = true;
};

// The same for a tournament: its events, the players they hold and the
// matches they allocate to each venue.
struct CountedTournament {
  bool counted = false;                   // every event file was read and counted
  std::array<CountedEvent, 65> events{};  // by event number 1 to 64
  bool venues_counted = false;            // its venue file was read
  std::array<int, 41> allocated{};        // by venue number 1 to 40
  std::array<int, 41> unplayed{};
  std::map<int, NumberSet> holders;  // player -> events whose entries or draw hold them
};

struct CheckResult {
  // False when the folder could not be checked at all (it does not exist,
  // or holds none of the data files); `failure` says why.
  bool ran = false;
  std::string failure;
  std::vector<CheckFinding> findings;
  // What was found, for the summary.
  int players = 0;
  int postcodes = 0;
  int tournaments = 0;
  int events = 0;
  // What the primary data say, by tournament number 1 to 16.
  std::array<CountedTournament, 17> counted{};

  int problems() const;
  int warnings() const;
  bool sound() const { return ran && problems() == 0; }
};

// The player and postcode data files are read in blocks of this many
// bytes' worth of whole records (at least one), so that a check holds one
// block of them at a time however large the files are.
constexpr int kCheckBlockBytes = 64 << 10;
constexpr int check_block_records(int record_size) {
  return record_size > 0 && record_size < kCheckBlockBytes ? kCheckBlockBytes / record_size : 1;
}

// Checks the data folder dir ("." for the current directory).
CheckResult check_data_folder(const std::string& dir);
// Only the files opened at start: the player and postcode pairs and
// TOURN.DTA with its tournament records (players' sets of tournaments that
// do not exist included). With keys, and the player pair read whole and
// nothing found in it that refuses it, *keys gets the key of each of its
// slots by number, from the same pass (the player file's key cache takes
// them at start).
CheckResult check_permanent_files(const std::string& dir,
                                  std::vector<PlayerKeySlot>* keys = nullptr);
// Only tournament t's own files: its venue and event files, with the totals
// TOURN.DTA keeps of them and the players' event sets for t.
CheckResult check_tournament_files(const std::string& dir, int t);

// "FILE WHERE: text", with "warning: " before the text of a warning.
std::string check_finding_line(const CheckFinding& f);
// The closing line: counts of problems and warnings, and what was checked.
std::string check_summary_line(const CheckResult& r, const std::string& dir);
// 0 sound, 1 problems found, 2 the check could not run.
int check_exit_status(const CheckResult& r);

// The kvcheck program: `kvcheck [DIR]`. Prints one line per finding and the
// summary to out, usage errors to err; answers the exit status.
int kvcheck_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv
