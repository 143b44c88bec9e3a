// The "Venue Details" screen: creates, edits and deletes the venues of the
// current tournament and shows how many matches each holds and how many of
// those are still unplayed.
#pragma once

namespace kv {

// 0 at once (with "No Tournament selected") when none is current, else 1
// when the user leaves with Esc.
int venue_screen();

}  // namespace kv
