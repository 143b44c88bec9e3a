// Finding a player by what the desk has at hand: any part of the name, the
// ID number or a telephone number.
#pragma once

#include <string_view>

#include "data/player_file.h"

namespace kv {

// True when the query finds the player: a query of digits (blanks and the
// signs of a telephone number left out) is looked for in the ID number and
// in both telephone numbers' digits; any other query in the surname, the
// given name, and the two together in either order, without regard to
// letter case. An empty query finds nobody.
bool player_matches(const PlayerRecord& p, std::string_view query);

// True when both name the same person by surname and given name (letter
// case aside).
bool same_name(const PlayerRecord& a, const PlayerRecord& b);

}  // namespace kv
