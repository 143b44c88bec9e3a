// The "Match Allocation" screen: gives the matches of a drawn event (its
// main draw, its FIC or its round robin groups) a venue, a day, a time and
// a court, and keeps the venues' counters of allocated and unplayed matches
// in step with the draw.
#pragma once

namespace kv {

// 0 at once (with "No Tournament selected") when none is current, else 1
// when the user leaves with Esc.
int allocation_screen();

// Drops the carried values and the screen's state (tests, and a new start).
void allocation_reset();

}  // namespace kv
