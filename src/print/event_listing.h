// "Event Listing": one line per event (and per FIC draw) with its
// abbreviation, names, entry and seed counts and draw kind; when every
// event is listed, a total line of the tournament's players and entries.
#pragma once

#include "print/entry_list.h"

namespace kv {

// Lists event n (0: every event); with fic, the FIC of event n alone.
// Answers 1 when a job ran.
int print_event_listing(int n, bool fic, PrintJobStart start = nullptr);

// The name the listing gives a stored draw kind ("UNKNOWN" for a value that
// is no kind).
const char* listing_kind_name(int kind);

}  // namespace kv
