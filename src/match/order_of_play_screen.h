// The "Order of Play" screen: a day of the tournament (counted from its
// first day, shown with the weekday and the date) and a venue (or all of
// them), then the day's table (logic/order_of_play.h): the courts as
// columns, the times as rows, each cell a match with its event, round and
// both sides, its score once played and the clashes the checker warns of;
// the matches following on a court without a time below. The screen takes
// the terminal's size: a larger terminal shows more courts and times.
// Enter opens the
// match in Match Results (ready to play) or Match Allocation, F3 lists a
// player's matches, P prints the table through the device menu.
#pragma once

#include "logic/progression.h"

namespace kv {

// The main-menu entry: 0 at once (with "No Tournament selected") when none
// is current, else 1 when the user leaves with Esc.
int order_of_play_screen();

// Opens match k of event `event` in Match Results when it is ready to
// play, else in Match Allocation (the screens View Draw and the Order of
// Play hand a match to).
void open_match_screen(int event, const MatchKey& k, bool ready);

}  // namespace kv
