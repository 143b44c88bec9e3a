// The "Match Allocation" screen: gives the matches of a drawn event (its
// main draw, its FIC or its round robin groups) a venue, a day, a time and
// a court, and keeps the venues' counters of allocated and unplayed matches
// in step with the draw.
#pragma once

#include <vector>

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

// One match of an event given a schedule: its number in the main draw (or
// the FIC) and the venue, day, time and court it takes.
struct Allocation {
  bool fic = false;
  int number = 0;
  MatchSchedule schedule;
};
enum class AllocationAnswer {
  kStored,
  kNoSuchMatch,  // nothing written
  kNotWritten,   // the file layer has reported the failure
};
// Gives each listed match of the event (its loaded draw area d) its
// schedule and stores them, with the venue counters they move, as the
// screen stores one match: the draw written once, as one change. d takes
// the new schedules only when stored.
[[nodiscard]] AllocationAnswer store_allocations(EventRecord& event, DrawData& d,
                                                 const std::vector<Allocation>& items);

// 0 at once (with "No Tournament selected") when none is current, else 1
// when the user leaves with Esc.
int allocation_screen();

// The screen opened on match k of event `event`, its schedule edited at
// once, then the screen goes on as ever.
int allocation_screen_at(int event, const MatchKey& k);

}  // namespace kv
