// The fault loop: runs one operation of the program through its screen over
// and over, failing the 1st, 2nd, 3rd ... file call of each kind the
// operation makes (and, in a second pass, making the 1st, 2nd ... write
// move fewer bytes), until a run makes fewer calls than the fault
// waits for. After every run the operation must have either succeeded or
// shown its error, and the data checker must find the folder sound, or
// find only the damage the operation is known to leave after a failed call.
//
// Every run starts from the same data folder, held in memory, and runs the
// whole program headless from the main menu with its own terminal, clock
// and program state. A new operation joins with one more FaultOperation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/headless.h"

namespace kv::test {

struct FaultOperation {
  std::string name;
  // Adds what the operation needs to a new data folder whose tournament 1
  // ("Spring Open") is open and current; the data modules do the writing.
  std::function<void()> build;
  // Keys from the main menu to where the operation starts.
  std::function<void(HeadlessTerminal&)> reach;
  // The operation's own keys. When the script runs out the program is left
  // as after Quit.
  std::function<void(HeadlessTerminal&)> run;
  // Texts on the screen that report the operation's failure. When the list
  // is not empty, a run that leaves the change undone shows one of them
  // when the file layer has not reported it ("NAME: text"), and none when
  // it has: a failure gets one pop-up.
  std::vector<std::string> errors;
  // True when the operation's change is in the files; asked with the data
  // files open again and tournament 1 current.
  std::function<bool()> done;
  // Findings of the checker that a failed call of this operation may leave,
  // as their lines with every number written as N (empty for every
  // operation that runs as one change, which leaves no damage at all):
  // "TOURN.DTA tournament N: players N, its events hold N different players".
  std::vector<std::string> known_damage;
  // The kinds of call to fail; all kinds when empty.
  std::vector<FileOp> only = {};
};

struct FaultLoopSummary {
  int runs = 0;
  int faults_hit = 0;
  // Known damage that some run did leave (each entry once).
  std::vector<std::string> damage_seen;
};

// Runs the loop over op; every broken rule fails the current test with the
// fault that caused it. Call it from a test whose working directory is a
// scratch directory (the program writes its option file there).
FaultLoopSummary run_fault_loop(const FaultOperation& op);

}  // namespace kv::test
