// A player's matches in the current tournament, played and to play, in a
// pop-up list: event, round, match, the opponents, and the day, time,
// venue and court, or the result from the player's side. The player
// screen's match list, View Draw and the Order of Play open it.
#pragma once

#include "logic/bracket_layout.h"

namespace kv {

// Shows the list until Esc. Nothing when the player has no match.
void show_player_matches(int player);

// The players of a match's sides: the one there is, or a choice among them
// (a pair's both), then that player's matches.
void show_side_players_matches(const BracketSide& a, const BracketSide& b);

}  // namespace kv
