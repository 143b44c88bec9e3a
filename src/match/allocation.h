// The "Match Allocation" screen: gives the matches of a drawn event (its
// main draw, its FIC or its round robin groups) a venue, a day, a time and
// a court, and keeps the venues' counters of allocated and unplayed matches
// in step with the draw.
#pragma once

#include "data/event_file.h"
#include "logic/draw_matches.h"
#include "logic/progression.h"

namespace kv {

// Gives the match at p of the draw m describes (event's loaded draw area d)
// the schedule s and stores it: the draw and, when the venue changed, the
// venues' counters, written as one change. False, with the draw in memory
// as the file holds it, when the change could not be written.
[[nodiscard]] bool store_allocation(EventRecord& event, DrawData& d, DrawMatches& m,
                                    const MatchPlace& p, const MatchSchedule& s);

// 0 at once (with "No Tournament selected") when none is current, else 1
// when the user leaves with Esc.
int allocation_screen();

// The screen opened on match k of event `event`, its schedule edited at
// once, then the screen goes on as ever.
int allocation_screen_at(int event, const MatchKey& k);

// Drops the carried values and the screen's state (tests, and a new start).
void allocation_reset();

}  // namespace kv
