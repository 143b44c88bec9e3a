// The checker's judgement when the program opens its files: at start for
// the permanent files (the player and postcode pairs and TOURN.DTA), and
// when a tournament is chosen for that tournament's venue and event files.
//
// Damage refuses the files: a layout, a length, a header's counts, an own
// number, an index that disagrees with its records, stamps that differ, an
// entry or draw naming a player, venue or match that does not exist. The
// first such finding is shown ("FILE WHERE: fault"), then a message that
// points to `kvcheck --repair`, and the answer is false.
// Counters and sets that disagree with the entries and draws, and fields
// outside their values, are shown as a warning, each once in a run, and the
// answer is true. Files that are missing or cannot be read are left to the
// opening, which names the system's reason; so are mismatches the program
// accepts by design (a postcode pair's stamps).
#pragma once

#include <string>
#include <vector>

#include "data/player_file.h"

namespace kv {

// keys: see check_permanent_files.
[[nodiscard]] bool judge_permanent_files(const std::string& dir,
                                         std::vector<PlayerKeySlot>* keys = nullptr);
[[nodiscard]] bool judge_tournament_files(const std::string& dir, int t);

// The message after a refusal.
constexpr const char* kRepairHint = "Damaged data files: kvcheck --repair mends what it can";

// Forgets which warnings were shown (a new run, tests).
void judge_reset();

}  // namespace kv
