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
    if (event_get(e) == 0 || !event_is_drawn(e)) {
      show_error(kNotDrawn);
      return 0;
    }
  }
  if (start() != 0) return 0;
  for (int k = n != 0 ? n : 1; k <= kEventCount && !printer_stopped(); ++k) {
    EventRecord e;
    e.number = static_cast<int16_t>(k);
    if (event_get(e) != 0 && event_is_drawn(e)) {
      DrawData d;
      if (event_load_draw(e, d) != 0) {
        Draw m;
        if (!draw_decode(e, d, m)) m = Draw{};
        if (!(n != 0 && fic)) part(e, m, false);
        if ((e.status & kStatusFic) && d.fic_count > 0 && (n == 0 || fic) && !printer_stopped())
          part(e, m, true);
      }
    }
    if (n != 0) break;
  }
  printer_stop(printer_stopped() ? -1 : 0);
  return 1;
}

}  // namespace kv
