// The "Post Codes" screen: finds a locality in the postcode file, adds a
// locality with its state and postcode, corrects one (the index follows a
// changed key) and deletes one. It needs no current tournament.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Runs until the user leaves the empty form with Esc; answers 1 so the
// caller redraws its screen.
int postcodes_screen();

// A typed locality as it is stored: leading blanks dropped, runs of blanks
// reduced to one, at most 25 characters.
std::string tidy_locality(std::string_view text);

}  // namespace kv
