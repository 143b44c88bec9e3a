// "Event Entries": the entry list of one event or of every event, in name
// order, with seed, player ID, state and the events each player is entered
// in; a doubles event lists every pair twice, the second time by partner.
#pragma once

#include "print/list_page.h"

namespace kv {

// Prints the entry lists of event n (0: of every event) as one job, started
// when the first list with entries is printed. Answers 1 when a job ran.
int print_event_entries(int n, PrintJobStart start = nullptr);

}  // namespace kv
