// The texts every view of the draws names sides, venues and times with (the
// screens, the printed order of play, the player's match list), so all of
// them read alike.
#pragma once

#include <cstdint>
#include <string>

#include "logic/bracket_layout.h"

namespace kv {

// "SURNAME Given" of a player (empty when it cannot be read).
std::string player_name_text(int player);
// A side as the views show it: the name with the seed ("SMITH John [1]"),
// a pair as both surnames ("SMITH/JONES [1]"), a place waiting for a loser
// as "Loser #12"; empty while nobody is there.
std::string side_text(const BracketSide& s, bool doubles);
// A venue's abbreviation, or its number when it has none or cannot be read.
std::string venue_text(int venue);
// "Sat 10-01-26 10:00" of a scheduled match; the parts that are set.
std::string when_text(uint16_t date, uint16_t time);

}  // namespace kv
