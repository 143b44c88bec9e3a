// The "Event Details" screen: creates the events of the current tournament,
// names them, changes their sex and age limits, deletes an undrawn event
// and the FIC of a drawn one.
#pragma once

namespace kv {

// 0 at once (with "No Tournament selected") when none is current, else 1
// when the user leaves with Esc.
int event_screen();

}  // namespace kv
