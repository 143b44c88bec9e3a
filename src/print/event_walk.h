// The walk over drawn events that the draw sheets and the result report
// share: one print job over event n (0: every event), each drawn event's
// draw loaded once and handed over part by part.
#pragma once

#include <functional>

#include "data/draw.h"
#include "data/event_file.h"
#include "print/list_page.h"

namespace kv {

// Called for the main draw (fic false) and the FIC of each drawn event the
// job covers: the main draw unless only the FIC of a single event is asked
// for; the FIC when the event has one and every event, or the FIC, is
// asked for.
// A draw that does not decode is handed over empty.
using DrawnPart = std::function<void(const EventRecord& e, const Draw& d, bool fic)>;

// Hands each part the job over event n (fic: its FIC alone) covers to
// part, without printing; stops early once part answers false.
void walk_drawn_parts(
    int n, bool fic,
    const std::function<bool(const EventRecord& e, const Draw& d, bool fic)>& part);

// A single event n that is not drawn shows "Event has not been drawn" and
// starts nothing (0). Otherwise the job is started through start
// (printer_start when null), and ended, as stopped when the user stopped
// it: 1. 0 as well when the job did not start.
int print_drawn_events(int n, bool fic, PrintJobStart start, const DrawnPart& part);

}  // namespace kv
