// The "Match Results" screen: an event (or its FIC) and a match ready to
// play are chosen as on the allocation screen, the score is typed set by
// set, the winner put on top with Page Up or Page Down, and Esc stores the
// result with all that follows from it (match/progression.h). Every
// stored or erased result is on disk before the screen goes on. For round
// robin groups the group's standings are shown after each result.
#pragma once

#include "logic/progression.h"

namespace kv {

// 0 at once (with "No Tournament selected") when none is current, else 1
// when the user leaves with Esc.
int results_screen();

// The screen opened on match k of event `event`: its result is edited at
// once when the match is ready to play, then the screen goes on as ever.
int results_screen_at(int event, const MatchKey& k);

}  // namespace kv
