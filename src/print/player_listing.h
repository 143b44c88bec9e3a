// The printed player listing: one line per player of a data set, in the
// data set's order, on pages framed by the "Player List" settings. With a
// tournament, only the players entered in its events are listed, each with
// the event numbers, and the last page carries the totals.
#pragma once

#include <span>

namespace kv {

// Lists the players (numbers; those that cannot be read are passed over)
// as one print job. tournament: 0, or the tournament whose events are
// shown. 1 when the job ran to its end, 0 when it did not start or the
// user stopped it.
int print_player_listing(std::span<const int> players, int tournament);

}  // namespace kv
