/*
 * Loads each drawn event's draw once and hands it out as main draw and FIC; print_drawn_events
 * wraps this walk in a print job and turns a stopped printer into the false that ends it.
 */
#include "print/event_walk.h"

#include "data/app_error.h"
#include "print/printer.h"
#include "ui/message.h"

namespace kv {

int print_drawn_events(int n, bool fic, PrintJobStart start, const DrawnPart& part) {
  if (start == nullptr) start = printer_start;
  if (n != 0) {
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    if (!event_get(e) || !event_is_drawn(e)) {
      show_error(AppError::kNotDrawn);
      return 0;
    }
  }
  if (start() != 0) return 0;
  walk_drawn_parts(n, fic, [&](const EventRecord& e, const Draw& d, bool part_fic) {
    part(e, d, part_fic);
    return !printer_stopped();
  });
  printer_stop(printer_stopped() ? -1 : 0);
  return 1;
}

void walk_drawn_parts(
    int n, bool fic,
    const std::function<bool(const EventRecord& e, const Draw& d, bool fic)>& part) {
  for (int k = n != 0 ? n : 1; k <= kEventCount; ++k) {
    EventRecord e;
    e.number = static_cast<int16_t>(k);
    if (event_get(e) && event_is_drawn(e)) {
      DrawData d;
      if (event_load_draw(e, d)) {
        Draw m;
        if (!draw_decode(e, d, m)) m = Draw{};
        if (!(n != 0 && fic) && !part(e, m, false)) return;
        // With n 0 both parts go out whatever fic says; n 5 with fic hands out the FIC alone, and
        // nothing if the event has none.
        if ((e.status & kStatusFic) && d.fic_count > 0 && (n == 0 || fic) && !part(e, m, true))
          return;
      }
    }
    if (n != 0) break;
  }
}

}  // namespace kv
