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
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kv {

enum class CheckSeverity { kProblem, kWarning };

struct CheckFinding {
  CheckSeverity severity = CheckSeverity::kProblem;
  std::string file;   // "TOURN.DTA", "T01/E03.DTA"
  std::string where;  // "header", "entry 4", "player 17", "node 12"; may be empty
  std::string text;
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

  int problems() const;
  int warnings() const;
  bool sound() const { return ran && problems() == 0; }
};

// Checks the data folder dir ("." for the current directory).
CheckResult check_data_folder(const std::string& dir);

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
