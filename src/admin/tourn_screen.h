// The "Tournament Details" screen: chooses the current tournament, adds a
// new one, edits its details and deletes it.
#pragma once

namespace kv {

// Runs until the user leaves the number field with Esc; returns 1.
int tournament_screen();

}  // namespace kv
