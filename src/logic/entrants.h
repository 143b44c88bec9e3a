// Who can still come to a place of a knockout-style draw: the entry that
// stands there, or, while a match below is undecided, everyone who can
// reach either half of it, and through a place waiting for the loser of a
// main-draw match, everyone who can reach that match. The score sheets
// list them under a side not known yet; the day's scheduler keeps them
// all from two matches at once.
#pragma once

#include <cstddef>
#include <vector>

#include "data/draw.h"
#include "data/entry_record.h"

namespace kv {

// The node at which half `which` (0 the upper, 1 the lower) of match node
// `node` of the main array (fic false) or of the FIC meets, or -1.
int match_child(const Draw& m, bool fic, int node, int which);

// The node of the main array (fic false) or the FIC holding match number
// `number`, or -1.
int match_node(const Draw& m, bool fic, int number);

// The entries that can still arrive at node `node`, each once, at most
// `most` of them: an entry that stands there and has not lost; through a
// place waiting for a loser, whoever can reach that match of the main
// array; through an undecided match, whoever can reach either half of it.
std::vector<EntryRecord> place_entrants(const Draw& m, bool fic, int node, size_t most = 256);

}  // namespace kv
