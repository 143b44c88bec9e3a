// The clashes a match's schedule would make with the rest of the current
// tournament's schedule, by the rules of data/clashes.h (those the checker
// warns of): a court of a venue taken at that day and time, or a player of
// the match due in another unplayed match at that day and time.
#pragma once

#include <string>
#include <vector>

#include "data/clashes.h"
#include "logic/draw_matches.h"

namespace kv {

// A match of the tournament: its event, main draw or FIC, and number.
struct MatchRef {
  int event = 0;
  bool fic = false;
  int match = 0;
};

struct ScheduleClash {
  ClashKind kind = ClashKind::kCourt;
  MatchRef other;  // the match it clashes with
  int court = 0;   // kCourt: the court
  int player = 0;  // kPlayer: the player due in both
};

// The bookings of every drawn event of the current tournament as its event
// files hold them: main draws, FICs and round robin groups.
std::vector<Booking> tournament_bookings();

// The clashes of match `match` of draw `m` (event, main or FIC) if it had
// schedule s, against the other bookings (its own stored booking is left
// out). Each other match is named once per kind and player.
std::vector<ScheduleClash> schedule_clashes(const std::vector<Booking>& bookings, int event,
                                            const DrawMatches& m, bool fic, const MatchPlace& match,
                                            const MatchSchedule& s);

// "Court 2 is taken by match 5 of event 3" / "Player 17 is also due in
// match F5 of event 3" (with the player's name when given).
std::string clash_text(const ScheduleClash& c, const std::string& player_name = {});

}  // namespace kv
