// A player's matches in the current tournament, played and to play, in a
// pop-up list: event, round, match, the opponents, and the day, time,
// venue and court, or the result from the player's side. The player
// screen's match list, View Draw and the Order of Play open it. The texts
// the match views name sides and venues with are here too, so all of them
// read alike.
#pragma once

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

// Shows the list until Esc. Nothing when the player has no match.
void show_player_matches(int player);

}  // namespace kv
