// The permanent data files as a whole: creation of empty files (-i), the
// opening and checks at start-up and the closing at shut-down, and the
// directory they all live in.
//
// The caller shows the messages: "New data Files Created" (timed) after a
// successful data_files_create, "Failed to create data files" (waiting for a
// key) after a failed one, and "Data Files Missing, any key to abort "
// (waiting for a key) after a failed data_files_open.
//
// Results: true when every file was created or opened, false at the first
// failure.
#pragma once

#include <string>

namespace kv {

// The directory holding TOURN.DTA, the player and postcode files and the
// tournament directories; "." unless set.
void set_data_dir(const std::string& dir);
const std::string& data_dir();

// Creates the player pair, TOURN.DTA and the postcode pair as new files, in
// that order, stopping at the first failure; existing files are never
// overwritten. True when all were created.
[[nodiscard]] bool data_files_create();
// Plays back a journal a change left unfinished, judges the permanent files
// with the checker's rules (data/file_judge.h), then opens and checks the
// player pair, TOURN.DTA and the postcode pair, in that order; false at the
// first failure.
[[nodiscard]] bool data_files_open();
// Closes the venue file, forgets the event headers, closes TOURN.DTA (no
// tournament is current afterwards), then the player and postcode pairs.
void data_files_close();

// Forgets what every data module holds (open files, headers, the current
// tournament, caches) without writing anything.
void data_reset();

}  // namespace kv
